// project/result_section.cpp - the [result] section: element boundaries, result quantities and
// one block of surface values and element values per output step.
#include "project/result_section.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/parallel.h"
#include "project/line_format.h"
#include "text/key_value.h"
#include "text/number_text.h"
#include "text/ordered_blocks.h"
#include "text/utf8.h"

namespace bermwise::project {
namespace {

ResultStep* NewestStep(ResultSection& results) {
    if (results.StepCount <= 0 || results.StepCount > results.Steps.Count()) return nullptr;
    return &results.Steps(results.StepCount);
}

void AddStep(ResultSection& results) {
    results.StepCount += 1;
    results.Steps.Resize(results.StepCount);
    ResultStep step;
    step.Values = ResultRows(results.Divisions.Count);
    results.Steps(results.StepCount) = std::move(step);
}

void ReadStepReal(ResultSection& results, float ResultStep::*field, const std::string& value) {
    ResultStep* step = NewestStep(results);
    if (step == nullptr) return;
    if (const auto number = RealValue(value)) step->*field = *number;
}

}  // namespace

bool ResultSectionReader::IsValueListKey(std::string_view key) noexcept {
    // The writer calls its value list "values", but the host takes any other key for it.
    return key != "[step]" && key != "divlay" && key != "item" && key != "time" && key != "disp" &&
           key != "bk" && key != "bkh";
}

void ResultSectionReader::Apply(std::string_view key, bool heading, const text::KeyValueLine& line,
                                std::size_t first, std::size_t last) {
    if (key == "[step]") {
        AddStep(results_);
    } else if (heading) {
        // Any other heading is not ours and must not be taken for a value list.
    } else if (key == "divlay") {
        ReadDivisions(line.Value);
    } else if (key == "item") {
        ReadItems(line.Value);
    } else if (key == "time") {
        ReadStepReal(results_, &ResultStep::Time, line.Value);
    } else if (key == "disp") {
        ReadStepReal(results_, &ResultStep::Displacement, line.Value);
    } else if (key == "bk") {
        ReadStepReal(results_, &ResultStep::Bank, line.Value);
    } else if (key == "bkh") {
        ReadStepReal(results_, &ResultStep::BankHeight, line.Value);
    } else if (IsValueListKey(key)) {
        NoteValues(first, last);
    }
}

void ResultSectionReader::ReadDivisions(const std::string& value) {
    const auto items = items_.Split(value, kDivisionListRoom);
    const std::size_t pairs = items.size() / 2;
    Table<float> depth(static_cast<int>(pairs));
    Table<std::int32_t> model(static_cast<int>(pairs));
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto z = RealValue(items[2 * i]);
        const auto number = LongValue(items[2 * i + 1]);
        if (!z || !number) return;
        depth(static_cast<int>(i) + 1) = *z;
        model(static_cast<int>(i) + 1) = *number;
    }
    DivisionTable& divisions = results_.Divisions;
    divisions.Depth = std::move(depth);
    divisions.ModelNo = std::move(model);
    // m boundaries enclose m - 1 elements.
    divisions.Count = std::max(static_cast<std::int32_t>(pairs) - 1, 0);
}

void ResultSectionReader::ReadItems(const std::string& value) {
    const auto items = items_.Split(value, kItemListRoom);
    const std::size_t pairs = items.size() / 2;
    Table<std::string> names(static_cast<int>(pairs));
    Table<std::int16_t> codes(static_cast<int>(pairs));
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto code = ShortValue(items[2 * i + 1]);
        if (!code) return;
        names(static_cast<int>(i) + 1) = std::string(items[2 * i]);
        codes(static_cast<int>(i) + 1) = *code;
    }
    ItemTable& table = results_.Items;
    table.Name = std::move(names);
    table.Code = std::move(codes);
    table.Count = static_cast<std::int32_t>(pairs);
}

void ResultSectionReader::NoteValues(std::size_t first, std::size_t last) {
    if (NewestStep(results_) == nullptr) return;
    ValueList& list = valueLists_.emplace_back();
    list.step = results_.StepCount;
    list.rows = std::max(results_.Divisions.Count, 0);
    list.columns = std::max(results_.Items.Count, 0);
    list.first = first;
    list.last = last;
}

namespace {

/// Room for converting one value list, kept from list to list.
struct ConversionRoom {
    text::KeyValueLine line;
    ListItems items;
    std::vector<float> numbers;
};

}  // namespace

