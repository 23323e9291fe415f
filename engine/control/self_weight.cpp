// engine/control/self_weight.cpp - the definitions file and the self-weight deposition:
// soil above an initial level does not exist at the start; it is deposited at given times as
// material of its own void ratio, stress and unit weight, and then consolidates.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "engine/core/elementary.h"
#include "platform/text_files.h"
#include "project/kinds.h"
#include "text/flag.h"
#include "text/number_text.h"
#include "text/tokens.h"

namespace bermwise::engine {

namespace {

using project::CompressionModel;
using project::ElementState;
using project::NumberOf;

/// The longest line the definitions file may have, in tokens.
constexpr std::size_t kDefinitionTokens = 100;

/// Initial level when the file names none: far below any ground, so everything is above it.
constexpr double kNoInitialLevel = -1e10;

enum class Block { None, Material, Load };

/// The number of a token rounded to a whole number, halves to even; nullopt when it does not
/// fit a 32-bit integer (a read fault, like any number the file cannot hold).
std::optional<std::int32_t> RoundedToken(const std::string& token) {
    return text::ToLong(text::NumericValue(token));
}

/// Applies one line of a MATERIAL block (at least 6 tokens). False on a read fault.
bool ReadMaterialLine(const std::array<std::string, kDefinitionTokens>& items, int n,
                      SelfWeightDefs& defs) {
    DepositMaterial material;
    material.InitVoidRatio = text::NumericValue(items[1]);
    material.CurveCoefA = text::NumericValue(items[2]);
    material.CurveCoefB = text::NumericValue(items[3]);
    material.WeightCoefA = text::NumericValue(items[4]);
    material.WeightCoefB = text::NumericValue(items[5]);
    if (n == 7) {
        const std::optional<std::int32_t> form = RoundedToken(items[6]);
        if (!form) return false;
        material.CurveForm = *form;
    }
    defs.Materials.Append(material);
    defs.MaterialCount = defs.Materials.Count();
    return true;
}

/// Applies one line of a LOADDATA block (at least 4 tokens). False on a read fault.
bool ReadLoadLine(const std::array<std::string, kDefinitionTokens>& items, int n,
                  SelfWeightDefs& defs) {
    DepositLoad load;
    load.DueTime = text::NumericValue(items[1]);
    load.Level = text::NumericValue(items[2]);
    const std::optional<std::int32_t> material = RoundedToken(items[3]);
    if (!material) return false;
    load.Material = *material;
    if (n >= 5) load.UnitWeight = text::NumericValue(items[4]);
    if (n == 6) {
        const std::optional<std::int32_t> byThickness = RoundedToken(items[5]);
        if (!byThickness) return false;
        load.ByThickness = text::ToFlag(*byThickness);
    }
    defs.Deposits.Append(load);
    defs.DepositCount = defs.Deposits.Count();
    return true;
}

/// Applies one line outside a block. False on a read fault.
bool ReadKeywordLine(const std::array<std::string, kDefinitionTokens>& items, int n,
                     SelfWeightDefs& defs, Block& block) {
    const std::string& keyword = items[0];
    if (keyword == "MATERIAL") {
        block = Block::Material;
    } else if (keyword == "LOADDATA") {
        block = Block::Load;
    } else if (n >= 2 && keyword == "CALCZIZYU") {
        const std::optional<std::int32_t> on = RoundedToken(items[1]);
        if (!on) return false;
        defs.CalcSelfWeight = text::ToFlag(*on);
    } else if (n >= 2 && keyword == "INILEVEL") {
        defs.IniLevel = text::NumericValue(items[1]);
    } else if (n >= 2 && keyword == "LOADMETHOD") {
        const std::optional<std::int32_t> method = RoundedToken(items[1]);
        if (!method) return false;
        defs.LoadMethod = *method;
    }
    return true;
}

/// Elevation of the bottom of layer b: the top of the next layer, or the bottom of the column.
double LayerBottom(const project::LayerSection& layers, int b) {
    return b < layers.ModelCount ? layers.Models(b + 1).TopElevation : layers.BottomElevation;
}

}  // namespace

bool ReadDefinitions(const std::string& path, SelfWeightDefs& defs) {
    defs = SelfWeightDefs{};
    defs.IniLevel = kNoInitialLevel;
    const std::optional<std::vector<std::string>> lines = platform::Current().text->ReadLines(path);
    if (!lines) return false;
    std::array<std::string, kDefinitionTokens> items;
    Block block = Block::None;
    for (const std::string& line : *lines) {
        std::int16_t count = 0;
        if (!text::SplitTokens(line, items, count, "")) return false;
        const int n = count;
        if (n == 0) continue;
        if (block != Block::None) {
            // The END line closes the block and is consumed with it.
            if (items[0] == "END") {
                block = Block::None;
                continue;
            }
            bool read = true;
            if (block == Block::Material && n >= 6) read = ReadMaterialLine(items, n, defs);
            if (block == Block::Load && n >= 4) read = ReadLoadLine(items, n, defs);
            if (!read) return false;
            continue;
        }
        if (!ReadKeywordLine(items, n, defs, block)) return false;
    }
    // A block still open at the end of the file means the file was cut short or mistyped;
    // calculating with half of it would deposit the wrong soil.
    return block == Block::None;
}

void StartSelfWeight(EngineState& st, project::ProjectData& project, SelfWeightDefs& defs) {
    project::LayerSection& layers = project.Layers;
    // Every table is sized before any layer changes, so that the end finds what it changed.
    defs.SavedModelTypes.Resize(layers.ModelCount);
    defs.SavedDrains.Resize(layers.ModelCount);
    defs.SavedUnitWeight.Resize(layers.ModelCount);
    for (int b = 1; b <= layers.ModelCount; ++b) {
        project::ModelRecord& layer = layers.Models(b);
        defs.SavedModelTypes(b) = layer.ModelType;
        defs.SavedDrains(b) = layer.Drains;
        defs.SavedUnitWeight(b) = layer.UnitWeight;
        const double mid = (static_cast<double>(layer.TopElevation) + LayerBottom(layers, b)) / 2.0;
        if (mid > defs.IniLevel) {
            layer.Drains = kTrue;
            layer.ModelType = NumberOf(CompressionModel::DrainageLayer);
            layer.UnitWeight = project.Property.WaterUnitWeight;
        }
    }
    for (int i = 1; i <= st.ElemCount; ++i) {
        if (!(st.ElemMidZ(i) > defs.IniLevel)) continue;
        if (st.ElemConsol(i) != 0) st.ElemWasConsol(i) = kTrue;
        st.ElemSavedModel(i) = st.ElemModel(i);
        st.ElemConsol(i) = 0;
        st.ElemModel(i) = static_cast<std::int16_t>(NumberOf(CompressionModel::DrainageLayer));
        st.ElemState(i) = NumberOf(ElementState::NotConsolidating);
        st.ElemPending(i) = kTrue;
    }
}

void ApplyDeposition(EngineState& st, double gw, double t, project::ProjectData& project,
                     SelfWeightDefs& defs, ElemTable<double>& ElemLoadPore) {
    // Only the first due load is applied in a step; another one also due waits for the next.
    DepositLoad* due = nullptr;
    for (DepositLoad& load : defs.Deposits) {
        if (t >= load.DueTime && load.Done == 0) {
            due = &load;
            break;
        }
    }
    if (due == nullptr) return;
    due->Done = kTrue;
    const int m = due->Material;
    double w = 0.0;
    // A material number beyond the table is a fault of the step's loads.
    if (m > 0) {
        const DepositMaterial& material = defs.Materials(m);
        w = (material.WeightCoefA - material.WeightCoefB) * gw / material.InitVoidRatio;
    }
    if (due->UnitWeight > 0.0) w = due->UnitWeight;

    double z = due->Level;
    if (defs.LoadMethod == 1) {
        // Deposition levels follow the ground down as it settles.
        for (int i = 1; i <= st.ElemCount; ++i) z += st.ElemSettle(i);
    }

    // Current top: the highest element of thickness that exists already.
    double top = st.NodeZ(st.ElemCount);
    bool anyStanding = false;
    for (int i = 1; i <= st.ElemCount; ++i) {
        if (st.ElemThick(i) != 0.0 && (st.ElemConsol(i) != 0 || st.ElemWasConsol(i) == 0)) {
            anyStanding = true;
            break;
        }
    }
    if (anyStanding) {
        for (int i = 1; i <= st.ElemCount; ++i) {
            if (st.ElemThick(i) != 0.0 && (st.ElemPending(i) == 0 || st.ElemWasConsol(i) == 0)) {
                top = st.NodeZ(i);
                break;
            }
        }
    }

    auto toDeposit = [&](int i) {
        if (st.ElemPending(i) == 0 || st.ElemWasConsol(i) == 0) return false;
        if (due->ByThickness != 0) return st.NodeZ(i) - top - 1e-10 <= due->Level;
        return st.ElemMidZ(i) < z;
    };
    int first = 0;
    for (int i = 1; i <= st.ElemCount && first == 0; ++i) {
        if (toDeposit(i)) first = i;
    }
    if (first == 0) return;

    const bool withMaterial = m > 0;
    double highest = 0.0;
    bool haveHighest = false;
    double depth = 0.0;
    for (int i = first; i <= st.ElemCount; ++i) {
        if (!toDeposit(i)) continue;
        if (withMaterial) {
            const int b = st.ElemPropLayer(i);
            project::ModelRecord& layer = project.Layers.Models(b);
            layer.Drains = kFalse;
            if (b <= defs.SavedModelTypes.Count()) layer.ModelType = defs.SavedModelTypes(b);
            if (st.ElemConsol(i) == 0) {
                const DepositMaterial& material = defs.Materials(m);
                // The stress at which the material's own compression curve gives its void ratio.
                const double s = material.CurveForm == 1
                                     ? Pow((material.InitVoidRatio + 1.0) / material.CurveCoefA,
                                           -1.0 / material.CurveCoefB)
                                     : Exp(-(material.InitVoidRatio - material.CurveCoefB) /
                                           material.CurveCoefA / 0.434);
                st.ElemStress(i) = s;
                st.ElemYield(i) = s;
                st.ElemInitStress(i) = s;
                st.ElemInitYield(i) = s;
                st.ElemE0(i) = material.InitVoidRatio;
                st.ElemVoid(i) = material.InitVoidRatio;
            }
            st.ElemConsol(i) = 1;
            st.ElemModel(i) = static_cast<std::int16_t>(st.ElemSavedModel(i));
            st.ElemState(i) = NumberOf(ElementState::NormallyConsolidated);
        }
        if (!haveHighest || st.NodeZ(i) > highest) highest = st.NodeZ(i);
        haveHighest = true;
        st.ElemPending(i) = kFalse;
        depth += st.ElemCurThick(i);
    }

    // The deposit's weight: growing with depth inside it, its whole weight below it.
    for (int l = first; l <= st.ElemCount; ++l) {
        double q = 0.0;
        if (st.ElemE0(l) > 0.0)
            q = top < st.ElemMidZ(l) ? w * (highest - st.ElemMidZ(l)) : w * depth;
        ElemLoadPore(l) += q;
        if (st.ElemConsol(l) == 1) st.ElemPore(l) += q;
    }
    st.SurfaceLevel += depth;
}

void EndSelfWeight(project::ProjectData& project, const SelfWeightDefs& defs) noexcept {
    project::LayerSection& layers = project.Layers;
    // Only the layers StartSelfWeight saw were changed; without it nothing was saved.
    for (int b = 1; b <= layers.Models.Count(); ++b) {
        if (b > defs.SavedModelTypes.Count() || b > defs.SavedDrains.Count() ||
            b > defs.SavedUnitWeight.Count())
            break;
        layers.Models(b).ModelType = defs.SavedModelTypes(b);
        layers.Models(b).Drains = defs.SavedDrains(b);
        layers.Models(b).UnitWeight = defs.SavedUnitWeight(b);
    }
}

}  // namespace bermwise::engine
