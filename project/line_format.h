// project/line_format.h - pieces of the project writer's lines: numbers in the writer's one form,
// right-aligned columns, and physical lines that read back as they were meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_files.h"

namespace bermwise::project {

/// Appends FormatReal(value, 3, true): every real of a project file has this form.
void AppendReal(std::string& line, double value);
/// AppendReal right-aligned in width characters (blanks on the left; a longer text whole).
void AppendRealRight(std::string& line, double value, std::size_t width);
/// AppendRealRight written at out, which has room for width rounded up to a multiple of
/// text::kFileRealRoom plus text::kFileRealRoom characters (bytes beyond the returned end may be
/// overwritten); returns the end.
char* WriteRealRight(char* out, double value, std::size_t width);
/// Appends the decimal digits of value, "-" for negatives, no blanks, no "+".
void AppendInteger(std::string& line, std::int64_t value);
/// AppendInteger right-aligned in width characters.
void AppendIntegerRight(std::string& line, std::int64_t value, std::size_t width);

/// Writes content as one physical line, or, when a "#" in it would stand outside double quotes
/// and so start a comment, as several lines joined by continuation backslashes, each new line
/// beginning after the last quote but one before that "#". The reader joins them back into
/// exactly content. A "#" with no quote before it on its line cannot be saved this way; callers
/// quote such text. scratch is the caller's buffer.
void WriteProtectingHashes(platform::TextSink& sink, std::string_view content,
                           std::string& scratch);

}  // namespace bermwise::project
