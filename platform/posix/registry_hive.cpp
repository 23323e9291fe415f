// platform/posix/registry_hive.cpp - reading and writing the registry editor's export text.
#include "platform/posix/registry_hive.h"

#include <algorithm>
#include <cstdio>

namespace bermwise::platform::posix {
namespace {

char FoldCase(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// True when `below` names a key somewhere under `path`.
bool IsBelow(std::string_view below, std::string_view path) noexcept {
    return below.size() > path.size() + 1 && StartsWithNoCase(below, path) &&
           below[path.size()] == '\\';
}

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = FoldCase(c);
    return out;
}

bool EndsContinued(std::string_view line) noexcept { return !line.empty() && line.back() == '\\'; }

// Lines end at LF; one CR before it belongs to the line end, any further CR to the line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads a quoted text at the start of `in` (which starts at the opening quote) and removes it.
// \\ and \" stand for \ and "; a backslash before anything else is kept as it is, as a
// hand-written "C:\Kolvane" means.
std::optional<std::string> TakeQuoted(std::string_view& in) {
    std::string out;
    for (std::size_t i = 1; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '"') {
            in.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\' && i + 1 < in.size() && (in[i + 1] == '\\' || in[i + 1] == '"')) {
            out += in[++i];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ParseDwordData(std::string_view data) {
    constexpr std::string_view kPrefix = "dword:";
    if (!StartsWithNoCase(data, kPrefix)) return std::nullopt;
    data.remove_prefix(kPrefix.size());
    if (data.empty() || data.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : data) {
        const char f = FoldCase(c);
        std::uint32_t digit = 0;
        if (f >= '0' && f <= '9') {
            digit = static_cast<std::uint32_t>(f - '0');
        } else if (f >= 'a' && f <= 'f') {
            digit = static_cast<std::uint32_t>(f - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

// One value line: its name and, for the two kinds we edit, its data. Anything else about the
// line makes it verbatim, with its name when the name could be read.
HiveEntry ParseEntry(std::string_view line) {
    HiveEntry entry;
    entry.lines.emplace_back(line);
    std::string_view rest = line;
    if (!rest.empty() && rest.front() == '@') {
        entry.name = std::string();
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '"') {
        entry.name = TakeQuoted(rest);
        if (!entry.name) return entry;
    } else {
        return entry;
    }
    if (rest.empty() || rest.front() != '=') {
        entry.name.reset();
        return entry;
    }
    rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '"') {
        std::string_view data = rest;
        std::optional<std::string> text = TakeQuoted(data);
        if (text && data.find_first_not_of(" \t") == std::string_view::npos) {
            entry.kind = HiveEntry::Kind::String;
            entry.text = std::move(*text);
        }
    } else if (const std::optional<std::uint32_t> dword = ParseDwordData(rest)) {
        entry.kind = HiveEntry::Kind::Dword;
        entry.dword = *dword;
    }
    return entry;
}

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Sections sort part by part, a key before the keys below it, as the editor exports them.
bool TreeOrder(const HiveKey& a, const HiveKey& b) {
    std::string_view x = a.path;
    std::string_view y = b.path;
    while (true) {
        const std::string_view xp = x.substr(0, x.find('\\'));
        const std::string_view yp = y.substr(0, y.find('\\'));
        const std::size_t n = std::min(xp.size(), yp.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char cx = FoldCase(xp[i]);
            const char cy = FoldCase(yp[i]);
            if (cx != cy) return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy);
        }
        if (xp.size() != yp.size()) return xp.size() < yp.size();
        if (xp.size() == x.size() || yp.size() == y.size()) return x.size() < y.size();
        x.remove_prefix(xp.size() + 1);
        y.remove_prefix(yp.size() + 1);
    }
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

std::optional<std::size_t> Hive::Find(std::string_view path) const {
    const auto found = index_.find(Folded(path));
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

std::size_t Hive::Add(std::string_view path) {
    const auto [at, added] = index_.try_emplace(Folded(path), keys.size());
    if (added) keys.push_back(HiveKey{std::string(path), {}});
    return at->second;
}

void Hive::Erase(std::size_t at) {
    index_.erase(Folded(keys[at].path));
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [path, i] : index_) {
        if (i > at) --i;
    }
}

bool Hive::HasSubKeys(std::string_view path) const {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const HiveKey& k) { return IsBelow(k.path, path); });
}

bool Hive::Exists(std::string_view path) const { return Find(path) || HasSubKeys(path); }

std::size_t Hive::Ensure(std::string_view path) {
    // The root itself ("HKEY_CURRENT_USER") gets no section of its own.
    std::size_t end = path.find('\\');
    while (true) {
        end = path.find('\\', end + 1);
        const std::size_t at = Add(path.substr(0, end));
        if (end == std::string_view::npos) return at;
    }
}

std::optional<Hive> ParseHive(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    Hive hive;
    if (text.empty()) return hive;
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.front() != kHiveHeader) return std::nullopt;
    HiveKey* current = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            const std::string_view path = line.substr(1, line.size() - 2);
            // A section written twice by hand is one key.
            current = &hive.keys[hive.Add(path)];
            continue;
        }
        if (current == nullptr) {
            hive.preamble.emplace_back(line);
            continue;
        }
        HiveEntry entry = ParseEntry(line);
        // Binary and multi-string data run on over lines that end with a backslash, up to a
        // blank line: a value after the blank is another program's and must stay its own.
        if (entry.kind == HiveEntry::Kind::Verbatim && entry.name) {
            while (EndsContinued(lines[i]) && i + 1 < lines.size() && !lines[i + 1].empty()) {
                entry.lines.emplace_back(lines[++i]);
            }
        }
        auto same =
            std::find_if(current->entries.begin(), current->entries.end(), [&](const HiveEntry& e) {
                return e.name && entry.name && EqualsNoCase(*e.name, *entry.name);
            });
        if (same != current->entries.end()) {
            *same = std::move(entry);  // a later line of the same name wins, as on import
        } else {
            current->entries.push_back(std::move(entry));
        }
    }
    return hive;
}

std::string FormatHive(const Hive& hive) {
    std::vector<HiveKey> keys = hive.keys;
    std::stable_sort(keys.begin(), keys.end(), TreeOrder);
    // Built by appending only: GCC 12 misreports `"x" + std::string` as overlapping at -O3.
    std::string out;
    auto end = [&out] { out += "\r\n"; };
    auto quoted = [&out](std::string_view text) {
        out += '"';
        out += Escape(text);
        out += '"';
    };
    out += kHiveHeader;
    end();
    end();
    for (const std::string& text : hive.preamble) {
        out += text;
        end();
    }
    if (!hive.preamble.empty()) end();
    for (const HiveKey& key : keys) {
        out += '[';
        out += key.path;
        out += ']';
        end();
        for (const HiveEntry& entry : key.entries) {
            if (entry.kind == HiveEntry::Kind::Verbatim) {
                for (const std::string& part : entry.lines) {
                    out += part;
                    end();
                }
                // A continued value was ended by a blank line; without it the next value would
                // be read as part of this one. The section's own blank line ends the last.
                if (entry.name && EndsContinued(entry.lines.back()) &&
                    &entry != &key.entries.back())
                    end();
                continue;
            }
            if (entry.name && entry.name->empty()) {
                out += '@';
            } else {
                quoted(entry.name.value_or(""));
            }
            out += '=';
            if (entry.kind == HiveEntry::Kind::String) {
                quoted(entry.text);
            } else {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(entry.dword));
                out += "dword:";
                out += hex;
            }
            end();
        }
        end();
    }
    return out;
}

}  // namespace bermwise::platform::posix
