// fuzz/key_value_fuzz.cpp - arbitrary bytes as the physical lines of a key/value file (split at
// line feeds, so the lines may hold any byte and need not be UTF-8): every logical line must obey
// the syntax's own rules, and the reader must end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/key_value.h"

namespace {

using namespace bermwise;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "key_value_fuzz: %s\n", what);
    std::abort();
}

bool Trimmed(std::string_view text) {
    return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::size_t physical = lines.size();
    // The same lines with their contents found in advance: the span of each logical line, found
    // without joining it, must be what ReadKeyValue joins.
    text::LineReader found(platform::TextLines(lines), "#");
    text::KeyValueLine joined;
    text::LineReader file(std::move(lines));
    text::KeyValueLine line;
    std::vector<std::string> items(16);
    std::size_t logical = 0;
    while (text::ReadKeyValue(file, line, "#")) {
        const text::LogicalLineSpan span = text::NextLogicalLine(found, "#");
        if (!span.any || !text::ReadKeyValue(found, joined, "#")) Fail("a span was not found");
        if (found.Position() != span.last) Fail("the span does not end where the line does");
        if (joined.Line != line.Line) Fail("found contents join to another line");
        if (!span.key.empty() && span.key != line.Key) Fail("the span's key is not the line's");
        if (++logical > physical) Fail("more logical lines than physical ones");
        if (line.Line.empty()) Fail("an empty logical line was returned");
        if (!Trimmed(line.Key)) Fail("the key is not trimmed");
        const std::size_t eq = line.Line.find('=');
        if (eq == std::string::npos && !line.Value.empty()) Fail("a value without \"=\"");
        const bool list =
            line.Value.size() >= 2 && line.Value.front() == '{' && line.Value.back() == '}';
        if ((line.IsList != text::kFalse) != list) Fail("IsList does not match the value");
        const std::int32_t count = text::SplitList(line.Value, items);
        if (count < 0) Fail("a negative item count");
        for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(count); ++i) {
            if (items[i].size() > line.Value.size()) Fail("an item longer than its list");
        }
    }
    if (text::NextLogicalLine(found, "#").any) Fail("a span beyond the last line");
    if (!line.Key.empty() || !line.Value.empty() || !line.Line.empty() ||
        line.IsList != text::kFalse) {
        Fail("the record was not cleared at the end");
    }
    return 0;
}
