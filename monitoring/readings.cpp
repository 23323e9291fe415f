// monitoring/readings.cpp - the readings file: encoding, headings, rows, time order.
#include "monitoring/readings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>

#include "platform/text_files.h"
#include "text/number_text.h"
#include "text/text_bytes.h"
#include "text/utf8.h"

namespace bermwise::monitoring {
namespace {

// A readings file of a few decades of weekly readings of a hundred plates is well below this.
constexpr std::size_t kLargestFile = std::size_t{64} << 20;

// Returns a view into text, so the caller's characters must outlive the result. Text of blanks
// alone comes back empty.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // The full-width blank a Japanese keyboard types.
    constexpr std::string_view kWideBlank = "\xE3\x80\x80";
    while (text.starts_with(kWideBlank)) text.remove_prefix(kWideBlank.size());
    while (text.ends_with(kWideBlank)) text.remove_suffix(kWideBlank.size());
    return text;
}

// Fields separated by sep; a field that starts with '"' runs to its closing quote, with ""
// standing for one quote, as spreadsheets write them.
std::vector<std::string> SplitFields(std::string_view line, char sep) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool atStart = true;
    // The separator is looked at only outside quotes, so "1,5" in quotes stays one field. The
    // input is a single line already, so a quote left open ends with the line.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote must be tested before the closing one: "a""b" gives a"b, and the
            // extra ++i steps over the second quote of the pair.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == sep) {
            // The trimmed view points into field, so it has to be copied into fields before field
            // is cleared.
            fields.emplace_back(Trim(field));
            field.clear();
            atStart = true;
            continue;
        } else if (c == '"' && Trim(field).empty() && atStart) {
            quoted = true;
            field.clear();
        } else {
            field.push_back(c);
        }
        atStart = false;
    }
    // The last field has no separator after it and is added here. An empty line therefore gives
    // one empty field, and "a," gives two.
    fields.emplace_back(Trim(field));
    return fields;
}

enum class Column { Day, Date, Settlement, Plate };

std::optional<Column> ColumnNamed(std::string_view heading) {
    // Lower-casing touches ASCII letters only, so the Japanese headings compare unchanged. nullopt
    // tells ParseReadings to ignore the column.
    const std::string name = text::AsciiLower(Trim(heading));
    if (name == "day" || name == "経過日数") return Column::Day;
    if (name == "date" || name == "日付") return Column::Date;
    if (name == "settlement" || name == "沈下量") return Column::Settlement;
    if (name == "plate" || name == "測点") return Column::Plate;
    return std::nullopt;
}

// "<what>: <file> <n>行目 「<value>」", the form every message of this file takes.
std::string At(std::string_view what, const std::string& file, int line, std::string_view value) {
    std::string message(what);
    message += ": " + file + " " + std::to_string(line) + "行目";
    message += " 「" + std::string(value) + "」";
    return message;
}

std::string Shortest(double value) {
    // to_chars without a precision writes the shortest text that reads back as the same double, at
    // most 24 characters, and ends it with no null; result.ptr marks the end.
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), result.ptr};
}

