// engine/control/loads.cpp - fill and excavation, the submergence load and water-head changes
// of a time step.
#include "engine/control/loads.h"

#include <bit>
#include <cstdint>

#include "project/kinds.h"

namespace bermwise::engine {
namespace {

// A total-stress increment: every element carries it; consolidating ones first as pore pressure.
// The range is checked once; the loop then has no branch (the consolidating elements' sums are
// chosen by a bit mask), so that the compiler adds to two elements at a time, each entry getting
// the very sum it got one by one. A held element's lane adds the increment to zero instead of
// to its pressure and is dropped, so it raises no flag its pressure would.
void AddToColumn(EngineState& st, double increment, ElemTable<double>& ElemLoadPore) {
    const int n = st.ElemCount;
    if (n <= 0) return;
    double* const loadPore = ElemLoadPore.First(n).data();
    double* const pore = st.ElemPore.First(n).data();
    const std::int16_t* const consol = st.ElemConsol.First(n).data();
    for (int k = 0; k < n; ++k) {
        loadPore[k] = loadPore[k] + increment;
        const std::uint64_t chosen = consol[k] == 1 ? ~std::uint64_t{0} : 0;
        const auto kept = std::bit_cast<std::uint64_t>(pore[k]);
        const auto added =
            std::bit_cast<std::uint64_t>(std::bit_cast<double>(kept & chosen) + increment);
        pore[k] = std::bit_cast<double>((added & chosen) | (kept & ~chosen));
    }
}

}  // namespace

void ApplyFillLoad(EngineState& st, int s, ElemTable<double>& ElemLoadPore,
                   const project::ProjectData& project) {
    const project::StageRecord& stage = project.Process.Stages(st.StepStage(s));
    const project::LoadRecord* fill = nullptr;
    for (int l = 1; l <= stage.LoadCount; ++l) {
        const project::LoadRecord& load = stage.Loads(l);
        const project::LoadKind kind = project::LoadKindOf(load.Kind);
        if (kind == project::LoadKind::Fill || kind == project::LoadKind::Removal) fill = &load;
    }
    double increment = 0;
    if (fill != nullptr) {
        const double unitWeight = fill->UnitWeight;
        double change = 0;
        if (fill->ByElevation != 0) {
            change = st.StepLevel(s) - st.SurfaceLevel;
            increment = change * unitWeight;
        } else {
            change = st.StepRise(s);
            increment = unitWeight * change;
        }
        st.SurfaceLevel = st.SurfaceLevel + change;
        AddToColumn(st, increment, ElemLoadPore);
    }
    for (int k = 1; k <= st.DrainCount; ++k) {
        if (st.DrainElemLayer(k) == 0) continue;
        for (int l = 1; l <= RadialNodeCount; ++l)
            st.DrainPoreA(l, k) = st.DrainPoreA(l, k) + increment;
    }
}

void ApplyBuoyLoad(EngineState& st, int s, const Table<double>& BuoyLoad,
                   ElemTable<double>& ElemLoadPore, const project::ProjectData& project) {
    const double load = BuoyLoad(s);
    if (!ComputeLayerInfluence(st, s, project)) {
        AddToColumn(st, load, ElemLoadPore);
        return;
    }
    for (int j = 1; j <= st.ElemCount; ++j) {
        int layer = st.ElemLayer(j);
        if (layer < 1) {
            // The boundary elements take the factor of the layer they close.
            if (j == 1) {
                layer = 1;
            } else if (j == st.ElemCount) {
                layer = project.Layers.ModelCount;
            }
        }
        const double increment = load * st.LayerInfluence(layer);
        ElemLoadPore(j) = ElemLoadPore(j) + increment;
        if (st.ElemConsol(j) == 1) st.ElemPore(j) = st.ElemPore(j) + increment;
    }
}

void ApplyHeadChanges(EngineState& st, int s, const project::ProjectData& project) {
    const project::StageRecord& stage = project.Process.Stages(st.StepStage(s));
    const double gw = project.Property.WaterUnitWeight;
    for (int l = 1; l <= stage.LoadCount; ++l) {
        const project::LoadRecord& load = stage.Loads(l);
        if (project::LoadKindOf(load.Kind) != project::LoadKind::WaterHead) continue;
        if (load.Layer < 1 || load.Layer > kDrainageLayerLimit) continue;
        const int layer = st.DrainLayerNo(load.Layer);
        // Layer 0 is what the boundary elements carry; a load beyond the profile's drainage
        // layers must not reach them.
        if (layer == 0) continue;
        const double pore = gw * static_cast<double>(load.Height);
        for (int j = 1; j <= st.ElemCount; ++j) {
            if (st.ElemLayer(j) == layer) st.ElemPore(j) = pore;
        }
    }
}

}  // namespace bermwise::engine
