// engine/io/result_file.cpp - the result CSV file and the recording of output steps into
// the project's result section.
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/fault_flags.h"
#include "engine/io/engine_io.h"
#include "text/number_text.h"

namespace bermwise::engine {
namespace {

constexpr int kResultItems = 8;
constexpr int kCsvValues = 11;

// S(i), the settlement of the top of element i: the compression of i and everything below it.
using SettlementColumn = std::array<double, kElementLimit + 1>;

void SettlementOfTops(const EngineState& st, SettlementColumn& S) {
    double sum = 0;
    for (int i = st.ElemCount; i >= 1; --i) {
        sum += st.ElemSettle(i);
        S[static_cast<std::size_t>(i)] = sum;
    }
}

// The pore-water pressure in excess of the hydrostatic one below the water level, 0 above it.
double ExcessPorePressure(const EngineState& st, int i, const project::ProjectData& project) {
    const double waterLevel = project.Layers.WaterLevel;
    if (static_cast<float>(st.ElemMidZ(i)) <= project.Layers.WaterLevel)
        return st.ElemPore(i) - (st.ElemMidZ(i) - waterLevel) * project.Property.WaterUnitWeight;
    return 0;
}

// The values of element i in column order of the CSV; the result section takes columns 1 to 7
// and 11.
void ElementValues(const EngineState& st, int i, const SettlementColumn& S,
                   const project::ProjectData& project, std::array<double, kCsvValues>& v) {
    const double thick = st.ElemThick(i) == 0 ? 1.0 : st.ElemThick(i);
    v[0] = -S[static_cast<std::size_t>(i)];
    v[1] = -st.ElemSettle(i);
    v[2] = -st.ElemSettle(i) / thick;
    v[3] = st.ElemPore(i) / project.Property.WaterUnitWeight;
    v[4] = ExcessPorePressure(st, i, project);
    v[5] = st.ElemStress(i);
    v[6] = st.ElemYield(i);
    v[7] = st.ElemMv(i);
    v[8] = st.ElemPerm(i);
    v[9] = st.ElemVoid(i);
    v[10] = 0.3 * (st.ElemYield(i) - st.ElemInitYield(i));
}

// Values that are not finite, or a flag raised while forming them, end the block as a fault of
// the driver's phase: one flag test per line, before its text is made. The scientific form
// works in integer arithmetic once it has the finite value and raises no flag of its own, so
// nothing needs clearing after it.
template <std::size_t N>
void RequireSound(const std::array<double, N>& values) {
    if (FaultFlagsRaised()) throw EngineFault("result value out of range");
    bool finite = true;
    for (const double x : values) finite = finite && std::isfinite(x);
    if (!finite) throw EngineFault("result value is not finite");
}

void AppendInt(std::string& out, long value) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

// A print statement's number: a blank or "-", the digits, a blank.
void AppendPrintedInt(std::string& out, long value) {
    out.push_back(value < 0 ? '-' : ' ');
    AppendInt(out, value < 0 ? -value : value);
    out.push_back(' ');
}

void ShapeStep(project::ResultStep& step, int elemCount) {
    step.Values.Shape(elemCount, kResultItems);
}

void SetResultItems(project::ItemTable& items) {
    static constexpr const char* kNames[kResultItems] = {
        "沈下量", "収縮量", "ひずみ", "ヘッド", "間隙水圧", "有効応力", "圧密降伏応力", "△Cu"};
    items.Count = kResultItems;
    items.Name = project::Table<std::string>(kResultItems);
    items.Code = project::Table<std::int16_t>(kResultItems);
    for (int c = 1; c <= kResultItems; ++c) {
        items.Name(c) = kNames[c - 1];
        items.Code(c) = c == 1 ? 0 : 1;
    }
}

void SetResultMesh(const EngineState& st, project::DivisionTable& divisions) {
    divisions.Count = st.ElemCount;
    divisions.Depth = project::Table<float>(st.ElemCount + 1);
    divisions.ModelNo = project::Table<std::int32_t>(st.ElemCount + 1);
    for (int i = 1; i <= st.ElemCount + 1; ++i) {
        divisions.Depth(i) = static_cast<float>(st.NodeZ(i));
        divisions.ModelNo(i) = st.ElemModel(i);
    }
}

// The first output of a calculation: keeps the first step's storage, moves the others aside
// and makes up the rest of the pass's outputs.
void PrepareSteps(EngineState& st, project::ResultSection& results, int firstStep) {
    int outputs = 0;
    for (int s = firstStep; s <= st.StepCount; ++s) {
        if (st.StepOutput(s) != 0) ++outputs;
    }
    std::vector<project::ResultStep>& spare = st.SpareResultSteps;
    spare.clear();
    spare.reserve(static_cast<std::size_t>(outputs));
    for (int k = results.Steps.Count(); k >= 2 && static_cast<int>(spare.size()) < outputs - 1; --k)
        spare.push_back(std::move(results.Steps(k)));
    while (static_cast<int>(spare.size()) < outputs - 1) spare.emplace_back();
    for (project::ResultStep& step : spare) ShapeStep(step, st.ElemCount);
    results.Steps.Resize(1);
    results.Steps.Reserve(outputs);
}

}  // namespace

bool ResultFile::Open(const std::string& path) {
    sink_ = platform::Text().CreateReplacement(path);
    line_.clear();
    return sink_ != nullptr;
}

void ResultFile::WriteLine() {
    if (sink_ != nullptr) sink_->WriteLine(line_);
    line_.clear();
}

bool ResultFile::Close() {
    if (sink_ == nullptr) return true;
    const bool committed = sink_->Commit();
    sink_.reset();
    return committed;
}

void WriteResultHeader(const EngineState& st, ResultFile& file, std::int16_t pass,
                       const project::ProjectData& project) {
    if (pass != 1) return;
    std::string& line = file.Line();
    line = "KVCSV10#";
    file.WriteLine();
    line = "要素数,";
    AppendInt(line, st.ElemCount);
    file.WriteLine();
    line = "土層深度,土層名称,物性番号,モデル番号";
    file.WriteLine();
    for (int i = 1; i <= st.ElemCount; ++i) {
        RequireSound(std::array<double, 1>{st.NodeZ(i)});
        text::AppendFormatScientific(line, st.NodeZ(i));
        line += ',';
        const int layer = st.ElemPropLayer(i);
        if (layer >= 1) {
            line += '"';
            line += project.Layers.Models(layer).Label;
            line += "\",";
        } else {
            line += "Dummy,";
        }
        AppendInt(line, layer);
        line += ',';
        AppendPrintedInt(line, st.ElemModel(i));
        file.WriteLine();
    }
    RequireSound(std::array<double, 1>{project.Layers.BottomElevation});
    text::AppendFormatScientific(line, project.Layers.BottomElevation);
    line += ",Dummy";
    file.WriteLine();
}

void WriteStepResult(const EngineState& st, std::int16_t step, ResultFile& file, double startLevel,
                     const project::ProjectData& project) {
    if (st.StepOutput(step) == 0) return;
    SettlementColumn S{};
    SettlementOfTops(st, S);
    const double top = st.ElemCount >= 1 ? S[1] : 0.0;

    const std::array<double, 4> heading = {st.StepTime(step), -top, st.SurfaceLevel,
                                           st.SurfaceLevel + top - startLevel};
    RequireSound(heading);
    std::string& line = file.Line();
    line = "TIME,";
    text::AppendFormatScientific(line, heading[0]);
    line += ",全沈下量,";
    text::AppendFormatScientific(line, heading[1]);
    line += ",標高,";
    text::AppendFormatScientific(line, heading[2]);
    line += ",層厚,";
    text::AppendFormatScientific(line, heading[3]);
    file.WriteLine();
    line =
        "沈下量,収縮量,ひずみ,ヘッド,間隙水圧,有効応力,圧密降伏応力,体積圧縮係数,透水係数,"
        "間隙比,△Cu";
    file.WriteLine();

    std::array<double, kCsvValues> values{};
    // An element's line is formed in place and copied into the line buffer once.
    std::array<char, kCsvValues*(text::kScientificRoom + 1)> row{};
    for (int i = 1; i <= st.ElemCount; ++i) {
        ElementValues(st, i, S, project, values);
        RequireSound(values);
        char* out = row.data();
        for (const double x : values) {
            out = text::WriteFormatScientific(out, x);
            *out++ = ',';
        }
        line.assign(row.data(), out);
        file.WriteLine();
    }
}

void RecordStepResult(EngineState& st, std::int16_t step, std::int16_t& outputCount,
                      double startLevel, project::ProjectData& project) {
    if (st.StepOutput(step) == 0) return;
    SettlementColumn S{};
    SettlementOfTops(st, S);
    const double top = st.ElemCount >= 1 ? S[1] : 0.0;

    project::ResultSection& results = project.Results;
    ++outputCount;
    if (outputCount == 1) {
        PrepareSteps(st, results, step);
    } else {
        results.Steps.Resize(outputCount - 1);
        std::vector<project::ResultStep>& spare = st.SpareResultSteps;
        if (spare.empty()) {
            results.Steps.Append(project::ResultStep{});
        } else {
            results.Steps.Append(std::move(spare.back()));
            spare.pop_back();
        }
    }
    results.StepCount = outputCount;
    project::ResultStep& entry = results.Steps(outputCount);
    ShapeStep(entry, st.ElemCount);
    entry.Time = static_cast<float>(st.StepTime(step));
    entry.Displacement = static_cast<float>(-top);
    entry.Bank = static_cast<float>(st.SurfaceLevel);
    entry.BankHeight = static_cast<float>(st.SurfaceLevel + top - startLevel);

    if (outputCount == 1) {
        SetResultMesh(st, results.Divisions);
        SetResultItems(results.Items);
    }
    std::array<double, kCsvValues> values{};
    for (int i = 1; i <= st.ElemCount; ++i) {
        ElementValues(st, i, S, project, values);
        const project::ResultRows::Row row = entry.Values(i);
        row(1) = static_cast<float>(values[0]);
        row(2) = static_cast<float>(values[1]);
        row(3) = static_cast<float>(values[2]);
        row(4) = static_cast<float>(values[3]);
        row(5) = static_cast<float>(values[4]);
        row(6) = static_cast<float>(values[5]);
        row(7) = static_cast<float>(values[6]);
        row(8) = static_cast<float>(values[10]);
    }
}

}  // namespace bermwise::engine
