// project/reader.cpp - reading a project file: the tag, the sections, their blocks and
// keys. A line that cannot be applied is skipped and reading goes on; the only message is the
// file-format message.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"
#include "platform/text_files.h"
#include "project/kinds.h"
#include "project/project.h"
#include "project/result_section.h"
#include "project/value_conversion.h"
#include "text/key_value.h"
#include "text/utf8.h"

namespace bermwise::project {
namespace {

constexpr std::string_view kProjectTag = "KVP12";
constexpr char kFormatMessage[] = "ﾌｧｲﾙの形式が不正です。";

/// Room of a pair list (pmv, pe, pv): 1000 pairs. A longer list keeps its first 1000 pairs.
constexpr std::size_t kPairListRoom = 2000;

// ---------------------------------------------------------------------------------------------
// Key tables: each key names the field it fills and how its value text is converted. A value
// that does not convert leaves the field as it was.

template <class Record>
struct KeyRule {
    std::string_view key;
    void (*apply)(Record& record, const std::string& value);
};

template <class Record, auto Field, auto Convert>
void Assign(Record& record, const std::string& value) {
    if (auto converted = Convert(value)) record.*Field = std::move(*converted);
}

template <class Record>
bool ApplyKey(std::span<const KeyRule<Record>> rules, std::string_view key, Record& record,
              const std::string& value) {
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [key](const KeyRule<Record>& r) { return r.key == key; });
    if (rule == rules.end()) return false;
    rule->apply(record, value);
    return true;
}

using P = PropertySection;
constexpr KeyRule<P> kPropertyKeys[] = {
    {"desc", Assign<P, &P::Description, TextValue>},
    {"gw", Assign<P, &P::WaterUnitWeight, RealValue>},
    {"enflt", Assign<P, &P::FloatEnabled, FlagValue>},
    {"itflt", Assign<P, &P::FloatIterations, LongValue>},
    {"erflt", Assign<P, &P::FloatTolerance, RealValue>},
    {"stflt", Assign<P, &P::FloatFactor, RealValue>},
    {"inisc", Assign<P, &P::InitialStressSolve, FlagValue>},
    {"mthsc", Assign<P, &P::SolverMethod, LongValue>},
    {"strsf", Assign<P, &P::StressFile, TextValue>},
    {"enstr", Assign<P, &P::UseStressFile, FlagValue>},
};

using L = LayerSection;
constexpr KeyRule<L> kLayerKeys[] = {
    {"wz", Assign<L, &L::WaterLevel, RealValue>},
    {"lower", Assign<L, &L::BottomElevation, RealValue>},
    {"top", Assign<L, &L::TopDrainage, LongValue>},
    {"bottom", Assign<L, &L::BottomDrainage, LongValue>},
};

// The table is replaced whole; braces around the list are optional, an odd last item is dropped.
void ReadPairList(ModelRecord& model, const std::string& value, ListItems& items,
                  std::vector<float>& numbers) {
    if (!RealItems(items.Split(value, kPairListRoom), numbers)) return;
    const int pairs = static_cast<int>(numbers.size() / 2);
    PairTable table;
    table.Count = pairs;
    table.P = Table<float>(pairs);
    table.Value = Table<float>(pairs);
    for (int i = 1; i <= pairs; ++i) {
        table.P(i) = numbers[static_cast<std::size_t>(2 * i - 2)];
        table.Value(i) = numbers[static_cast<std::size_t>(2 * i - 1)];
    }
    model.PTable = std::move(table);
}

bool IsPairListKey(std::string_view key) { return key == "pmv" || key == "pe" || key == "pv"; }

using M = ModelRecord;
constexpr KeyRule<M> kModelKeys[] = {
    {"label", Assign<M, &M::Label, TextValue>},
    {"upper", Assign<M, &M::TopElevation, RealValue>},
    {"div", Assign<M, &M::Divisions, LongValue>},
    {"ech", Assign<M, &M::Ech, FlagValue>},
    {"gt", Assign<M, &M::UnitWeight, RealValue>},
    {"mdl", Assign<M, &M::ModelType, LongValue>},
    {"mv", Assign<M, &M::Mv, RealValue>},
    {"hd", Assign<M, &M::Hd, RealValue>},
    {"cv", Assign<M, &M::Cv, RealValue>},
    {"cvc", Assign<M, &M::Cvc, RealValue>},
    {"cvs", Assign<M, &M::Cvs, RealValue>},
    {"cri", Assign<M, &M::CrMode, ShortValue>},
    {"cr", Assign<M, &M::Cr, RealValue>},
    {"mvi", Assign<M, &M::MviMode, ShortValue>},
    {"cc", Assign<M, &M::Cc, RealValue>},
    {"cs", Assign<M, &M::Cs, RealValue>},
    {"e0", Assign<M, &M::E0, RealValue>},
    {"f", Assign<M, &M::E0, RealValue>},
    {"pci", Assign<M, &M::PcMode, ShortValue>},
    {"pc", Assign<M, &M::Pc, RealValue>},
    {"sai", Assign<M, &M::SecondaryMode, ShortValue>},
    {"alp", Assign<M, &M::Alpha, RealValue>},
    {"v0", Assign<M, &M::V0, RealValue>},
    {"limocr", Assign<M, &M::LimitOcr, RealValue>},
    {"csepsi", Assign<M, &M::Csepsi, ShortValue>},
    {"flowtype", Assign<M, &M::FlowType, LongValue>},
    {"k0", Assign<M, &M::K0, DoubleValue>},
    {"ramdak", Assign<M, &M::LambdaK, DoubleValue>},
    {"subm", Assign<M, &M::Subm, DoubleValue>},
    {"calctype", Assign<M, &M::CalcType, LongValue>},
    {"drn", Assign<M, &M::Drains, FlagValue>},
    {"rad", Assign<M, &M::DrainRadius, RealValue>},
    {"ptc", Assign<M, &M::DrainPitch, RealValue>},
    {"pos", Assign<M, &M::DrainPattern, LongValue>},
};

using S = StageRecord;
constexpr KeyRule<S> kStageKeys[] = {
    {"label", Assign<S, &S::Label, TextValue>},
    {"days", Assign<S, &S::Days, RealValue>},
    {"divd", Assign<S, &S::TimeDivisions, LongValue>},
    {"result", Assign<S, &S::ResultFlag, LongValue>},
};

// A signed h is an elevation, an unsigned one a thickness; both change together or not at all.
void ReadHeight(LoadRecord& load, const std::string& value) {
    const auto height = RealValue(value);
    if (!height) return;
    load.Height = *height;
    load.ByElevation =
        !value.empty() && (value.front() == '-' || value.front() == '+') ? kTrue : kFalse;
}

using D = LoadRecord;
constexpr KeyRule<D> kLoadKeys[] = {
    {"gt", Assign<D, &D::UnitWeight, RealValue>},
    {"layer", Assign<D, &D::Layer, LongValue>},
    {"h", ReadHeight},
};

// ---------------------------------------------------------------------------------------------
// Sections and blocks

enum class Section { None, Property, Layer, Process, Result, Options };

std::optional<Section> SectionOf(std::string_view key) {
    if (key == "[property]") return Section::Property;
    if (key == "[layer]") return Section::Layer;
    if (key == "[process]") return Section::Process;
    if (key == "[result]") return Section::Result;
    if (key == "[options]") return Section::Options;
    return std::nullopt;
}

// A block heading raises the count first, then the table follows it, keeping what it held: the
// reset's default stage is therefore the first stage read and keeps its ResultFlag 1.
template <class Record>
Record& AddEntry(std::int32_t& count, Table<Record>& table) {
    count += 1;
    table.Resize(count);
    return table(count);
}

template <class Record>
Record* Newest(std::int32_t count, Table<Record>& table) {
    if (count <= 0 || count > table.Count()) return nullptr;
    return &table(count);
}

class ProjectFileReader {
public:
    explicit ProjectFileReader(ProjectData& project)
        : project_(project), results_(project.Results) {}

