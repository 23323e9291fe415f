// tests/monitoring/readings_test.cpp - the readings file: its encodings, separators and
// headings, the time order, and a table of bad files with the message each one gets.
#include "monitoring/readings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "text/text_bytes.h"

namespace bermwise::monitoring {
namespace {

// Stands in for the code page decoder and hands the bytes back as they are, which suits the UTF-8
// texts of most tests here.
std::string Unchanged(std::string_view bytes) { return std::string(bytes); }

// The name site.csv is fixed because the expected error messages quote it.
ReadingsFile Parse(std::string_view text, ReadingsOptions options = {}) {
    return ParseReadings(text, "site.csv", options, Unchanged);
}

struct Expected {
    double day;
    double settlement;
    int line;
};

// The size check returns from this helper before the loop can index past the shorter list, but the
// calling test goes on. Values are compared exactly: the parser must give the same double as the
// compiler does for the same decimal.
void ExpectReadings(const PlateReadings& plate, const std::vector<Expected>& expected) {
    ASSERT_EQ(plate.readings.size(), expected.size()) << plate.plate;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plate.readings[i].day, expected[i].day) << i;
        EXPECT_EQ(plate.readings[i].settlement, expected[i].settlement) << i;
        EXPECT_EQ(plate.readings[i].line, expected[i].line) << i;
    }
}

TEST(Readings, GoodFilesOfEveryFormGiveTheSameSortedReadings) {
    const std::vector<Expected> sorted = {{0, 0, 4}, {7, 0.012, 2}, {14, 0.02, 3}};
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"English, commas", "day,settlement\n7,0.012\n14,0.02\n0,0\n"},
        {"Japanese, tabs, CR LF", "経過日数\t沈下量\r\n7\t0.012\r\n14\t0.02\r\n0\t0\r\n"},
        {"byte order mark, blanks, case",
         "\xEF\xBB\xBF Day , SETTLEMENT \n7, 0.012\n14,0.02\n0,0\n"},
        {"quoted fields, other columns",
         "note,\"day\",settlement\n\"a, b\",\"7\",0.012\nx,14,2e-2\n,0,0\n"},
        {"a blank row and a row of empty fields at the end",
         "day,settlement\n7,0.012\n14,0.02\n0,0\n\n,\n"},
        {"the same reading twice counts once", "day,settlement\n7,0.012\n14,0.02\n0,0\n7,0.012\n"},
        {"lone CR line ends", "day,settlement\r7,0.012\r14,0.02\r0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadingsFile file = Parse(c.text);
        // Stops at a refused file, whose list of plates is empty, before plates[0] is touched.
        ASSERT_TRUE(file.Ok()) << file.error;
        ASSERT_EQ(file.plates.size(), 1u);
        EXPECT_EQ(file.plates[0].plate, "");
        ExpectReadings(file.plates[0], sorted);
    }
}

TEST(Readings, DatesCountFromTheStartDateAcrossMonthsAndLeapDays) {
    ReadingsOptions options;
    options.startDate = CalendarDate{2024, 2, 20};
    // The start date is day 0. From 20 February to 1 March 2024 there are 9 days to the 29th and
    // one more, so 10. The rows also mix dashes with slashes, and a month and day of one digit
    // with two.
    const ReadingsFile file =
        Parse("日付,沈下量\n2024-02-20,0\n2024/3/1,0.01\n2025-02-20,0.3\n", options);
    ASSERT_TRUE(file.Ok()) << file.error;
    // 2024 is a leap year: February has 29 days, the year 366.
    ExpectReadings(file.plates[0], {{0, 0, 2}, {10, 0.01, 3}, {366, 0.3, 4}});
    // One day to 1 January, 31 for January and 29 for February make 61, since 2000 is a leap year.
    EXPECT_EQ(DaysBetween({1999, 12, 31}, {2000, 3, 1}), 61);
    EXPECT_FALSE(ParseCalendarDate("2023-02-29"));
    EXPECT_FALSE(ParseCalendarDate("2024-02-30"));
    // A date must fill the whole text, so a trailing separator is refused, and the next check
    // refuses two different separators in one date.
    EXPECT_FALSE(ParseCalendarDate("2024-1-5/"));
    EXPECT_FALSE(ParseCalendarDate("2024-01/05"));
    // A century year is a leap year only when 400 divides it, as it does 2000.
    EXPECT_TRUE(ParseCalendarDate("2000-02-29"));
}

TEST(Readings, PlatesComeInTheOrderTheyFirstAppearOrOneIsChosen) {
    // P2 stands first in the file, so it precedes P1 in the result. The rows of the two plates
    // alternate and P2's are out of time order, so grouping and sorting within a plate are both
    // exercised.
    const std::string text = "測点,経過日数,沈下量\nP2,10,0.2\nP1,10,0.1\nP2,0,0\nP1,20,0.15\n";
    const ReadingsFile all = Parse(text);
    ASSERT_TRUE(all.Ok()) << all.error;
    ASSERT_EQ(all.plates.size(), 2u);
    EXPECT_EQ(all.plates[0].plate, "P2");
    ExpectReadings(all.plates[0], {{0, 0, 4}, {10, 0.2, 2}});
    EXPECT_EQ(all.plates[1].plate, "P1");
    ExpectReadings(all.plates[1], {{10, 0.1, 3}, {20, 0.15, 5}});

    ReadingsOptions one;
    one.plate = "P1";
    const ReadingsFile chosen = Parse(text, one);
    ASSERT_TRUE(chosen.Ok()) << chosen.error;
    ASSERT_EQ(chosen.plates.size(), 1u);
    EXPECT_EQ(chosen.plates[0].plate, "P1");
    // Two plates read at one time are no conflict.
    EXPECT_EQ(chosen.plates[0].readings.size(), 2u);
}

