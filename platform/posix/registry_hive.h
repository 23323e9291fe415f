// platform/posix/registry_hive.h - the registry editor's export text read into keys and values
// and written back; private to the registry file store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bermwise::platform::posix {

/// One line (or run of continued lines) inside a key's section.
struct HiveEntry {
    enum class Kind { String, Dword, Verbatim };
    /// The value's name ("" for the default value "@"); nullopt for a line that is no value (a
    /// comment, text we do not understand), which is kept but never matched.
    std::optional<std::string> name;
    Kind kind = Kind::Verbatim;
    std::string text;         // String: the value, unescaped
    std::uint32_t dword = 0;  // Dword: the value
    /// Verbatim: the original lines without their line ends, each byte kept (a CR before the
    /// CR LF too). A named entry whose last line ends with "\" ran on until a blank line.
    std::vector<std::string> lines;
};

/// One section: the full key path as written between the brackets
/// ("HKEY_CURRENT_USER\Software\Brannock") and its entries in file order.
struct HiveKey {
    std::string path;
    std::vector<HiveEntry> entries;
};

/// A whole file: lines between the header and the first section, then the sections. Sections
/// are found through an index by their case-folded path, so reading and changing a file of tens
/// of thousands of keys stays linear; add and remove sections only through Ensure and Erase.
struct Hive {
    std::vector<std::string> preamble;
    std::vector<HiveKey> keys;

    /// Index of the section of this full path (matched without regard to ASCII case).
    [[nodiscard]] std::optional<std::size_t> Find(std::string_view path) const;
    /// Adds a section for exactly this path when it has none; returns the index of its section.
    std::size_t Add(std::string_view path);
    /// Removes the section at index `at` (later sections move up by one).
    void Erase(std::size_t at);
    /// True when the path has a section or some section lies below it: the editor creates the
    /// missing parents of every key it imports, so such a key exists too.
    [[nodiscard]] bool Exists(std::string_view path) const;
    /// True when some section lies below the path.
    [[nodiscard]] bool HasSubKeys(std::string_view path) const;
    /// Adds sections for the path and each of its missing parents below the hive's root (the
    /// first part); returns the index of the path's section.
    std::size_t Ensure(std::string_view path);

private:
    std::unordered_map<std::string, std::size_t> index_;  // folded path -> index in keys
};

/// The header line every file starts with.
inline constexpr std::string_view kHiveHeader = "Windows Registry Editor Version 5.00";

/// Reads the text of a file (UTF-8, CR LF or LF line ends, optional byte order mark). Empty
/// text is an empty hive; text that does not start with the header gives nullopt.
[[nodiscard]] std::optional<Hive> ParseHive(std::string_view text);

/// The file text of a hive: header, blank line, sections in tree order each followed by a blank
/// line, CR LF line ends.
[[nodiscard]] std::string FormatHive(const Hive& hive);

/// True when a and b are equal but for ASCII letter case.
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

}  // namespace bermwise::platform::posix
