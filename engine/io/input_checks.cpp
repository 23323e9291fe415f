// engine/io/input_checks.cpp - the messages of the error codes and the input checks run before
// every calculation: each refused value is a fault with its place, and the first fault is the
// code a calculation stops with.
#include <cmath>
#include <string>

#include "engine/core/drains.h"
#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "engine/models/registry.h"

namespace bermwise::engine {
namespace {

// The element limit's message names the size of the element tables.
static_assert(kElementLimit == 1000);

// Beyond this spacing ratio the drain cell's factor stays at its value for this ratio.
constexpr double kLargestDrainRatio = 50;

// Builds a fault whose place is a section and a key, for values that belong to no single layer or
// stage. The views are copied into the fault's own strings, so a caller may pass temporary text
// for them. Code 0 marks a warning, as FindInputWarnings uses it for the target.
InputFault SectionFault(std::int16_t code, std::string_view section, std::string_view key,
                        std::string value, std::string_view rule) {
    InputFault fault;
    fault.Code = code;
    fault.Section = std::string(section);
    fault.Key = std::string(key);
    fault.Value = std::move(value);
    fault.Rule = std::string(rule);
    return fault;
}

// Gives a view and not a copy, so the layer record must outlive every use of the result.
std::string_view LabelOf(const project::ModelRecord& layer) { return layer.Label; }

// Appends one fault for each neighbouring pair out of order, then tests the last top against the
// bottom even when pairs have failed. With tops 5, 3, 3 and a bottom of 4, layer 3 gets a pair
// fault and then a bottom fault, and StoppingFault picks the second.
void FindElevationFaults(const project::ProjectData& project, InputFaults& faults) {
    const project::LayerSection& layers = project.Layers;
    // Without layers there is no last layer to read further down, so the function must leave here.
    if (layers.ModelCount <= 0) {
        faults.push_back(SectionFault(Code(ErrorCode::NoLayers), "[layer]", "層の数",
                                      CountText(layers.ModelCount), "1 層以上必要です"));
        return;
    }
    for (int i = 1; i <= layers.ModelCount - 1; ++i) {
        const project::ModelRecord& upper = layers.Models(i);
        const project::ModelRecord& lower = layers.Models(i + 1);
        // Written as a negated "greater than", so that equal tops are refused and a NaN, which
        // compares false, is refused too.
        if (!(upper.TopElevation > lower.TopElevation)) {
            // The fault is placed at the lower layer of the pair, and the upper one is named in
            // the rule's text.
            LayerChecks(faults, i + 1, LabelOf(lower))
                .Add(Code(ErrorCode::LayerElevation), "upper",
                     ValueText(Widened(lower.TopElevation)),
                     "上の" + LayerPlace(i, LabelOf(upper)) + " の upper = " +
                         ValueText(Widened(upper.TopElevation)) + " より低い値が必要です");
        }
    }
    const project::ModelRecord& last = layers.Models(layers.ModelCount);
    if (!(last.TopElevation > layers.BottomElevation)) {
        LayerChecks(faults, layers.ModelCount, LabelOf(last))
            .Add(Code(ErrorCode::BottomElevation), "upper", ValueText(Widened(last.TopElevation)),
                 "下面標高 lower = " + ValueText(Widened(layers.BottomElevation)) +
                     " より高い値が必要です");
    }
}

// The checks of one layer, in their order.
void CheckLayer(const project::ModelRecord& layer, float waterUnitWeight, bool selfWeight,
                LayerChecks& checks, DerivedParameters& derived) {
    // A unit weight equal to the water's passes.
    if (!selfWeight && layer.UnitWeight < waterUnitWeight) {
        checks.Add(
            Code(ErrorCode::UnitWeight), "gt", ValueText(Widened(layer.UnitWeight)),
            "水の単位体積重量 gw = " + ValueText(Widened(waterUnitWeight)) + " 以上の値が必要です");
    }
    // Pitch and width are checked only for a layer that has drains switched on, so leftover values
    // in other layers cannot stop a calculation.
    if (layer.Drains != 0) {
        checks.Value(Widened(layer.DrainPitch), "D", false, "ptc");
        checks.Value(Widened(layer.DrainRadius), "DW", false, "rad");
    }
    // Only the type of the object passed in matters: it selects the static CheckLayer of the model
    // that belongs to ModelType.
    WithModel(layer.ModelType,
              [&](auto model) { decltype(model)::CheckLayer(layer, checks, derived); });
}

// Every fault in the order of the checks; derivedCvs, when given, receives the Cvs derived by
// the layers a calculation reaches before its first fault.
InputFaults FindFaults(const project::ProjectData& project, const SelfWeightDefs& defs,
                       std::vector<DerivedCvs>* derivedCvs) {
    InputFaults faults;
    const float gw = project.Property.WaterUnitWeight;
    if (!(gw > 0)) {
        faults.push_back(SectionFault(Code(ErrorCode::WaterUnitWeight), "[property]", "gw",
                                      ValueText(Widened(gw)), kPositiveRule));
    }
    // The order of the calls is part of the result, because StoppingFault goes by the first entry.
    // A water fault comes ahead of the elevations and so is the one that stops, even if the bottom
    // is at fault as well.
    FindElevationFaults(project, faults);
    const bool selfWeight = defs.CalcSelfWeight != 0;
    for (int i = 1; i <= project.Layers.ModelCount; ++i) {
        const project::ModelRecord& layer = project.Layers.Models(i);
        // Must be read before this layer's checks add their own faults. If layer 2 derives a Cvs
        // and then fails, its value is still kept, while layer 3 counts as not reached and its
        // value is dropped.
        const bool reached = faults.empty();
        DerivedParameters derived;
        LayerChecks checks(faults, i, LabelOf(layer));
        CheckLayer(layer, gw, selfWeight, checks, derived);
        // What the check derived stands even when a later check of the layer fails.
        if (reached && derived.HasCvs && derivedCvs != nullptr)
            derivedCvs->push_back({i, derived.Cvs});
    }
    // A stage of negative length would run time backwards: every later step would consolidate
    // over a negative interval. A stage of no length is a load applied at once, and stays.
    for (int j = 1; j <= project.Process.StageCount; ++j) {
        const project::StageRecord& stage = project.Process.Stages(j);
        if (stage.Days < 0) {
            InputFault fault;
            fault.Code = Code(ErrorCode::StageDays);
            fault.Stage = j;
            fault.Name = stage.Label;
            fault.Key = "days";
            fault.Value = ValueText(Widened(stage.Days));
            fault.Rule = kNotNegativeRule;
            faults.push_back(std::move(fault));
        }
    }
    // Starts at the second row, since each is compared with the one before; none or one gives no
    // fault. Times 0, 10, 10, 5 give faults for rows 3 and 4, because equal times are refused too.
    for (int j = 2; j <= defs.DepositCount; ++j) {
        const double before = defs.Deposits(j - 1).DueTime;
        const double time = defs.Deposits(j).DueTime;
        if (!(before < time)) {
            faults.push_back(
                SectionFault(Code(ErrorCode::DepositionOrder), kDefinitionsFileName,
                             "LOADDATA " + std::to_string(j) + " 行目の時刻", ValueText(time),
                             "前の行の " + ValueText(before) + " より大きい値が必要です"));
        }
    }
    return faults;
}

// Leaves early unless both sizes are positive, so the comparison and the spacing ratio below work
// on usable numbers only.
void FindDrainWarnings(const project::ModelRecord& layer, LayerChecks& warnings) {
    if (layer.Drains == 0 || !(layer.DrainPitch > 0) || !(layer.DrainRadius > 0)) return;
    const double pitch = Widened(layer.DrainPitch);
    // The field is used as a full diameter: it is compared with the pitch without doubling.
    const double diameter = Widened(layer.DrainRadius);
    if (diameter >= pitch) {
        warnings.Warn("rad", ValueText(diameter),
                      "ドレーン径が間隔 ptc = " + ValueText(pitch) + " 以上です");
    }
    const double n = DrainSpacingRatio(layer);
    // The unrounded ratio is tested, and exactly 50 gives no warning. Only the text is rounded, so
    // 51.2345 is shown as 51.23.
    if (n > kLargestDrainRatio) {
        // A ratio the calculation formed: its digits beyond the hundredths say nothing.
        warnings.Warn("間隔比 n", ValueText(std::round(n * 100) / 100),
                      "50 を超える比は n = 50 の値のまま計算されます");
    }
}

// Sums all lengths first to find the last day, then walks the stages again with their starting
// days. Lengths 30, 0, 60, 0 give a last day of 90: stage 2 starts on day 30 and is reported as a
// load applied at once, stage 4 starts on day 90 and is reported as too late to settle.
void FindStageWarnings(const project::ProcessSection& process, InputFaults& warnings) {
    double last = 0;
    for (int j = 1; j <= process.StageCount; ++j) last += Widened(process.Stages(j).Days);
    double start = 0;
    for (int j = 1; j <= process.StageCount; ++j) {
        const project::StageRecord& stage = process.Stages(j);
        InputFault warning;
        warning.Stage = j;
        warning.Name = stage.Label;
        // Both sums add the same values in the same order, so a stage after the last positive
        // length meets start == last exactly, without a tolerance. A single stage of no length
        // would also meet it at 0 >= 0; the count sends it to the other warning.
        if (stage.Days == 0 && start >= last && process.StageCount > 1) {
            warning.Key = "開始日";
            warning.Value = ValueText(start);
            warning.Rule = "計算最終日 " + ValueText(last) +
                           " 日以降のステージです。その荷重による沈下は計算されません";
            warnings.push_back(std::move(warning));
        } else if (stage.Days == 0) {
            warning.Key = "days";
            warning.Value = ValueText(Widened(stage.Days));
            warning.Rule = "長さのないステージです。荷重は一度に載ります";
            warnings.push_back(std::move(warning));
        }
        // Added after the tests, so that start is the day this stage begins and not the day it
        // ends.
        start += Widened(stage.Days);
    }
}

}  // namespace

std::string ErrorMessage(int code) { return std::string(MessageOf(code)); }

std::string ErrorMessage(const EngineState& st) {
    // Both conditions are needed: a cut file does not hide the message of some other error code.
    if (st.EngineError == Code(ErrorCode::ResultFile) && st.ResultFileCut)
        return kResultFileCutMessage;
    return ErrorMessage(st.EngineError);
}

std::int16_t CheckLayerElevations(const project::ProjectData& project) {
    InputFaults faults;
    FindElevationFaults(project, faults);
    const InputFault* stopping = StoppingFault(faults);
    return stopping == nullptr ? std::int16_t{0} : stopping->Code;
}

// Passes no list for the derived Cvs, so listing the faults leaves no trace in the engine state.
InputFaults FindInputFaults(const project::ProjectData& project, const SelfWeightDefs& defs) {
    return FindFaults(project, defs, nullptr);
}

// The result points into the list passed in, so it is valid only while that list lives and is not
// changed.
const InputFault* StoppingFault(const InputFaults& faults) {
    if (faults.empty()) return nullptr;
    // Every pair of layers is compared before the bottom, whose fault then stands for theirs.
    if (faults.front().Code == Code(ErrorCode::LayerElevation)) {
        // Searched only when a pair fault comes first; any other first fault stands as it is.
        for (const InputFault& fault : faults) {
            if (fault.Code == Code(ErrorCode::BottomElevation)) return &fault;
        }
    }
    return &faults.front();
}

// One stage with a division of 0 or more is enough: divisions -1 and 0 give no fault, -1 and -2
// do.
std::optional<InputFault> FindStepFault(const project::ProjectData& project) {
    const project::ProcessSection& process = project.Process;
    if (process.StageCount <= 0) {
        return SectionFault(Code(ErrorCode::NoSteps), "[process]", "ステージの数",
                            CountText(process.StageCount), "1 つ以上必要です");
    }
    // A stage divided into no steps is one step; a negative division gives none.
    for (int j = 1; j <= process.StageCount; ++j) {
        if (process.Stages(j).TimeDivisions >= 0) return std::nullopt;
    }
    return SectionFault(Code(ErrorCode::NoSteps), "[process]", "divd が 0 以上のステージの数", "0",
                        "1 つ以上必要です");
}

InputFaults FindInputWarnings(const project::ProjectData& project, std::optional<double> target) {
    InputFaults warnings;
    const project::LayerSection& layers = project.Layers;
    for (int i = 1; i <= layers.ModelCount; ++i) {
        const project::ModelRecord& layer = layers.Models(i);
        LayerChecks checks(warnings, i, LabelOf(layer));
        WithModel(layer.ModelType, [&](auto model) { decltype(model)::WarnLayer(layer, checks); });
        FindDrainWarnings(layer, checks);
    }
    FindStageWarnings(project.Process, warnings);
    // A target exactly at the bottom elevation gives no warning.
    if (target.has_value() && *target < Widened(layers.BottomElevation)) {
        warnings.push_back(
            SectionFault(0, "", "目標標高", ValueText(*target),
                         "土層の下面標高 lower = " + ValueText(Widened(layers.BottomElevation)) +
                             " より低い値です"));
    }
    return warnings;
}

// A calculation keeps only its code, so the checks are run again to find the place. It is given
// only if they stop with that same code; otherwise a place unrelated to the error could be shown.
std::string FaultPlace(std::int16_t code, const project::ProjectData& project,
                       const SelfWeightDefs& defs) {
    if (code <= 0) return {};
    const InputFaults faults = FindInputFaults(project, defs);
    const InputFault* stopping = StoppingFault(faults);
    if (stopping != nullptr && stopping->Code == code) return PlaceText(*stopping);
    if (code == Code(ErrorCode::NoSteps)) {
        if (const auto fault = FindStepFault(project)) return PlaceText(*fault);
    }
    return {};
}

void CheckInput(EngineState& st, const project::ProjectData& project, const SelfWeightDefs& defs) {
    // FindFaults only appends to this list, so entries of an earlier calculation would otherwise
    // remain.
    st.DerivedCvsOfLayers.clear();
    const InputFaults faults = FindFaults(project, defs, &st.DerivedCvsOfLayers);
    // Without a fault EngineError is not written, so a code already there would survive a clean
    // check.
    if (const InputFault* stopping = StoppingFault(faults)) st.EngineError = stopping->Code;
}

}  // namespace bermwise::engine
