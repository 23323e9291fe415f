// text/key_value.cpp - the key/value line syntax shared by the project file and the batch
// settings file: comments, continued lines, key and value, brace lists.
#include "text/key_value.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/parallel.h"
#include "text/text_detail.h"

namespace bermwise::text {
namespace {

using detail::EndsWith;
using detail::FirstCharacter;
using detail::StartsWith;
using detail::TrimBlanks;

constexpr std::string_view kDefaultComment = "#";
constexpr std::string_view kDoubleQuote = "\"";

/// The length of text before its comment. comment is one whole UTF-8 character, so a byte match
/// at any position of valid UTF-8 is a match of that character.
std::size_t CommentStart(std::string_view text, std::string_view comment) {
    // Only a quote or the comment's first byte can change the answer: skip to the next one.
    const char first = comment.empty() ? '"' : comment.front();
    const std::size_t size = text.size();
    std::size_t i = 0;
    // Eight bytes at a time while none of them is a quote or that byte (most lines of a result
    // list have neither).
    const std::uint64_t quotes = 0x0101010101010101ULL * static_cast<unsigned char>('"');
    const std::uint64_t firsts = 0x0101010101010101ULL * static_cast<unsigned char>(first);
    auto holds = [](std::uint64_t word) {  // a zero byte in word
        return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
    };
    while (true) {
        while (size - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            if (holds(word ^ quotes) || holds(word ^ firsts)) break;
            i += 8;
        }
        while (i < size && text[i] != '"' && text[i] != first) ++i;
        if (i >= size) break;
        if (text.compare(i, comment.size(), comment) == 0) return i;
        if (text[i] == '"') {
            // A quote encloses text only when a partner follows; the odd last quote of a line
            // encloses nothing, so a comment character after it still counts.
            std::size_t partner = text.find('"', i + 1);
            if (partner != std::string_view::npos) {
                i = partner + 1;
                continue;
            }
        }
        ++i;
    }
    return text.size();
}

std::string_view StripCommentView(std::string_view text, std::string_view comment) {
    std::size_t tabs = 0;
    while (tabs < text.size() && text[tabs] == '\t') ++tabs;
    text.remove_prefix(tabs);
    return text.substr(0, CommentStart(text, comment));
}

std::string_view UnquoteView(std::string_view text, std::string_view quote) {
    if (!StartsWith(text, quote) || !EndsWith(text, quote)) return text;
    // A lone quote character is both the first and the last one.
    if (text.size() < 2 * quote.size()) return {};
    return text.substr(quote.size(), text.size() - 2 * quote.size());
}

void ClearLine(KeyValueLine& line) {
    line.Key.clear();
    line.IsList = kFalse;
    line.Value.clear();
    line.Line.clear();
}

}  // namespace

std::string StripComment(std::string_view text, std::string_view commentChar) {
    return std::string(StripCommentView(text, FirstCharacter(commentChar, kDefaultComment)));
}

std::string Unquote(std::string_view text, std::string_view quote) {
    return std::string(UnquoteView(text, FirstCharacter(quote, kDoubleQuote)));
}

LineReader::LineReader(platform::TextLines lines) : owned_(std::move(lines)) {
    lines_ = owned_.Lines();
}

LineReader::LineReader(platform::TextLines lines, std::string_view commentChar)
    : LineReader(std::move(lines)) {
    contentComment_ = FirstCharacter(commentChar, kDefaultComment);
    found_.resize(lines_.size());
    // Lines are found in blocks, so that a thread has enough to do for its start to pay.
    constexpr std::size_t kBlock = 1 << 14;
    const std::size_t blocks = (lines_.size() + kBlock - 1) / kBlock;
    platform::ForEachInParallel(
        blocks, platform::WorkerThreads(blocks), [&](std::size_t block, unsigned) {
            const std::size_t end = std::min(lines_.size(), (block + 1) * kBlock);
            for (std::size_t i = block * kBlock; i < end; ++i) {
                found_[i] = TrimBlanks(StripCommentView(lines_[i], contentComment_));
            }
        });
    contents_ = found_;
}

LineReader LineReader::Part(std::size_t first, std::size_t last) const {
    LineReader part;
    part.lines_ = lines_.subspan(first, last - first);
    if (!contents_.empty()) part.contents_ = contents_.subspan(first, last - first);
    part.contentComment_ = contentComment_;
    return part;
}

bool ReadKeyValue(LineReader& file, KeyValueLine& line, std::string_view commentChar) {
    const std::string_view comment = FirstCharacter(commentChar, kDefaultComment);
    // Collected in place (the caller's Line keeps its capacity from call to call), so joining
    // the physical lines of a long list stays linear.
    std::string& logical = line.Line;
    logical.clear();
    const bool found = file.ContentsFoundFor(comment);
    while (!file.AtEnd()) {
        logical.append(found ? file.NextFoundContent()
                             : TrimBlanks(StripCommentView(file.Next(), comment)));
        if (logical.empty()) continue;  // blank or comment-only line before anything collected
        if (logical.back() != '\\') break;
        // A continued line: drop its one final backslash; the next line is appended directly.
        logical.pop_back();
    }
    if (logical.empty()) {
        ClearLine(line);
        return false;
    }

    const std::string_view whole = logical;
    const std::size_t equals = whole.find('=');
    std::string_view value;
    if (equals == std::string_view::npos) {
        line.Key.assign(TrimBlanks(whole));
    } else {
        line.Key.assign(TrimBlanks(whole.substr(0, equals)));
        value = TrimBlanks(whole.substr(equals + 1));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    line.Value.assign(value);
    line.IsList = (StartsWith(line.Value, "{") && EndsWith(line.Value, "}")) ? kTrue : kFalse;
    return true;
}

LogicalLineSpan NextLogicalLine(const LineReader& file, std::string_view commentChar) {
    LogicalLineSpan span;
    span.first = span.last = file.Position();
    if (!file.ContentsFoundFor(FirstCharacter(commentChar, kDefaultComment))) return span;
    // ReadKeyValue's joining, with the joined text reduced to its length and the backslashes it
    // ends in: those decide whether the line goes on, and one is taken off for each line it
    // continues on.
    std::size_t size = 0;
    std::size_t backslashes = 0;
    std::size_t i = file.Position();
    const std::size_t end = file.LineCount();
    while (i < end) {
        const std::string_view content = file.FoundContent(i++);
        if (size == 0 && !content.empty()) {
            const std::size_t equals = content.find('=');
            span.key = equals == std::string_view::npos ? std::string_view{}
                                                        : TrimBlanks(content.substr(0, equals));
        }
        const std::size_t trailing =
            content.size() - std::min(content.size(), content.find_last_not_of('\\') + 1);
        backslashes = trailing == content.size() ? backslashes + trailing : trailing;
        size += content.size();
        if (size == 0) continue;
        if (backslashes == 0) break;
        --size;
        --backslashes;
    }
    span.last = i;
    span.any = size > 0;
    if (!span.any) span.key = {};
    return span;
}

namespace {

/// Calls store(item) for each item of a comma list (optional enclosing braces), trimmed and
/// without one pair of enclosing double quotes, as views into text; returns the count.
template <class Store>
std::int32_t ForEachListItem(std::string_view text, Store&& store) {
    std::string_view rest = TrimBlanks(text);
    if (StartsWith(rest, "{") && EndsWith(rest, "}") && rest.size() >= 2) {
        rest = TrimBlanks(rest.substr(1, rest.size() - 2));
    }
    std::int32_t count = 0;
    // The remainder is a view that only moves forward: each comma is visited once.
    for (std::size_t comma = rest.find(','); comma != std::string_view::npos;
         comma = rest.find(',')) {
        store(count++, comma == 0 ? std::string_view{}
                                  : UnquoteView(TrimBlanks(rest.substr(0, comma)), kDoubleQuote));
        rest.remove_prefix(comma + 1);
    }
    rest = TrimBlanks(rest);
    if (!rest.empty()) store(count++, UnquoteView(rest, kDoubleQuote));
    return count;
}

}  // namespace

std::int32_t SplitList(std::string_view text, std::span<std::string> items) {
    return ForEachListItem(text, [&](std::int32_t k, std::string_view item) {
        if (static_cast<std::size_t>(k) < items.size())
            items[static_cast<std::size_t>(k)].assign(item);
    });
}

std::int32_t SplitListViews(std::string_view text, std::span<std::string_view> items) {
    return ForEachListItem(text, [&](std::int32_t k, std::string_view item) {
        if (static_cast<std::size_t>(k) < items.size()) items[static_cast<std::size_t>(k)] = item;
    });
}

}  // namespace bermwise::text
