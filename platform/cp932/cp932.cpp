// platform/cp932/cp932.cpp - the code page 932 tables, built at compile time from the system
// converter's answers that cp932_generate wrote into cp932_tables.inc.
#include "platform/cp932/cp932.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/parallel.h"

namespace bermwise::platform {
namespace {

constexpr std::uint16_t kUnmappable = 0;
constexpr char kReplacement = '?';

constexpr bool IsLead(unsigned char b) noexcept {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrail(unsigned char b) noexcept { return b >= 0x40 && b <= 0xFC; }

#include "platform/posix/cp932_tables.inc"

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char bytes[2] = {static_cast<char>(0xC0 | (cp >> 6)),
                               static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 2);
    } else if (cp < 0x10000) {
        const char bytes[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                               static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[4] = {
            static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 4);
    }
}

/// Length of the run of ASCII bytes at the start of [p, end).
std::size_t AsciiRunLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char* start = p;
    // Eight bytes at a time while no high bit is set: most of a project file is ASCII.
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) break;
        p += 8;
    }
    while (p < end && *p < 0x80) ++p;
    return static_cast<std::size_t>(p - start);
}

/// The next code point of UTF-8 text at p (advanced past it), or kInvalid for a byte that does
/// not start a well-formed sequence (then p moves on by that one byte).
constexpr char32_t kInvalid = 0xFFFFFFFF;

char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p;
    int length = 0;
    char32_t cp = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1Fu, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0Fu, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07u, lowest = 0x10000;
    } else {
        ++p;
        return kInvalid;
    }
    if (end - p < length) {
        ++p;
        return kInvalid;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = p[k];
        if ((next & 0xC0) != 0x80) {
            ++p;
            return kInvalid;
        }
        cp = cp << 6 | (next & 0x3Fu);
    }
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return kInvalid;
    }
    p += length;
    return cp;
}

}  // namespace

constexpr Cp932::Cp932() {
    pairs_.fill(kNoCharacter);
    encode_.fill(kUnmappable);

    // What the converter writes for every code point of the basic plane; its one-way mappings
    // onto ASCII are not in the list (refused).
    for (const std::uint32_t entry : kCp932Encode) {
        encode_[entry >> 16] = static_cast<std::uint16_t>(entry & 0xFFFF);
    }

    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (IsLead(byte)) {
            single_[byte] = kLeadByte;
            continue;
        }
        single_[byte] = kCp932Single[byte];
        // A single byte the encoder would not give back is kept raw, like an invalid one.
        if (byte >= 0x80 && single_[byte] != kNoCharacter &&
            (single_[byte] >= 0x10000 || encode_[single_[byte]] != byte)) {
            single_[byte] = kNoCharacter;
        }
    }

    for (int lead = 0; lead < 256; ++lead) {
        if (!IsLead(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const auto index = static_cast<std::size_t>(
                LeadIndex(static_cast<unsigned char>(lead)) * kTrailCount + (trail - 0x40));
            const char32_t cp = kCp932Pairs[index];
            if (cp == kNoCharacter) continue;
            const auto bytes = static_cast<std::uint16_t>(lead << 8 | trail);
            // The code page's duplicates (and anything else the encoder gives back otherwise)
            // keep their own bytes through a private code point.
            const bool canonical = cp < 0x10000 && encode_[cp] == bytes;
            pairs_[index] = canonical ? cp : kDuplicatePlane + bytes;
            if (cp >= kRawBytePlane + 0x80 && cp <= kRawBytePlane + 0xFF) {
                throw std::logic_error("code page 932 decodes into the raw-byte code points");
            }
        }
    }

    // Undecodable bytes come back as themselves; nothing else maps into U+F700-U+F7FF.
    for (char32_t cp = kRawBytePlane; cp <= kRawBytePlane + 0xFF; ++cp) encode_[cp] = kUnmappable;
    for (int b = 0x80; b < 256; ++b) {
        if (single_[static_cast<std::size_t>(b)] == kNoCharacter ||
            single_[static_cast<std::size_t>(b)] == kLeadByte) {
            encode_[kRawBytePlane + static_cast<char32_t>(b)] = static_cast<std::uint16_t>(b);
        }
    }
}

