// tests/platform/line_blocks.h - lines that a backend's sink must write the same way whether
// they come one at a time or as blocks: every kind of character and malformed UTF-8 at a line's
// end, where a block has CR LF after it and a line has nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::test {

inline std::vector<std::string> LinesForBlocks() {
    std::vector<std::string> lines = {
        "KVCSV10#",
        "",
        "沈下量,収縮量,△Cu",
        "ｿ\U0001F600 \uF7FF\U000F8790",  // half-width, no code page, raw byte, duplicate
        "cut\xE3",                       // malformed: a lead byte and its line's end
        "cut\xE3\x81",
        "\xF0\x9F",
        "\x80 lone continuation",
        "lone\rcarriage return",
    };
    for (int i = 0; i < 300; ++i) lines.push_back(std::to_string(i * 7919) + ",1.000E-3,");
    return lines;
}

/// Writes lines to sink: as blocks of a growing number of lines with CR LF after each, a line
/// on its own now and then, and the last one as a block without its CR LF.
inline void WriteInBlocks(platform::TextSink& sink, const std::vector<std::string>& lines) {
    std::size_t i = 0;
    std::size_t size = 1;
    std::string block;
    while (i + 1 < lines.size()) {
        block.clear();
        for (std::size_t n = 0; n < size && i + 1 < lines.size(); ++n, ++i) {
            block += lines[i];
            block += "\r\n";
        }
        sink.WriteLines(block);
        sink.WriteLines("");  // writes nothing
        if (i + 1 < lines.size()) sink.WriteLine(lines[i++]);
        ++size;
    }
    sink.WriteLines(lines.back());
}

/// Writes LinesForBlocks() through text to one file line by line and to another in blocks: the
/// two must hold the same bytes.
inline void ExpectBlocksWrittenAsLines(platform::TextFiles& text, const std::string& byLines,
                                       const std::string& byBlocks) {
    const std::vector<std::string> lines = LinesForBlocks();
    ASSERT_TRUE(text.ReplaceLines(byLines, lines));
    std::unique_ptr<platform::TextSink> sink = text.CreateReplacement(byBlocks);
    ASSERT_NE(sink, nullptr);
    WriteInBlocks(*sink, lines);
    ASSERT_TRUE(sink->Commit());
    const std::string bytes = ReadBytes(byLines);
    EXPECT_EQ(bytes.substr(0, 10), "KVCSV10#\r\n");
    EXPECT_TRUE(ReadBytes(byBlocks) == bytes);
}

/// Writes a file of 20 MB of bytes of every value to path and reads it through text: a read in
/// parts at once must put every byte where it belongs, however the parts fall; a prefix is
/// still only that prefix; and the file's lines read as their strings. Returns the part size
/// the prefix was taken at, for a backend's further checks.
inline std::size_t ExpectLargeFileReadInParts(platform::TextFiles& text, const std::string& path) {
    std::string bytes(std::size_t{20} << 20, '\0');
    std::mt19937_64 random(7);
    for (char& c : bytes) c = static_cast<char>(random() % 251);
    WriteBytes(path, bytes);
    EXPECT_EQ(text.ReadPrefix(path, bytes.size()), bytes);
    EXPECT_EQ(text.ReadPrefix(path, bytes.size() + 1), bytes);
    const std::size_t part = (std::size_t{17} << 20) + 3;
    EXPECT_EQ(text.ReadPrefix(path, part), bytes.substr(0, part));
    const std::optional<platform::TextLines> lines = text.ReadTextLines(path);
    EXPECT_TRUE(lines.has_value());
    if (lines) {
        EXPECT_EQ(lines->Strings(), text.ReadLines(path));
    }
    return part;
}

/// Opens path for reading in parts through text and then writes it anew, longer or shorter than
/// it was when opened: the parts hold the file whole as it is when they are read, whatever size
/// it had at the opening and whatever the part size.
inline void ExpectPartsReadAsTheFileIsWhenRead(platform::TextFiles& text, const std::string& path) {
    const struct {
        const char* name;
        std::string opened;
        std::string read;
    } cases[] = {
        {"grown", "one\r\ntwo\r\n",
         "one\r\ntwo\r\nthree\r\n" + std::string(5000, 'x') + "\r\nlast"},
        {"grown from nothing", "", "one\r\ntwo"},
        {"shrunk", "one\r\ntwo\r\nthree\r\nfour\r\n", "one\r\ntw"},
        {"emptied", "one\r\n", ""},
    };
    for (const auto& c : cases) {
        for (const std::size_t partBytes :
             {std::size_t{3}, std::size_t{64}, platform::kTextPartBytes}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", parts of " << partBytes);
            WriteBytes(path, c.opened);
            const std::unique_ptr<platform::TextParts> parts = text.ReadTextParts(path, partBytes);
            ASSERT_NE(parts, nullptr);
            WriteBytes(path, c.read);
            std::vector<std::string> lines;
            while (!parts->AtEnd()) {
                const std::optional<platform::TextLines> part = parts->Next();
                ASSERT_TRUE(part.has_value());
                for (const std::string_view line : part->Lines()) lines.emplace_back(line);
            }
            EXPECT_EQ(std::optional(lines), text.ReadLines(path));
            EXPECT_EQ(lines.empty(), c.read.empty());
        }
    }
}

}  // namespace bermwise::test
