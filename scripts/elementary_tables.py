#!/usr/bin/env python3
# scripts/elementary_tables.py OUT: writes the tables of the engine's fast logarithm and exponential
# (engine/core/elementary_tables.inc) from 60-digit decimal arithmetic.
from decimal import Decimal, getcontext
import struct, math, sys
getcontext().prec = 60
def d2b(x): return struct.unpack('<Q', struct.pack('<d', x))[0]
def b2d(b): return struct.unpack('<d', struct.pack('<Q', b))[0]
def dd(v):
    hi = float(v); lo = float(v - Decimal(hi)); return hi, lo
LN2 = Decimal(2).ln()
OFF = 0x3fe6000000000000
out = ['// engine/core/elementary_tables.inc - the tables of the fast logarithm and exponential, made',
       '// by scripts/elementary_tables.py (do not edit).', '']
out.append('// The log table: for each of 128 intervals of the reduced argument z (in [0.6875, 1.375),')
out.append('// equal in its bits), invc near 1/c at the interval\'s middle, c = chi + clo = 1/invc to twice')
out.append('// the precision and ln c = logHi + logLo; the interval that starts at 1 has c = 1.')
out.append('struct LogEntry {\n    double invc, chi, clo, logHi, logLo;\n};')
out.append('constexpr LogEntry kLogTable[128] = {')
for i in range(128):
    a = Decimal(b2d(OFF + i * 2**45)); b = Decimal(b2d(OFF + (i + 1) * 2**45))
    if a == 1:
        invc = 1.0
    else:
        invc = float(2 / (a + b))
    c = 1 / Decimal(invc)
    chi, clo = dd(c)
    lhi, llo = dd(c.ln())
    out.append('    {%s, %s, %s, %s, %s},' % tuple(float.hex(v) for v in (invc, chi, clo, lhi, llo)))
out.append('};')
# exp
N = 128
ln2n = LN2 / N
m, e = math.frexp(float(ln2n))
hi = math.ldexp(round(m * 2**36), e - 36)
lo = float(ln2n - Decimal(hi))
out.append('// ln 2 / 128 in two parts, the first of 36 bits so that k times it is exact for every k an')
out.append('// argument below 708 gives; 128 / ln 2.')
out.append('constexpr double kLn2By128Hi = %s;' % float.hex(hi))
out.append('constexpr double kLn2By128Lo = %s;' % float.hex(lo))
out.append('constexpr double kInvLn2Times128 = %s;' % float.hex(float(N / LN2)))
out.append('// 2^(j/128) rounded, and what the rounding left, relative to it.')
out.append('struct ExpEntry {\n    double value, tail;\n};')
out.append('constexpr ExpEntry kExpTable[128] = {')
for j in range(128):
    v = Decimal(2) ** (Decimal(j) / N)
    h = float(v); t = float((v - Decimal(h)) / Decimal(h))
    out.append('    {%s, %s},' % (float.hex(h), float.hex(t)))
out.append('};')
open(sys.argv[1] if len(sys.argv) > 1 else 'elementary_tables.inc', 'w').write('\n'.join(out) + '\n')
