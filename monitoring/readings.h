// monitoring/readings.h - settlement-plate readings: the file a site engineer keeps of the
// plates under an embankment (one row per reading, columns found by their headings in English
// or Japanese), read into time-ordered series on the project's own time axis.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bermwise::monitoring {

/// One reading of one plate.
struct Reading {
    double day = 0;         ///< elapsed days on the project's time axis (day 0: its start)
    double settlement = 0;  ///< [m], positive downwards
    int line = 0;           ///< line of the file it came from (from 1), for messages
};

/// The readings of one plate, in time order, each time once.
struct PlateReadings {
    std::string plate;  ///< the plate's name; "" in a file without a plate column
    std::vector<Reading> readings;
};

/// A calendar date, for files that give dates instead of elapsed days.
struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

/// "YYYY-MM-DD" or "YYYY/MM/DD" (one or two digits for month and day); nullopt for anything
/// else and for days that do not exist (2023-02-29).
std::optional<CalendarDate> ParseCalendarDate(std::string_view text);

/// Days from a to b (negative when b is earlier).
long DaysBetween(const CalendarDate& a, const CalendarDate& b);

struct ReadingsOptions {
    /// The calendar date of day 0; needed when the file gives dates.
    std::optional<CalendarDate> startDate;
    /// Only this plate; "" for every plate in the file.
    std::string plate;
};

/// The file's plates in the order they first appear, or an error (a Japanese message naming
/// the file, the line and the value) with no plates.
struct ReadingsFile {
    std::vector<PlateReadings> plates;
    std::string error;
    [[nodiscard]] bool Ok() const noexcept { return error.empty(); }
};

/// Reads the text of a readings file. bytes is the file as stored: UTF-8 (a byte order mark is
/// skipped) when it is valid UTF-8, else code page 932, which decodeAnsi turns into UTF-8.
/// Lines end at CR LF, LF or CR. The first line that is not blank holds the headings, separated
/// by tabs when it has one, else by commas; a field may be quoted with '"'. Headings (blanks
/// around them and ASCII case do not count): day / 経過日数 or date / 日付, settlement /
/// 沈下量, and optionally plate / 測点; other columns are ignored. Blank rows are skipped.
/// Errors: a missing column, a text where a number or date must be, a date without a start
/// date, a time before day 0, two readings of a plate at one time with different values
/// (the same value twice counts once), a plate asked for that the file does not have, a file
/// without readings.
ReadingsFile ParseReadings(std::string_view bytes, const std::string& fileName,
                           const ReadingsOptions& options,
                           const std::function<std::string(std::string_view)>& decodeAnsi);

/// ParseReadings of the file at path through the platform's text files (their decoder of code
/// page 932); "ﾌｧｲﾙが見つかりません。" when it cannot be read.
ReadingsFile ReadReadingsFile(const std::string& path, const ReadingsOptions& options);

}  // namespace bermwise::monitoring
