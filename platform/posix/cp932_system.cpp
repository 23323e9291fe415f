// platform/posix/cp932_system.cpp - the system converter's code page 932, read through iconv.
#include "platform/posix/cp932_system.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <string>

namespace bermwise::platform::posix {
namespace {

bool IsLead(unsigned char b) noexcept {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

/// One conversion direction of the system's converter.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("the system cannot convert ") + from + " to " +
                                     to + ": " + std::strerror(errno));
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    /// Converts the whole input; false when the converter refuses any of it. out holds what
    /// was produced.
    bool Convert(const void* input, std::size_t size, unsigned char* out, std::size_t capacity,
                 std::size_t& produced) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state every time
        char* in = static_cast<char*>(const_cast<void*>(input));
        std::size_t inLeft = size;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = capacity;
        const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        produced = capacity - outLeft;
        if (result == static_cast<std::size_t>(-1) || inLeft != 0) return false;
        // Flush any pending state so that a trailing partial character counts as refused.
        return iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    }

private:
    iconv_t cd_;
};

/// The one character that bytes decode to, or kNone.
char32_t DecodeOne(Converter& decoder, const unsigned char* bytes, std::size_t size) {
    unsigned char out[16];
    std::size_t produced = 0;
    if (!decoder.Convert(bytes, size, out, sizeof out, produced) || produced != 4) {
        return Cp932SystemMaps::kNone;
    }
    return static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
           static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
}

/// The converter's bytes for one code point: a byte value, lead << 8 | trail, or 0 when it
/// refuses the code point or writes something else.
std::uint16_t EncodeOne(Converter& encoder, char32_t codePoint) {
    const unsigned char in[4] = {
        static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
        static_cast<unsigned char>(codePoint >> 16), static_cast<unsigned char>(codePoint >> 24)};
    unsigned char out[8];
    std::size_t produced = 0;
    if (!encoder.Convert(in, sizeof in, out, sizeof out, produced)) return 0;
    if (produced == 1) return out[0];
    if (produced == 2) return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    return 0;
}

}  // namespace

Cp932SystemMaps ReadSystemCp932() {
    Converter decoder("UTF-32LE", "CP932");
    Converter encoder("CP932", "UTF-32LE");
    Cp932SystemMaps maps;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        maps.single[byte] = IsLead(byte) ? Cp932SystemMaps::kNone : DecodeOne(decoder, &byte, 1);
        if (byte < 0x80 && maps.single[byte] != byte) {
            throw std::runtime_error("the system's code page 932 does not keep ASCII");
        }
    }
    for (int lead = 0; lead < 256; ++lead) {
        if (!IsLead(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const unsigned char seq[2] = {static_cast<unsigned char>(lead),
                                          static_cast<unsigned char>(trail)};
            maps.pairs.push_back(DecodeOne(decoder, seq, 2));
        }
    }
    for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::uint16_t bytes = EncodeOne(encoder, cp);
        if (bytes >= 0x80) maps.encode.push_back(static_cast<std::uint32_t>(cp) << 16 | bytes);
    }
    return maps;
}

void WriteCp932Source(const Cp932SystemMaps& maps, std::ostream& out) {
    auto list = [&out](const char* type, const char* name, const auto& values) {
        out << "inline constexpr " << type << ' ' << name << '[' << values.size() << "] = {";
        std::size_t column = 0;
        for (const auto value : values) {
            out << (column++ % 8 == 0 ? "\n    " : " ") << "0x" << std::hex << std::setw(8)
                << std::setfill('0') << static_cast<std::uint32_t>(value) << std::dec << ',';
        }
        out << "\n};\n\n";
    };
    out << "// platform/posix/cp932_tables.inc - code page 932 as the system's converter has it,\n"
           "// written by cp932_generate (platform/posix/cp932_generate.cpp); do not edit.\n"
           "// cp932.cpp builds its tables from these at compile time; the platform tests hold\n"
           "// them to the converter of the machine they run on.\n\n";
    list("char32_t", "kCp932Single", maps.single);
    list("char32_t", "kCp932Pairs", maps.pairs);
    list("std::uint32_t", "kCp932Encode", maps.encode);
}

}  // namespace bermwise::platform::posix
