// Code page 932 to UTF-8 and back: the host's characters, its duplicate sequences, bytes that
// are no characters at all, and the byte length of texts.
#include "platform/cp932/cp932.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp932/cp932_text_files.h"

namespace bermwise::platform {
namespace {

std::string Decoded(std::string_view bytes) {
    std::string text;
    Cp932::Instance().Decode(bytes, text);
    return text;
}

std::string Encoded(std::string_view text) {
    std::string bytes;
    Cp932::Instance().Encode(text, bytes);
    return bytes;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
        hex += ' ';
    }
    return hex;
}

struct DecodeCase {
    const char* bytes;
    const char* text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << Hex(c.bytes); }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheCharacterAndGivesItsBytesBack) {
    EXPECT_EQ(Decoded(GetParam().bytes), GetParam().text);
    EXPECT_EQ(Hex(Encoded(GetParam().text)), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(
        DecodeCase{"\x5C", "\\"},  // the backslash stays a backslash
        DecodeCase{"\x7E", "~"}, DecodeCase{"abc 123", "abc 123"},
        DecodeCase{"\x83\x5C", "ソ"},  // second byte 0x5C: still one character
        DecodeCase{"\x95\x5C\x94\x5C", "表能"}, DecodeCase{"\x83\x5C\x5C", "ソ\\"},
        DecodeCase{"\x81\x40", "\u3000"},  // the full-width blank
        DecodeCase{"\xB1\xDF", "ｱﾟ"},      // half-width katakana are one byte
        DecodeCase{"\x81\xE0", "≒"}, DecodeCase{"\xFA\x5C", "\u7E8A"},
        DecodeCase{"\xF0\x40", "\uE000"},  // the user-defined area
        // Duplicates: the encoder gives the other sequence, so these keep their own bytes.
        DecodeCase{"\x87\x90", "\U000F8790"},  // NEC's ≒, the same as 81 E0
        DecodeCase{"\xED\x40", "\U000FED40"},  // NEC-selected row, the same as FA 5C
        // No characters at all: kept byte by byte.
        DecodeCase{"\x80", "\uF780"}, DecodeCase{"\xA0", "\uF7A0"},
        DecodeCase{"\xFD\xFE\xFF", "\uF7FD\uF7FE\uF7FF"},
        DecodeCase{"\x83", "\uF783"},            // a lead byte at the very end
        DecodeCase{"\x83 ", "\uF783 "},          // a lead byte before a non-trail byte
        DecodeCase{"\x81\x7F", "\uF781\x7F"},    // 0x7F is no trail byte
        DecodeCase{"\x85\x40", "\uF785@"},       // an empty row: the trail is read afresh
        DecodeCase{"\x85\x83\x5C", "\uF785ソ"},  // 85 83 is no character; 83 5C is
        DecodeCase{"", ""}));

TEST(Cp932, GivesEverySingleByteBack) {
    for (int b = 0; b < 256; ++b) {
        const std::string bytes(1, static_cast<char>(b));
        EXPECT_EQ(Hex(Encoded(Decoded(bytes))), Hex(bytes));
    }
}

TEST(Cp932, GivesEveryLeadAndTrailPairBack) {
    int duplicates = 0;
    for (int lead = 0x80; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string text = Decoded(bytes);
            ASSERT_EQ(Hex(Encoded(text)), Hex(bytes)) << "text " << Hex(text);
            if (static_cast<unsigned char>(text[0]) == 0xF3) ++duplicates;  // U+F0000 plane
        }
    }
    // The code page's NEC and IBM rows hold some hundreds of characters twice.
    EXPECT_GT(duplicates, 300);
    EXPECT_LT(duplicates, 500);
}