TEST(Readings, CodePage932IsDecodedWhenTheBytesAreNotUtf8) {
    // "経過日数,沈下量,測点" and "測点A" as a Japanese spreadsheet saves them.
    const std::string header =
        "\x8C\x6F\x89\xDF\x93\xFA\x90\x94,\x92\xBE\x89\xBA\x97\xCA,\x91\xAA\x93\x5F";
    // The literal is split before each A because a hex escape takes every hex digit that follows:
    // \x5F joined to A would be read as \x5FA, which does not fit a char.
    const std::string bytes = header +
                              "\r\n0,0,\x91\xAA\x93\x5F"
                              "A\r\n5,0.01,\x91\xAA\x93\x5F"
                              "A\r\n";
    // Keeps the test meaningful: on valid UTF-8 the decoder passed below would not be needed, and
    // the result would say nothing about it.
    EXPECT_FALSE(text::IsValidUtf8(bytes));
    test::NativeTextFiles native;
    const ReadingsFile file = ParseReadings(
        bytes, "site.csv", {}, [&](std::string_view raw) { return native.DecodeAnsi(raw); });
    ASSERT_TRUE(file.Ok()) << file.error;
    ASSERT_EQ(file.plates.size(), 1u);
    EXPECT_EQ(file.plates[0].plate, "測点A");
    ExpectReadings(file.plates[0], {{0, 0, 2}, {5, 0.01, 3}});
}

TEST(Readings, EachBadFileIsRefusedWithItsFileLineAndValue) {
    struct Case {
        const char* name;
        std::string text;
        std::string plate;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"text for a number", "day,settlement\n0,0\n7,abc\n", "",
         "沈下量の値が不正です。: site.csv 3行目 「abc」"},
        {"a missing value", "day,settlement\n0,0\n7\n", "",
         "沈下量の値が不正です。: site.csv 3行目 「」"},
        {"text for a day", "day,settlement\n0,0\n7日,0.01\n", "",
         "経過日数の値が不正です。: site.csv 3行目 「7日」"},
        {"a comma for the decimal point", "day\tsettlement\n0\t0\n7\t0,01\n", "",
         "沈下量の値が不正です。: site.csv 3行目 「0,01」"},
        {"a time before day 0", "day,settlement\n-3,0\n7,0.01\n", "",
         "0日目より前の読みです。: site.csv 2行目 「-3」"},
        {"two values at one time", "day,settlement\n0,0\n7,0.01\n9,0.02\n7,0.011\n", "",
         "同じ時刻に異なる沈下量があります。: site.csv 5行目 「0.011」 (3行目 「0.01」)"},
        {"an unknown plate", "plate,day,settlement\nP1,0,0\n", "P9",
         "測点がありません。: site.csv 「P9」"},
        {"a plate asked of a file without plates", "day,settlement\n0,0\n", "P1",
         "測点(plate)の列がありません。: site.csv 1行目"},
        {"no time column", "time,settlement\n0,0\n", "",
         "経過日数(day)または日付(date)の列がありません。: site.csv 1行目 「time,settlement」"},
        {"no settlement column", "\n\nday,disp\n0,0\n", "",
         "沈下量(settlement)の列がありません。: site.csv 3行目 「day,disp」"},
        {"a column twice", "day,settlement,沈下量\n0,0,0\n", "",
         "同じ列が2つあります。: site.csv 1行目 「沈下量」"},
        {"dates without a start date", "date,settlement\n2024-01-01,0\n", "",
         "日付の列には --start-date で0日目の日付を指定して下さい。: site.csv 1行目 「date」"},
        {"headings only", "day,settlement\n", "", "沈下量の読みがありません。: site.csv"},
        {"an empty file", "", "", "沈下量の読みがありません。: site.csv"},
        {"an infinite number", "day,settlement\n0,1e999\n", "",
         "沈下量の値が不正です。: site.csv 2行目 「1e999」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingsOptions options;
        options.plate = c.plate;
        const ReadingsFile file = Parse(c.text, options);
        EXPECT_EQ(file.error, c.message);
        // A refused file gives no plates at all, even where good rows precede the bad one, so a
        // caller cannot pick up half a file.
        EXPECT_TRUE(file.plates.empty());
    }
    ReadingsOptions dated;
    dated.startDate = CalendarDate{2024, 1, 1};
    // One day before the start would be day -1, but the message quotes the date as the file has
    // it.
    EXPECT_EQ(Parse("date,settlement\n2023-12-31,0\n", dated).error,
              "0日目より前の読みです。: site.csv 2行目 「2023-12-31」");
    EXPECT_EQ(Parse("date,settlement\n2024-13-01,0\n", dated).error,
              "日付が不正です。: site.csv 2行目 「2024-13-01」");
}

TEST(Readings, AFileIsReadThroughThePlatformAndAMissingOneIsNamed) {
    // The fake is passed to no call below, so it has to be set up before the first read and stay
    // alive until the last.
    test::FakePlatform os;
    os.text.Put("/w/plates.csv", "day,settlement\n0,0\n10,0.05\n");
    const ReadingsFile file = ReadReadingsFile("/w/plates.csv", {});
    ASSERT_TRUE(file.Ok()) << file.error;
    ExpectReadings(file.plates[0], {{0, 0, 2}, {10, 0.05, 3}});
    // With no file there is no line or value to report, so the message ends with the path as it
    // was asked for.
    EXPECT_EQ(ReadReadingsFile("/w/none.csv", {}).error, "ﾌｧｲﾙが見つかりません。: /w/none.csv");
}

}  // namespace
}  // namespace bermwise::monitoring