    /// line was read from physical lines [first, last) of the part being read.
    void Apply(const text::KeyValueLine& line, std::size_t first, std::size_t last) {
        const std::string key = text::AsciiLower(line.Key);
        if (const auto section = SectionOf(key)) {
            section_ = *section;
            return;
        }
        // A line without "=" is a heading: it can open a block, never fill a field.
        const bool heading = line.Line.find('=') == std::string::npos;
        switch (section_) {
            case Section::Property:
                if (!heading) {
                    ApplyKey<PropertySection>(kPropertyKeys, key, project_.Property, line.Value);
                }
                break;
            case Section::Layer:
                ApplyLayerLine(key, heading, line.Value);
                break;
            case Section::Process:
                ApplyProcessLine(key, heading, line.Value);
                break;
            case Section::Result:
                results_.Apply(key, heading, line, first, last);
                break;
            case Section::Options:
            case Section::None:
                break;
        }
    }

    /// Whether the next logical line of file, on the lines of span, is a step's value list:
    /// then it is taken without joining it, and file passes over it.
    bool TakeUnjoined(text::LineReader& file, const text::LogicalLineSpan& span) {
        if (section_ != Section::Result) return false;
        if (!span.any || span.key.empty()) return false;
        const std::string key = text::AsciiLower(span.key);
        if (SectionOf(key) || !ResultSectionReader::IsValueListKey(key)) return false;
        results_.NoteValues(span.first, span.last);
        file.Skip(span.last);
        return true;
    }