// Reads up to most digits from at and moves at past them. Without a digit it returns -1, which
// fails the range checks on month and day. The callers ask for at most 4 digits, so value cannot
// overflow.
int Digits(std::string_view text, std::size_t& at, std::size_t most) {
    int value = 0;
    std::size_t count = 0;
    while (at < text.size() && count < most && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    return count == 0 ? -1 : value;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, as it indexes the table; ParseCalendarDate checks that before it
    // calls this.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long DayNumber(const CalendarDate& d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year. That keeps the month formula below free of leap years.
    const long y = d.year - (d.month <= 2 ? 1 : 0);
    // Eras are blocks of 400 years, 146097 days each. Integer division rounds towards zero, so y -
    // 399 makes it round down for negative y: January of year 0 has y = -1 and falls in era -1.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long mp = (d.month + 9) % 12;
    // mp counts months from March = 0, and (153 * mp + 2) / 5 is the number of days before that
    // month: 0 for March, 31 for April, 61 for May.
    const long doy = (153 * mp + 2) / 5 + d.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the zero to 1970-01-01. For that date y = 1969, era = 4, yoe = 369, mp = 10,
    // doy = 306 and doe = 135080; 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<CalendarDate> ParseCalendarDate(std::string_view textIn) {
    const std::string_view text = Trim(textIn);
    std::size_t at = 0;
    CalendarDate d;
    // The shortest accepted form, such as 2023-1-2, has 8 characters.
    if (text.size() < 8) return std::nullopt;
    const std::size_t yearStart = at;
    d.year = Digits(text, at, 4);
    if (at - yearStart != 4 || at >= text.size()) return std::nullopt;
    const char sep = text[at];
    if (sep != '-' && sep != '/') return std::nullopt;
    ++at;
    d.month = Digits(text, at, 2);
    // The second separator must equal the first, so 2023-01/02 is refused.
    if (d.month < 1 || d.month > 12 || at >= text.size() || text[at] != sep) return std::nullopt;
    ++at;
    d.day = Digits(text, at, 2);
    // The day has to end the text, so a time of day after it is refused. The month is known to be
    // valid here, which DaysInMonth needs.
    if (at != text.size() || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) return std::nullopt;
    return d;
}

long DaysBetween(const CalendarDate& a, const CalendarDate& b) {
    return DayNumber(b) - DayNumber(a);
}

ReadingsFile ParseReadings(std::string_view bytes, const std::string& fileName,
                           const ReadingsOptions& options,
                           const std::function<std::string(std::string_view)>& decodeAnsi) {
    ReadingsFile file;
    const std::string content = text::DecodeUtf8OrAnsi(bytes, decodeAnsi);
    // The lines are views into content, which must stay alive and unchanged until the rows are
    // read.
    const std::vector<std::string_view> lines = text::SplitLines(content);

    std::size_t header = 0;
    while (header < lines.size() && Trim(lines[header]).empty()) ++header;
    if (header == lines.size()) {
        file.error = "沈下量の読みがありません。: " + fileName;
        return file;
    }
    // The heading line alone settles the separator; every row is then split by the same one.
    const char sep = lines[header].find('\t') != std::string_view::npos ? '\t' : ',';
    const std::vector<std::string> headings = SplitFields(lines[header], sep);
    std::map<Column, std::size_t> columns;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        const std::optional<Column> column = ColumnNamed(headings[c]);
        if (!column) continue;
        // Both languages lead to the same Column, so a file with day and 経過日数 is refused as well
        // as one with day twice.
        if (columns.count(*column) != 0) {
            file.error =
                At("同じ列が2つあります。", fileName, static_cast<int>(header) + 1, headings[c]);
            return file;
        }
        columns[*column] = c;
    }
    const int headerLine = static_cast<int>(header) + 1;
    // The day column wins when a file has both: the dates are then not read and no start date is
    // needed.
    const bool byDate = columns.count(Column::Date) != 0 && columns.count(Column::Day) == 0;
    if (columns.count(Column::Day) == 0 && !byDate) {
        file.error = At("経過日数(day)または日付(date)の列がありません。", fileName, headerLine,
                        lines[header]);
        return file;
    }
    if (columns.count(Column::Settlement) == 0) {
        file.error =
            At("沈下量(settlement)の列がありません。", fileName, headerLine, lines[header]);
        return file;
    }
    // Checked before any row is read, because the row loop dereferences options.startDate without
    // a test.
    if (byDate && !options.startDate) {
        file.error = At("日付の列には --start-date で0日目の日付を指定して下さい。", fileName,
                        headerLine, headings[columns[Column::Date]]);
        return file;
    }
    const std::size_t timeColumn = byDate ? columns[Column::Date] : columns[Column::Day];
    const std::size_t settlementColumn = columns[Column::Settlement];
    const bool hasPlate = columns.count(Column::Plate) != 0;

    std::vector<PlateReadings> plates;
    for (std::size_t l = header + 1; l < lines.size(); ++l) {
        // Counted over all lines, blank ones included, so the number matches what an editor shows.
        const int lineNo = static_cast<int>(l) + 1;
        const std::vector<std::string> fields = SplitFields(lines[l], sep);
        // A row of separators alone, such as ",,", also counts as blank.
        if (std::all_of(fields.begin(), fields.end(),
                        [](const std::string& f) { return f.empty(); }))
            continue;
        const auto field = [&](std::size_t c) -> std::string {
            // A row may be shorter than the headings; the fields it lacks read as empty text.
            return c < fields.size() ? fields[c] : std::string();
        };
        const std::string plate = hasPlate ? field(columns[Column::Plate]) : std::string();
        // Other plates are skipped before their values are parsed, so a bad number in their rows
        // does not stop the reading of the plate asked for. Names must match exactly, case
        // included.
        if (!options.plate.empty() && plate != options.plate) continue;

        Reading reading;
        reading.line = lineNo;
        const std::string timeText = field(timeColumn);
        if (byDate) {
            const std::optional<CalendarDate> date = ParseCalendarDate(timeText);
            if (!date) {
                file.error = At("日付が不正です。", fileName, lineNo, timeText);
                return file;
            }
            reading.day = static_cast<double>(DaysBetween(*options.startDate, *date));
        } else {
            const std::optional<double> day = text::StrictNumber(timeText);
            // Infinity and NaN are refused too. A NaN day would break the ordering that the sort
            // below relies on.
            if (!day || !std::isfinite(*day)) {
                file.error = At("経過日数の値が不正です。", fileName, lineNo, timeText);
                return file;
            }
            reading.day = *day;
        }
        if (reading.day < 0) {
            file.error = At("0日目より前の読みです。", fileName, lineNo, timeText);
            return file;
        }
        const std::string settlementText = field(settlementColumn);
        const std::optional<double> settlement = text::StrictNumber(settlementText);
        if (!settlement || !std::isfinite(*settlement)) {
            file.error = At("沈下量の値が不正です。", fileName, lineNo, settlementText);
            return file;
        }
        reading.settlement = *settlement;

        // A search through a vector, not a map by name, keeps the plates in the order they first
        // appear.
        auto found = std::find_if(plates.begin(), plates.end(),
                                  [&](const PlateReadings& p) { return p.plate == plate; });
        if (found == plates.end()) {
            plates.push_back({plate, {}});
            // push_back may move the elements, so found has to be set again.
            found = plates.end() - 1;
        }
        found->readings.push_back(reading);
    }

    // Without a plate column each row's plate is "", which never equals a name asked for, so this
    // case gets its own message. It must come before the general test for no readings.
    if (!options.plate.empty() && plates.empty()) {
        file.error = hasPlate ? "測点がありません。: " + fileName + " 「" + options.plate + "」"
                              : "測点(plate)の列がありません。: " + fileName + " " +
                                    std::to_string(headerLine) + "行目";
        return file;
    }
    if (plates.empty()) {
        file.error = "沈下量の読みがありません。: " + fileName;
        return file;
    }
    for (PlateReadings& p : plates) {
        // Stable, so readings of the same day keep their file order and the message below names
        // the later row first.
        std::stable_sort(p.readings.begin(), p.readings.end(),
                         [](const Reading& a, const Reading& b) { return a.day < b.day; });
        std::vector<Reading> distinct;
        for (const Reading& r : p.readings) {
            if (!distinct.empty() && distinct.back().day == r.day) {
                if (distinct.back().settlement == r.settlement) continue;
                file.error = At("同じ時刻に異なる沈下量があります。", fileName, r.line,
                                Shortest(r.settlement)) +
                             " (" + std::to_string(distinct.back().line) + "行目 「" +
                             Shortest(distinct.back().settlement) + "」)";
                return file;
            }
            distinct.push_back(r);
        }
        p.readings = std::move(distinct);
    }
    // Set only after every plate has passed, so each error return above leaves file.plates empty.
    file.plates = std::move(plates);
    return file;
}

ReadingsFile ReadReadingsFile(const std::string& path, const ReadingsOptions& options) {
    platform::TextFiles& files = platform::Text();
    const std::optional<std::string> bytes = files.ReadPrefix(path, kLargestFile);
    if (!bytes) {
        ReadingsFile file;
        file.error = "ﾌｧｲﾙが見つかりません。: " + path;
        return file;
    }
    // The path doubles as the file name in the messages. The decoder holds files by reference and
    // is used only during this call.
    return ParseReadings(*bytes, path, options,
                         [&files](std::string_view raw) { return files.DecodeAnsi(raw); });
}

}  // namespace bermwise::monitoring