TEST(Cp932, GivesRandomBytesBackUnchanged) {
    std::mt19937 random(932);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(200000, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    EXPECT_TRUE(Encoded(Decoded(bytes)) == bytes);
}

struct EncodeCase {
    const char* text;
    const char* bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << "text " << Hex(c.text); }

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesWhatTheCodePageCannotHoldAsQuestionMarks) {
    EXPECT_EQ(Hex(Encoded(GetParam().text)), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTest,
    ::testing::Values(EncodeCase{"\U0001F600", "?"}, EncodeCase{"a\u00E9b", "a?b"},
                      EncodeCase{"\u00A5", "?"},  // never a backslash that was not typed as one
                      EncodeCase{"\u203E", "?"},
                      EncodeCase{"\uF741", "?"},  // raw-byte code points only stand for 0x80 and up
                      EncodeCase{"\uF7B1", "?"},  // 0xB1 is a character, never a raw byte
                      EncodeCase{"\U000F8140", "?"},  // 81 40 is no duplicate
                      EncodeCase{"\U000F8790", "\x87\x90"},
                      EncodeCase{"\xC3", "?"},  // malformed UTF-8: one "?" per stray byte
                      EncodeCase{"\xE8\xA1", "??"},
                      EncodeCase{"\xC0\xAF", "??"},       // an overlong "/" is no "/"
                      EncodeCase{"\xED\xA0\x80", "???"},  // a surrogate
                      EncodeCase{"表\xFFソ", "\x95\x5C?\x83\x5C"}));

TEST(Cp932, CountsTheBytesItWrites) {
    const struct {
        const char* text;
        std::size_t length;
    } cases[] = {{"", 0},           {"abc", 3},    {"表能ソ", 6},     {"ｿﾉ", 2},
                 {"a表ｿ\u3000", 6}, {"\uF780", 1}, {"\U000F8790", 2}, {"\U0001F600", 1},
                 {"\u00A5", 1},     {"\xC3", 1},   {"\xE8\xA1", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cp932::Instance().ByteLength(c.text), c.length) << Hex(c.text);
        EXPECT_EQ(Encoded(c.text).size(), c.length) << Hex(c.text);
    }
}

// Files are read and written on several threads at once in a batch: the first use of the tables
// may come from all of them together, and every thread must see them whole.
// The views of a file's lines are its lines: ASCII lines where they stand, the others decoded,
// on files of several parts with every kind of line end falling anywhere, a part's end included.
TEST(Cp932, GivesTheSameLinesAsViewsAsCopies) {
    std::mt19937 random(932);
    constexpr std::string_view kPieces[] = {"\r\n",     "\n",   "\r",   "ab", "1.000E-3,",
                                            "\x95\x5C", "\x83", "\xFF", " ",  "\\"};
    for (const std::size_t size : {std::size_t{0}, std::size_t{1} << 10, std::size_t{9} << 20}) {
        std::string bytes;
        while (bytes.size() < size) bytes += kPieces[random() % std::size(kPieces)];
        const std::vector<std::string> copies = Cp932::Instance().DecodeLines(bytes);
        auto block = std::make_unique<char[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
        TextLines views = Cp932::Instance().DecodeLineViews(std::move(block), bytes.size());
        // A move keeps every view valid: the lines do not move with the object.
        const TextLines moved = std::move(views);
        SCOPED_TRACE(size);
        ASSERT_EQ(moved.size(), copies.size());
        for (std::size_t i = 0; i < copies.size(); ++i) {
            ASSERT_EQ(moved[i], copies[i]) << "line " << i;
        }
    }
}

// Line ends split as reading the bytes one by one splits them, whatever stands where the large
// file's parts meet: a lone CR, a CR LF cut in two, a LF alone, a CR before a CR LF. Lines of
// ASCII only, so that both readers' lines are the file's own bytes.
std::vector<std::string> SplitByteByByte(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            line += bytes[i];
            continue;
        }
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

TEST(Cp932, SplitsLinesAsAByteByByteReadingWhereverThePartsMeet) {
    constexpr std::size_t kPart = std::size_t{4} << 20;
    const struct {
        const char* name;
        std::string_view body;  // the line end of every line
        std::string_view atBoundary;
    } cases[] = {
        {"lone CR", "\r", "\r"}, {"CR LF cut in two", "\r\n", "\r\n"},
        {"LF", "\n", "\n\n"},    {"CR before CR LF", "\r\n", "\r\r\n"},
        {"LF CR", "\r", "\n\r"}, {"no line end there", "\r", "xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (std::size_t i = 0; bytes.size() < 3 * kPart; ++i) {
            bytes += std::to_string(i * 7919) + ",1.000E-3";
            bytes += c.body;
        }
        // Each boundary's bytes start one before it, so that a pair falls across it.
        for (const std::size_t boundary : {kPart, 2 * kPart}) {
            bytes.replace(boundary - 1, c.atBoundary.size(), c.atBoundary);
        }
        const std::vector<std::string> expected = SplitByteByByte(bytes);
        const std::vector<std::string> copies = Cp932::Instance().DecodeLines(bytes);
        auto block = std::make_unique<char[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
        const TextLines views = Cp932::Instance().DecodeLineViews(std::move(block), bytes.size());
        ASSERT_EQ(copies, expected);
        ASSERT_EQ(views.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(views[i], expected[i]) << i;
    }
}

// A file read through ReadGrowing, as every backend reads: the size it had when it was opened is
// a hint only. bytes is the file as it is at each read; change may change it before a read.
struct ChangingFile {
    explicit ChangingFile(std::string text) : bytes(std::move(text)) {}
    std::string bytes;
    std::function<void(ChangingFile&)> change = [](ChangingFile&) {};
    bool fail = false;
    std::mutex mutex;  // the parts are read on several threads
    long long ReadAt(char* buffer, std::size_t room, std::size_t offset) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (fail) return -1;
        change(*this);
        if (offset >= bytes.size()) return 0;
        const std::size_t got = std::min(room, bytes.size() - offset);
        std::copy_n(bytes.data() + offset, got, buffer);
        return static_cast<long long>(got);
    }
};

std::optional<std::string> ReadChanging(ChangingFile& file, std::size_t expected,
                                        std::size_t maxBytes = SIZE_MAX) {
    const std::optional<FileBytes> read =
        ReadGrowing(expected, maxBytes, [&](char* buffer, std::size_t room, std::size_t offset) {
            return file.ReadAt(buffer, room, offset);
        });
    if (!read) return std::nullopt;
    return std::string(read->View());
}

TEST(ReadGrowing, ReadsAFileAsItIsWhileItsPartsAreRead) {
    std::string large(std::size_t{20} << 20, 'x');
    for (std::size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>('a' + i % 26);
    {
        ChangingFile file{large};
        EXPECT_EQ(ReadChanging(file, large.size()), large);
        EXPECT_EQ(ReadChanging(file, large.size(), 1000), large.substr(0, 1000));
    }
    {
        // Grown since it was opened: the rest is read after the parts.
        ChangingFile file{large + "tail"};
        EXPECT_EQ(ReadChanging(file, large.size()), large + "tail");
    }
    {
        // Cut short while its parts are read: read again whole, as it is now.
        ChangingFile file{large};
        file.change = [](ChangingFile& f) { f.bytes.resize(std::size_t{3} << 20); };
        EXPECT_EQ(ReadChanging(file, large.size()), large.substr(0, std::size_t{3} << 20));
    }
    {
        ChangingFile file{large};
        file.fail = true;
        EXPECT_EQ(ReadChanging(file, large.size()), std::nullopt);
        EXPECT_EQ(ReadChanging(file, 10), std::nullopt);
    }
    {
        ChangingFile file{"small"};
        EXPECT_EQ(ReadChanging(file, 0), "small");
        EXPECT_EQ(ReadChanging(file, 100), "small");
        EXPECT_EQ(ReadChanging(file, 5, 0), "");
    }
}

// A ChangingFile as a backend's open file, of the size it has now or of the size expected.
class ChangingReading final : public FileReading {
public:
    explicit ChangingReading(ChangingFile& file) : ChangingReading(file, file.bytes.size()) {}
    ChangingReading(ChangingFile& file, std::size_t expected)
        : FileReading(expected), file_(file) {}
    long long ReadAt(char* buffer, std::size_t room, std::size_t offset) override {
        return file_.ReadAt(buffer, room, offset);
    }

private:
    ChangingFile& file_;
};

struct PartsRead {
    std::optional<std::vector<std::string>> lines;  // nullopt: a part could not be read
    std::size_t parts = 0;                          // the parts read before
};

PartsRead ReadInParts(ChangingFile& file, std::size_t partBytes,
                      std::optional<std::size_t> expected = std::nullopt) {
    const std::unique_ptr<TextParts> parts = ReadCp932Parts(
        std::make_unique<ChangingReading>(file, expected.value_or(file.bytes.size())), partBytes);
    PartsRead read;
    std::vector<std::string> lines;
    while (!parts->AtEnd()) {
        const std::optional<TextLines> part = parts->Next();
        if (!part) return read;
        ++read.parts;
        for (const std::string_view line : part->Lines()) lines.emplace_back(line);
    }
    EXPECT_EQ(parts->Next().value_or(TextLines({"more"})).size(), 0U) << "a part after the end";
    read.lines = std::move(lines);
    return read;
}

TEST(ReadCp932Parts, GivesTheLinesOfTheWholeFileForEveryPartSize) {
    // Line ends of every kind and a double-byte character at every offset of the small parts,
    // a line longer than the part, and no line end at the end.
    const std::string mixed = "one\r\n\x95\x5C\x94\x5C\r\nthree\r\rfive\n\nseven\r\n" +
                              std::string(50, 'x') + "\r\n\x83\r\nlast";
    for (const std::string& bytes :
         {std::string(), std::string("a"), std::string("a\r\n"), std::string("\r\n\r\n"),
          std::string("\r"), std::string("\n\r"), std::string("ab\rcd\nef\r\ngh"), mixed}) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const std::vector<std::string> whole = Cp932::Instance().DecodeLines(bytes);
        for (std::size_t partBytes : {1, 2, 3, 4, 5, 7, 11, 16, 64, 1000}) {
            ChangingFile file{bytes};
            EXPECT_EQ(ReadInParts(file, partBytes).lines, whole) << partBytes;
        }
    }
}

TEST(ReadCp932Parts, ReadsTheWholeFileWhateverSizeItHadWhenOpened) {
    // The size at the opening sizes the parts, and is only a hint: a file that grew or shrank
    // since, or grows while it is read, is read to its end as it is.
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += std::to_string(i * 7919) + (i % 2 ? ",\x95\x5C\r\n" : ",x\r");
    const std::size_t n = bytes.size();
    const std::vector<std::string> whole = Cp932::Instance().DecodeLines(bytes);
    for (const std::size_t expected :
         {std::size_t{0}, std::size_t{1}, n / 2, n - 1, n, n + 1, 2 * n, std::size_t{SIZE_MAX}}) {
        for (const std::size_t partBytes : {1, 3, 16, 64, 1000}) {
            ChangingFile file{bytes};
            EXPECT_EQ(ReadInParts(file, partBytes, expected).lines, whole)
                << "expected " << expected << ", parts of " << partBytes;
        }
    }
    for (const std::size_t partBytes : {1, 16, 1000}) {
        ChangingFile file{bytes};
        bool grown = false;
        file.change = [&grown](ChangingFile& f) {
            if (!grown) f.bytes += "tail\r\nend";
            grown = true;
        };
        EXPECT_EQ(ReadInParts(file, partBytes).lines,
                  Cp932::Instance().DecodeLines(bytes + "tail\r\nend"))
            << partBytes;
    }
}

TEST(ReadCp932Parts, ReadsALargeFileInPartsEachReadAtOnce) {
    // 40 MB of lines in parts of 17 MB, each large enough to be read on several threads.
    std::string large;
    for (int i = 0; large.size() < (std::size_t{40} << 20); ++i) {
        large += std::to_string(i) + (i % 3 == 0 ? ",\x95\x5C\r\n" : i % 3 == 1 ? ",x\n" : ",y\r");
    }
    const std::vector<std::string> whole = Cp932::Instance().DecodeLines(large);
    const std::size_t partBytes = (std::size_t{17} << 20) + 1;
    {
        ChangingFile file{large};
        const PartsRead read = ReadInParts(file, partBytes);
        EXPECT_EQ(read.parts, 3U);
        EXPECT_TRUE(read.lines == whole);
    }
    for (const std::size_t expected : {std::size_t{1} << 20, std::size_t{80} << 20}) {
        // Larger or smaller than it was when opened: parts of either size, the file whole.
        ChangingFile file{large};
        EXPECT_TRUE(ReadInParts(file, partBytes, expected).lines == whole) << expected;
    }
    {
        // Unreadable once the first part has been read: the next part fails, not the first.
        ChangingFile file{large};
        int reads = 0;
        file.change = [&reads](ChangingFile& f) { f.fail = ++reads > 3; };
        const PartsRead read = ReadInParts(file, partBytes);
        EXPECT_EQ(read.lines, std::nullopt);
        EXPECT_EQ(read.parts, 1U);
    }
    {
        // Cut short while it is read: read as it is now.
        ChangingFile file{large};
        file.change = [](ChangingFile& f) { f.bytes.resize(std::size_t{20} << 20); };
        const PartsRead read = ReadInParts(file, partBytes);
        EXPECT_TRUE(read.lines ==
                    Cp932::Instance().DecodeLines(std::string_view(large).substr(0, 20 << 20)));
    }
}

TEST(Cp932, ServesManyThreadsFromTheFirstUseOn) {
    const std::string bytes = "\x95\x5C\x94\x5C\x83\x5C abc \xB1\xB2 \x80\xFD";
    const std::string text = "表能ソ abc ｱｲ \uF780\uF7FD";
    constexpr int kThreads = 8;
    std::vector<int> good(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < 200; ++k)
                    good[static_cast<std::size_t>(t)] +=
                        Decoded(bytes) == text && Encoded(text) == bytes ? 1 : 0;
            });
        }
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[static_cast<std::size_t>(t)], 200) << t;
}

}  // namespace
}  // namespace bermwise::platform