const Cp932& Cp932::Instance() {
    // Built by the compiler: a process pays nothing for the tables.
    static constexpr Cp932 tables;
    return tables;
}

std::uint16_t Cp932::Lookup(char32_t cp) const {
    if (cp < 0x10000) return encode_[cp];
    const char32_t bytes = cp - kDuplicatePlane;
    if (cp < kDuplicatePlane || bytes > 0xFFFF) return kUnmappable;
    const auto lead = static_cast<unsigned char>(bytes >> 8);
    const auto trail = static_cast<unsigned char>(bytes & 0xFF);
    if (!IsLead(lead) || !IsTrail(trail)) return kUnmappable;
    const char32_t entry =
        pairs_[static_cast<std::size_t>(LeadIndex(lead) * kTrailCount + (trail - 0x40))];
    return entry == cp ? static_cast<std::uint16_t>(bytes) : kUnmappable;
}

void Cp932::Decode(std::string_view bytes, std::string& out) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t run = AsciiRunLength(p, end);
            out.append(reinterpret_cast<const char*>(p), run);
            p += run;
            continue;
        }
        const unsigned char b = *p;
        const char32_t entry = single_[b];
        if (entry == kLeadByte && end - p >= 2 && IsTrail(p[1])) {
            const char32_t cp =
                pairs_[static_cast<std::size_t>(LeadIndex(b) * kTrailCount + (p[1] - 0x40))];
            if (cp != kNoCharacter) {
                AppendUtf8(cp, out);
                p += 2;
                continue;
            }
        }
        // A lead byte without its trail is kept alone; the next byte is read afresh.
        AppendUtf8(entry == kLeadByte || entry == kNoCharacter ? kRawBytePlane + b : entry, out);
        ++p;
    }
}

template <class AsciiRun, class Character>
void Cp932::Walk(std::string_view utf8, AsciiRun&& ascii, Character&& character) const {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t run = AsciiRunLength(p, end);
            ascii(reinterpret_cast<const char*>(p), run);
            p += run;
            continue;
        }
        const char32_t cp = NextCodePoint(p, end);
        character(cp == kInvalid ? kUnmappable : Lookup(cp));
    }
}

void Cp932::Encode(std::string_view utf8, std::string& out) const {
    Walk(
        utf8, [&](const char* run, std::size_t size) { out.append(run, size); },
        [&](std::uint16_t bytes) {
            if (bytes == kUnmappable) {
                out.push_back(kReplacement);
            } else if (bytes < 0x100) {
                out.push_back(static_cast<char>(bytes));
            } else {
                const char pair[2] = {static_cast<char>(bytes >> 8),
                                      static_cast<char>(bytes & 0xFF)};
                out.append(pair, 2);
            }
        });
}

std::size_t Cp932::ByteLength(std::string_view utf8) const {
    std::size_t length = 0;
    Walk(
        utf8, [&](const char*, std::size_t size) { length += size; },
        // The "?" of an unmappable character is one byte too.
        [&](std::uint16_t bytes) { length += bytes >= 0x100 ? 2 : 1; });
    return length;
}

namespace {

/// Calls line(begin, end) for each line of bytes, split at CR LF, lone CR or lone LF; a line end
/// at the very end adds no empty line. CR and LF are never the second byte of a double-byte
/// character, so the bytes can be split before they are decoded. The next CR and the next LF are
/// each searched for once and kept until the lines pass them: a file of lone CRs (no LF at all)
/// costs one search for LF, not one to the end of the file per line.
template <class Line>
void ForEachLine(std::string_view bytes, Line&& line) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (p == end) return;
    auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* lf = next(p, '\n');
    const char* cr = next(p, '\r');
    while (p < end) {
        if (lf < p) lf = next(p, '\n');
        if (cr < p) cr = next(p, '\r');
        const char* const lineEnd = std::min(lf, cr);
        line(p, lineEnd);
        p = lineEnd;
        if (p < end && *p++ == '\r' && p < end && *p == '\n') ++p;  // CR LF is one line end
    }
}

}  // namespace