    /// Ends the reading of a part: what was kept for later is converted now.
    void FinishPart(const text::LineReader& part) { results_.ConvertValues(part); }

private:
    void ApplyLayerLine(const std::string& key, bool heading, const std::string& value) {
        LayerSection& layers = project_.Layers;
        if (key == "[model]") {
            AddEntry(layers.ModelCount, layers.Models);
            return;
        }
        if (heading) return;
        // wz, lower, top and bottom belong to the profile wherever they stand in the section.
        if (ApplyKey<LayerSection>(kLayerKeys, key, layers, value)) return;
        ModelRecord* model = Newest(layers.ModelCount, layers.Models);
        if (model == nullptr) return;  // model keys need a [model] block
        if (IsPairListKey(key)) {
            ReadPairList(*model, value, items_, numbers_);
        } else {
            ApplyKey<ModelRecord>(kModelKeys, key, *model, value);
        }
    }

    void ApplyProcessLine(const std::string& key, bool heading, const std::string& value) {
        ProcessSection& process = project_.Process;
        if (key == "[stage]") {
            AddEntry(process.StageCount, process.Stages);
            return;
        }
        StageRecord* stage = Newest(process.StageCount, process.Stages);
        if (stage == nullptr) return;  // loads and stage keys need a stage
        if (const auto kind = LoadKindOfHeading(key)) {
            AddEntry(stage->LoadCount, stage->Loads).Kind = *kind;
            return;
        }
        if (heading) return;
        if (ApplyKey<StageRecord>(kStageKeys, key, *stage, value)) return;
        if (LoadRecord* load = Newest(stage->LoadCount, stage->Loads)) {
            ApplyKey<LoadRecord>(kLoadKeys, key, *load, value);
        }
    }

    static std::optional<std::int32_t> LoadKindOfHeading(std::string_view key) {
        if (key == "[bank]") return NumberOf(LoadKind::Fill);
        if (key == "[bkes]") return NumberOf(LoadKind::Removal);
        if (key == "[head]") return NumberOf(LoadKind::WaterHead);
        return std::nullopt;
    }

