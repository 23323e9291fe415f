// platform/cp932/cp932.h - code page 932 (the host's Shift-JIS) to UTF-8 and back, lossless for
// every byte string.
//
// Decoding: ASCII bytes are themselves, the single-byte half-width katakana and double-byte
// characters become their Unicode characters. Two kinds of bytes have no character of their
// own and are carried in private-use code points instead, so that a label read from a file is
// written back byte for byte:
//   - a byte that is not code page 932 (0x80, 0xA0, 0xFD to 0xFF, or a lead byte without a
//     valid trail byte) becomes U+F700 + byte, one byte at a time;
//   - a valid double-byte sequence that is a duplicate of another one (the code page holds
//     some characters twice; the encoder gives back only one of the two sequences) becomes
//     U+F0000 + (lead << 8 | trail).
// Encoding: the inverse. Code points that the code page cannot hold are written as "?".
// One-way mappings of the system converter onto ASCII (U+00A5 YEN SIGN onto "\", U+203E
// OVERLINE onto "~") are refused and written as "?" too: a "\" that was not typed as one would
// continue a key/value line or split a path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_files.h"

namespace bermwise::platform {

class Cp932 {
public:
    /// The tables, built at compile time from the system converter's answers that
    /// cp932_generate wrote into cp932_tables.inc (the platform tests compare them with the
    /// converter of the machine they run on).
    static const Cp932& Instance();

    /// Appends the UTF-8 text of code-page bytes to out.
    void Decode(std::string_view bytes, std::string& out) const;
    /// A whole file's bytes as UTF-8 lines, split at CR LF, lone CR or lone LF; a line end at the
    /// very end adds no empty line.
    [[nodiscard]] std::vector<std::string> DecodeLines(std::string_view bytes) const;
    /// The lines of DecodeLines as views: an ASCII line stands where it is in bytes, which the
    /// lines keep; only the others are decoded, into one block.
    [[nodiscard]] TextLines DecodeLineViews(std::unique_ptr<char[]> bytes, std::size_t size) const;
    /// Appends the code-page bytes of a UTF-8 text to out. Malformed UTF-8 is written as one
    /// "?" per byte that does not belong to a valid sequence.
    void Encode(std::string_view utf8, std::string& out) const;
    /// Number of bytes Encode would append.
    [[nodiscard]] std::size_t ByteLength(std::string_view utf8) const;

    static constexpr char32_t kRawBytePlane = 0xF700;     ///< U+F700 + undecodable byte
    static constexpr char32_t kDuplicatePlane = 0xF0000;  ///< U+F0000 + duplicate sequence

private:
    constexpr Cp932();

    /// Code-page bytes of a code point: 0 when it cannot be held (ASCII is never looked up
    /// here), a byte value below 0x100 for one byte, lead << 8 | trail for two.
    [[nodiscard]] std::uint16_t Lookup(char32_t codePoint) const;

    static constexpr int kLeadCount = 60;    // 0x81-0x9F and 0xE0-0xFC
    static constexpr int kTrailCount = 189;  // 0x40-0xFC
    static constexpr char32_t kNoCharacter = 0xFFFFFFFF;
    static constexpr char32_t kLeadByte = 0xFFFFFFFE;

    static constexpr int LeadIndex(unsigned char lead) noexcept {
        return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    }

    /// Calls ascii(bytes, size) for each run of ASCII and character(Lookup result) for each
    /// other character of utf8 (kUnmappable for a malformed byte).
    template <class AsciiRun, class Character>
    void Walk(std::string_view utf8, AsciiRun&& ascii, Character&& character) const;

    std::array<char32_t, 256> single_{};  // a character, kLeadByte or kNoCharacter
    std::array<char32_t, kLeadCount * kTrailCount> pairs_{};  // kNoCharacter where no character
    std::array<std::uint16_t, 0x10000> encode_{};             // per BMP code point, see Lookup
};

}  // namespace bermwise::platform