void ResultSectionReader::ConvertValues(const text::LineReader& part) {
    const std::vector<ValueList> lists = std::move(valueLists_);
    valueLists_.clear();
    // Fills the list's step with its values: the rows the numbers fill completely, the rest
    // empty. The physical lines are read again as they were the first time, from a state of
    // their own.
    auto convert = [&](const ValueList& list, ConversionRoom& room) {
        text::LineReader lines = part.Part(list.first, list.last);
        if (!text::ReadKeyValue(lines, room.line, "#")) return;
        const std::size_t size =
            static_cast<std::size_t>(list.rows) * static_cast<std::size_t>(list.columns);
        if (!RealItems(room.items.Split(room.line.Value, size), room.numbers)) return;
        const int filled =
            list.columns > 0
                ? std::min(static_cast<int>(room.numbers.size()) / list.columns, list.rows)
                : 0;
        results_.Steps(list.step).Values.Assign(list.rows, list.columns, filled,
                                                room.numbers.data());
    };
    // A step with more than one list takes them in file order, each replacing the one before
    // when it converts: those are converted here, one after the other (the writers never write
    // them). Every other list fills a step of its own, at the same time as the others.
    std::vector<int> listsOfStep(static_cast<std::size_t>(results_.Steps.Count()) + 1, 0);
    for (const ValueList& list : lists) ++listsOfStep[static_cast<std::size_t>(list.step)];
    std::vector<const ValueList*> alone;
    ConversionRoom room;
    for (const ValueList& list : lists) {
        if (listsOfStep[static_cast<std::size_t>(list.step)] > 1) {
            convert(list, room);
        } else {
            alone.push_back(&list);
        }
    }
    const unsigned threads = platform::WorkerThreads(alone.size());
    try {
        std::vector<ConversionRoom> rooms(threads);
        // Distinct steps: no two threads touch the same one, and the table does not change size.
        platform::ForEachInParallel(alone.size(), threads, [&](std::size_t i, unsigned thread) {
            convert(*alone[i], rooms[thread]);
        });
    } catch (const std::bad_alloc&) {
        // Out of memory with every thread at work: the lists are converted again on this thread
        // alone (a conversion replaces its step's values whole), with the room the helpers took
        // given back. Out of memory even so, the failure goes to the caller.
        platform::WorkOnOneThreadFromNowOn();
        for (const ValueList* list : alone) convert(*list, room);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

void WriteDivisions(platform::TextSink& sink, const DivisionTable& divisions, std::string& line) {
    sink.WriteLine("    divlay={                  \\");
    // Count elements have Count + 1 boundaries; a boundary the tables lack is left out.
    const int stored = std::min(divisions.Depth.Count(), divisions.ModelNo.Count());
    const int boundaries =
        static_cast<int>(std::min<std::int64_t>(std::int64_t{divisions.Count} + 1, stored));
    for (int i = 1; i <= boundaries; ++i) {
        line.assign(10, ' ');
        AppendRealRight(line, divisions.Depth(i), 10);
        line += ", ";
        AppendIntegerRight(line, divisions.ModelNo(i), 5);
        line += i <= divisions.Count ? ",  \\" : "   \\";
        sink.WriteLine(line);
    }
    sink.WriteLine("           }");
}

// A name goes into the list bare, as the host writes it, unless the list would not give it back
// so: the reader trims each item and takes off one pair of enclosing quotes, and a "#" may start
// a comment. Such a name is enclosed in quotes of its own.
bool NeedsQuotes(const std::string& name) {
    if (name.empty()) return false;
    if (name.front() == ' ' || name.back() == ' ') return true;
    if (name.front() == '"' && name.back() == '"') return true;
    return name.find('#') != std::string::npos;
}

void WriteItems(platform::TextSink& sink, const ItemTable& items, std::string& line,
                std::string& scratch) {
    const int count = std::min({items.Count, items.Name.Count(), items.Code.Count()});
    std::vector<std::string> written(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<std::int32_t> widths(written.size());
    std::int32_t width = 0;  // in code-page bytes, so the commas stand in one column
    for (int i = 1; i <= count; ++i) {
        const std::string& name = items.Name(i);
        std::string& form = written[static_cast<std::size_t>(i - 1)];
        form = NeedsQuotes(name) ? '"' + name + '"' : name;
        widths[static_cast<std::size_t>(i - 1)] = text::AnsiByteLength(form);
        width = std::max(width, widths[static_cast<std::size_t>(i - 1)]);
    }
    line.assign("    item={");
    line.append(static_cast<std::size_t>(width) + 7, ' ');
    line += " \\";
    sink.WriteLine(line);
    for (int i = 1; i <= count; ++i) {
        line.assign(9, ' ');
        line += written[static_cast<std::size_t>(i - 1)];
        line.append(static_cast<std::size_t>(width - widths[static_cast<std::size_t>(i - 1)]), ' ');
        line += ", ";
        AppendIntegerRight(line, items.Code(i), 5);
        line += i < count ? ", \\" : "  \\";
        WriteProtectingHashes(sink, line, scratch);
    }
    sink.WriteLine("         }");
    sink.WriteLine("");
}

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutLineEnd(char* out) { return Put(out, "\r\n"); }

char* PutStepReal(char* out, std::string_view prefix, float value) {
    out = text::WriteFileReal(Put(out, prefix), value);
    return PutLineEnd(out);
}

constexpr std::size_t kColumn = 10;
// A values row at most: each number right-aligned in its column or longer, a comma after it,
// the continuation, CR LF, and the room WriteRealRight may write beyond the last number.
std::size_t RowRoom(int columns) {
    return static_cast<std::size_t>(columns) * (std::max(kColumn, text::kFileRealRoom) + 1) +
           2 * text::kFileRealRoom + 5;
}
// The lines of a step besides its rows, with the numbers of its four step lines.
constexpr std::size_t kStepLinesRoom = 256;

// The text of one step, CR LF after each line, formed at the start of text, which keeps its size
// from step to step so that nothing is cleared first; returns its length.
std::size_t FormStep(const ResultStep& step, int rows, int columns, std::string& text) {
    const std::size_t room =
        kStepLinesRoom + static_cast<std::size_t>(std::max(rows, 0)) * RowRoom(columns);
    if (text.size() < room) text.resize(room);
    char* const start = text.data();
    char* out = Put(start, "    [STEP]\r\n");
    out = PutStepReal(out, "    time=", step.Time);
    out = PutStepReal(out, "    disp=", step.Displacement);
    out = PutStepReal(out, "    bk=", step.Bank);
    out = PutStepReal(out, "    bkh=", step.BankHeight);
    out = Put(out, "    values={   \\\r\n");
    bool complete = true;  // every row so far held a value for every item
    for (int r = 1; r <= rows; ++r) {
        if (complete && r <= step.Values.Count() && step.Values(r).Count() >= columns) {
            const float* row = step.Values(r).data();
            for (int c = 0; c < columns; ++c) {
                out = WriteRealRight(out, row[c], kColumn);
                *out++ = ',';
            }
            if (r == rows && columns > 0) *(out - 1) = ' ';
        } else {
            complete = false;
        }
        out = PutLineEnd(Put(out, "  \\"));
    }
    out = Put(out, "           }\r\n\r\n");
    return static_cast<std::size_t>(out - start);
}

// Below this many numbers the steps are formed on the caller's thread: starting threads would
// cost more than they save.
constexpr std::int64_t kParallelValues = 200000;

}  // namespace

void WriteResultSection(platform::TextSink& sink, const ResultSection& results, std::string& line) {
    const std::int64_t values = std::int64_t{std::max(results.Divisions.Count, 0)} *
                                std::max(results.Items.Count, 0) *
                                std::max(std::min(results.StepCount, results.Steps.Count()), 0);
    WriteResultSection(sink, results, line,
                       values >= kParallelValues ? text::OrderedBlockThreads() : 0U);
}

void WriteResultSection(platform::TextSink& sink, const ResultSection& results, std::string& line,
                        unsigned threads) {
    if (results.Divisions.Count <= 0) return;
    std::string scratch;
    sink.WriteLine("[RESULT]");
    WriteDivisions(sink, results.Divisions, line);
    WriteItems(sink, results.Items, line, scratch);
    const int steps = std::min(results.StepCount, results.Steps.Count());
    const int rows = results.Divisions.Count;
    const int columns = std::max(results.Items.Count, 0);
    // Each step's text depends on that step alone: several threads form them, the sink takes
    // them in order.
    text::OrderedBlocks<int> blocks(
        threads,
        [&](const int s, std::string& text) {
            return FormStep(results.Steps(s), rows, columns, text);
        },
        [&](std::string_view text) { sink.WriteLines(text); });
    for (int s = 1; s <= steps; ++s) {
        blocks.Next() = s;
        blocks.Submit();
    }
    blocks.Finish();
}

}  // namespace bermwise::project