    ProjectData& project_;
    ResultSectionReader results_;
    ListItems items_;
    std::vector<float> numbers_;
    Section section_ = Section::None;
};

// Every table holds exactly as many entries as its count says; only a file without any
// [stage] leaves the reset's default stage behind its count of 0.
void TrimToCounts(ProjectData& project) {
    project.Process.Stages.Resize(project.Process.StageCount);
}

}  // namespace

bool HasProjectTag(const std::string& path) {
    const auto head = platform::Text().ReadPrefix(path, kProjectTag.size());
    if (!head || head->size() < kProjectTag.size()) return false;
    return platform::Text().DecodeAnsi(*head) == kProjectTag;
}

namespace {

// The message of a file that is no project, with what its first bytes are in place of the tag
// on a line below it (bytes other than printable ASCII as "?"); the message alone when nothing
// of the file can be read, or when it begins with the tag but cannot be read to its end.
std::string FormatMessageWithPlace(const std::string& path) {
    std::string text = kFormatMessage;
    const auto head = platform::Text().ReadPrefix(path, kProjectTag.size());
    if (!head || HasProjectTag(path)) return text;
    text += "\n先頭 = \"";
    for (const char c : *head) text += c >= 0x20 && c <= 0x7E ? c : '?';
    text += "\" (";
    text += kProjectTag;
    text += " で始まる必要があります)";
    return text;
}

}  // namespace

bool ReadProject(const std::string& path, ProjectData& project, bool showMessage) {
    return ReadProject(path, project, showMessage, platform::kTextPartBytes);
}

bool ReadProject(const std::string& path, ProjectData& project, bool showMessage,
                 std::size_t partBytes) {
    ResetProject(project);
    auto refuse = [&] {
        if (showMessage) {
            platform::Ui().ShowMessage(kProgramTitle, FormatMessageWithPlace(path),
                                       platform::MessageIcon::Error);
        }
        return false;
    };
    // The file can still vanish between the tag check and the reading; that is the same
    // unreadable file to the user.
    std::unique_ptr<platform::TextParts> parts;
    if (HasProjectTag(path)) parts = platform::Text().ReadTextParts(path, partBytes);
    if (!parts) return refuse();

    project.Layers.ModelCount = 0;
    project.Process.StageCount = 0;
    project.Results.Divisions.Count = 0;
    project.Results.Items.Count = 0;
    project.Results.StepCount = 0;

    // The file is read a part at a time and each part's value lists are converted before the
    // next part is read: of a project with many steps only the numbers stay, never the whole
    // text. A logical line that may go on beyond its part (it reaches the part's end) is taken
    // up again at the start of the next one.
    ProjectFileReader reader(project);
    text::KeyValueLine line;
    std::vector<std::string> unfinished;
    while (!parts->AtEnd()) {
        std::optional<platform::TextLines> lines = parts->Next();
        if (!lines) {
            // Unreadable half-way: refused as a file unreadable from the start is.
            ResetProject(project);
            return refuse();
        }
        lines->PutInFront(unfinished);
        unfinished.clear();
        const bool last = parts->AtEnd();
        text::LineReader file(std::move(*lines), "#");
        for (;;) {
            const text::LogicalLineSpan span = text::NextLogicalLine(file, "#");
            if (!last && span.last >= file.LineCount()) {
                text::LineReader rest = file.Part(span.first, file.LineCount());
                while (!rest.AtEnd()) unfinished.emplace_back(rest.Next());
                break;
            }
            // The value lists of the steps are most of the file: they are joined and converted
            // at the end of the part, on several threads.
            if (reader.TakeUnjoined(file, span)) continue;
            const std::size_t first = file.Position();
            if (!text::ReadKeyValue(file, line, "#")) break;
            reader.Apply(line, first, file.Position());
        }
        reader.FinishPart(file);
    }
    TrimToCounts(project);
    return true;
}

}  // namespace bermwise::project