namespace {

/// The lines of one part of a file: views into the file's bytes, or into decoded for the lines
/// that are not ASCII (placed once decoded has stopped growing).
struct PartLines {
    struct Placed {
        std::size_t line, offset, length;
    };
    std::vector<std::string_view> lines;
    std::string decoded;
    std::vector<Placed> placed;
};

/// Where the parts of a file of size bytes start: each at the start of a line (after a LF, a
/// CR LF or a lone CR), so that the parts split into lines as the whole file does.
std::vector<std::size_t> PartStarts(std::string_view all) {
    constexpr std::size_t kPartSize = std::size_t{4} << 20;
    std::vector<std::size_t> starts{0};
    for (std::size_t at = kPartSize; at < all.size(); at = starts.back() + kPartSize) {
        const auto lineEnd = std::find_if(all.begin() + static_cast<std::ptrdiff_t>(at), all.end(),
                                          [](char c) { return c == '\n' || c == '\r'; });
        if (lineEnd == all.end()) break;
        std::size_t start = static_cast<std::size_t>(lineEnd - all.begin()) + 1;
        // A CR LF is one line end: the part starts after its LF, never between the two.
        if (*lineEnd == '\r' && start < all.size() && all[start] == '\n') ++start;
        if (start >= all.size()) break;
        starts.push_back(start);
    }
    return starts;
}

}  // namespace

TextLines Cp932::DecodeLineViews(std::unique_ptr<char[]> bytes, std::size_t size) const {
    const std::string_view all(bytes.get(), size);
    const std::vector<std::size_t> starts = PartStarts(all);
    std::vector<PartLines> parts(starts.size());
    const auto decodePart = [&](std::size_t k, unsigned) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : all.size();
        PartLines& part = parts[k];
        ForEachLine(
            all.substr(starts[k], end - starts[k]), [&](const char* begin, const char* last) {
                const auto length = static_cast<std::size_t>(last - begin);
                const auto* first = reinterpret_cast<const unsigned char*>(begin);
                if (AsciiRunLength(first, first + length) == length) {
                    part.lines.emplace_back(begin, length);
                    return;
                }
                const std::size_t offset = part.decoded.size();
                Decode(std::string_view(begin, length), part.decoded);
                part.placed.push_back({part.lines.size(), offset, part.decoded.size() - offset});
                part.lines.emplace_back();
            });
    };
    try {
        ForEachInParallel(parts.size(), WorkerThreads(parts.size()), decodePart);
    } catch (const std::bad_alloc&) {
        // Out of memory with every thread at work: the room the helpers took (their stacks, the
        // allocator's room per thread) goes to the parts, decoded again on this thread alone.
        // Out of memory even so, the failure goes to the caller.
        WorkOnOneThreadFromNowOn();
        parts.clear();
        parts.resize(starts.size());
        ForEachInParallel(parts.size(), 1, decodePart);
    }
    std::size_t count = 0, decodedSize = 0;
    for (const PartLines& part : parts) {
        count += part.lines.size();
        decodedSize += part.decoded.size();
    }
    std::vector<std::string_view> lines;
    lines.reserve(count);
    auto decoded = std::make_unique<std::string>();
    decoded->reserve(decodedSize);
    for (const PartLines& part : parts) {
        const std::size_t firstLine = lines.size();
        const std::size_t firstByte = decoded->size();
        lines.insert(lines.end(), part.lines.begin(), part.lines.end());
        decoded->append(part.decoded);
        for (const PartLines::Placed& p : part.placed) {
            lines[firstLine + p.line] =
                std::string_view(decoded->data() + firstByte + p.offset, p.length);
        }
    }
    return TextLines(std::move(bytes), std::move(decoded), std::move(lines));
}

std::vector<std::string> Cp932::DecodeLines(std::string_view bytes) const {
    std::vector<std::string> lines;
    // A 40 MB result file has half a million lines: growing the vector step by step would
    // move them all again and again. (Files with lone CR line ends, counted by no LF, still
    // grow it step by step.)
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    ForEachLine(bytes, [&](const char* begin, const char* end) {
        std::string& line = lines.emplace_back();
        line.reserve(static_cast<std::size_t>(end - begin));
        Decode(std::string_view(begin, static_cast<std::size_t>(end - begin)), line);
    });
    return lines;
}

}  // namespace bermwise::platform
