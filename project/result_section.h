// project/result_section.h - reading and writing the [result] section of a project file (the
// results of the last calculation: element boundaries, result quantities, one block per step).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text_files.h"
#include "project/project.h"
#include "project/value_conversion.h"
#include "text/key_value.h"

namespace bermwise::project {

/// Room of the divlay list: 1000 boundary pairs, one more than the 999 elements a calculation
/// may have, so the results of every calculation read back.
inline constexpr std::size_t kDivisionListRoom = 2000;
/// Room of the item list: 250 name/code pairs.
inline constexpr std::size_t kItemListRoom = 500;

/// Applies the lines of section [result], one at a time, to the results of a project being read.
/// Keys and headings are passed in lower case; heading tells a line without "=". A line that cannot
/// be applied (a step key before the first [step], a number that does not convert) leaves
/// everything as it was.
///
/// The value lists of the steps (nearly all of a project's bytes) are converted by ConvertValues
/// once the part of the file they stand in has been read, on several threads when there are
/// many: each is read again from the physical lines it stood on, converted with the element and
/// item counts in force where it stood, and fills its step as it would have there.
class ResultSectionReader {
public:
    explicit ResultSectionReader(ResultSection& results) : results_(results) {}
    /// line was read from physical lines [first, last) of the part being read.
    void Apply(std::string_view key, bool heading, const text::KeyValueLine& line,
               std::size_t first, std::size_t last);
    /// Whether a line of this key (lower case, with "=") is a step's value list.
    [[nodiscard]] static bool IsValueListKey(std::string_view key) noexcept;
    /// A step's value list on physical lines [first, last) of the part being read, met before
    /// the lines are joined.
    void NoteValues(std::size_t first, std::size_t last);
    /// Converts the value lists met so far, which stand in part, into their steps; called before
    /// the part is let go. A list that does not convert leaves its step as it was.
    void ConvertValues(const text::LineReader& part);

private:
    /// Where a step's value list stood, and the counts in force there.
    struct ValueList {
        int step = 0;
        int rows = 0;
        int columns = 0;
        std::size_t first = 0, last = 0;  // its physical lines
    };

    void ReadDivisions(const std::string& value);
    void ReadItems(const std::string& value);

    ResultSection& results_;
    ListItems items_;
    std::vector<ValueList> valueLists_;
};

/// Writes the [RESULT] section of results to sink, nothing when it has no element
/// (Divisions.Count <= 0). line is the caller's buffer for one physical line. Entries a table
/// lacks are left out; a step's rows are written only as long as every row above them is
/// complete, since the reader fills rows in order and would shift later values into the wrong
/// elements.
void WriteResultSection(platform::TextSink& sink, const ResultSection& results, std::string& line);
/// WriteResultSection with the steps formed by threads more threads (0: on the caller's thread
/// alone) and written in order; the text is the same for any number. The overload above picks
/// text::OrderedBlockThreads() for large sections and none for small ones.
void WriteResultSection(platform::TextSink& sink, const ResultSection& results, std::string& line,
                        unsigned threads);

}  // namespace bermwise::project
