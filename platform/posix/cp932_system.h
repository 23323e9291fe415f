// platform/posix/cp932_system.h - code page 932 as the system's converter (iconv) has it: the
// source that cp932_generate turns into the checked-in cp932_tables.inc, and what the test
// holds those tables to. Programs never call it: their tables are built at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace bermwise::platform::posix {

/// The converter's answers, before our own rules (raw bytes, duplicates, refused ASCII
/// mappings) are applied to them.
struct Cp932SystemMaps {
    static constexpr char32_t kNone = 0xFFFFFFFF;
    /// The character of each byte on its own; kNone for a lead byte and for a byte the
    /// converter refuses.
    std::array<char32_t, 256> single{};
    /// The character of each lead byte (0x81-0x9F, 0xE0-0xFC) and trail byte (0x40-0xFC),
    /// lead-major; kNone where the converter refuses the pair.
    std::vector<char32_t> pairs;
    /// codePoint << 16 | bytes for every code point 0x80-0xFFFF (surrogates aside) that the
    /// converter writes as one byte >= 0x80 or as two bytes (lead << 8 | trail), ascending.
    std::vector<std::uint32_t> encode;
    friend bool operator==(const Cp932SystemMaps&, const Cp932SystemMaps&) = default;
};

/// Asks the system's converter; throws std::runtime_error when it has no code page 932 or
/// does not keep ASCII as it is.
Cp932SystemMaps ReadSystemCp932();

/// The maps as C++ source: the arrays kCp932Single, kCp932Pairs and kCp932Encode.
void WriteCp932Source(const Cp932SystemMaps& maps, std::ostream& out);

}  // namespace bermwise::platform::posix
