// project/line_format.cpp - numbers, columns and comment-safe physical lines of the writer.
#include "project/line_format.h"

#include <charconv>
#include <cstring>

#include "text/number_text.h"

namespace bermwise::project {
namespace {

// Pads the text that starts at `start` on the left up to width; it is only a few characters, so
// moving it is cheaper than formatting into a second buffer.
void AlignRight(std::string& line, std::size_t start, std::size_t width) {
    const std::size_t length = line.size() - start;
    if (length < width) line.insert(start, width - length, ' ');
}

}  // namespace

void AppendReal(std::string& line, double value) { text::AppendFormatReal(line, value, 3, true); }

void AppendRealRight(std::string& line, double value, std::size_t width) {
    char text[text::kFileRealRoom];
    const char* end = text::WriteFileReal(text, value);
    const auto length = static_cast<std::size_t>(end - text);
    if (length < width) line.append(width - length, ' ');
    line.append(text, length);
}

char* WriteRealRight(char* out, double value, std::size_t width) {
    // Blanks and text are moved as whole blocks of the room's size (a few instructions each,
    // not a call per number); what lies beyond the text is overwritten by the caller's next one.
    char text[text::kFileRealRoom];
    const char* end = text::WriteFileReal(text, value);
    const auto length = static_cast<std::size_t>(end - text);
    const std::size_t pad = length < width ? width - length : 0;
    for (std::size_t done = 0; done < pad; done += text::kFileRealRoom) {
        std::memset(out + done, ' ', text::kFileRealRoom);
    }
    std::memcpy(out + pad, text, text::kFileRealRoom);
    return out + pad + length;
}

void AppendInteger(std::string& line, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, result.ptr);
}

void AppendIntegerRight(std::string& line, std::int64_t value, std::size_t width) {
    const std::size_t start = line.size();
    AppendInteger(line, value);
    AlignRight(line, start, width);
}

void WriteProtectingHashes(platform::TextSink& sink, std::string_view content,
                           std::string& scratch) {
    // The reader decides per physical line: a "#" after an even number of quotes starts a
    // comment. Continuing the line on a new physical line that begins after the last quote but
    // one makes that "#" follow one quote there. The new line begins at the first character
    // after that quote that is not a blank or a tab, which the reader would trim away; so the
    // backslash always follows a quote, a blank or a tab, and never the lone lead byte of an
    // undecodable character, with which it would fuse into a double-byte character.
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t pieceStart = 0;
    std::size_t lastQuote = kNone;
    std::size_t quoteBefore = kNone;  // the quote before lastQuote in this piece
    int quotes = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '"') {
            quoteBefore = lastQuote;
            lastQuote = i;
            ++quotes;
        } else if (c == '#' && quotes > 0 && quotes % 2 == 0) {
            std::size_t next = quoteBefore + 1;
            while (content[next] == ' ' || content[next] == '\t') ++next;  // stops at lastQuote
            scratch.assign(content.substr(pieceStart, next - pieceStart));
            scratch += '\\';
            sink.WriteLine(scratch);
            pieceStart = next;
            quoteBefore = kNone;
            quotes = 1;  // lastQuote
        }
    }
    sink.WriteLine(content.substr(pieceStart));
}

}  // namespace bermwise::project
