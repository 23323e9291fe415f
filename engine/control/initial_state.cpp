// engine/control/initial_state.cpp - the element column of a calculation and the state every pass
// starts from.
#include "engine/control/initial_state.h"

#include <cmath>
#include <vector>

#include "engine/core/compression.h"
#include "engine/core/elementary.h"
#include "engine/core/error_codes.h"
#include "engine/models/registry.h"
#include "project/kinds.h"

namespace bermwise::engine {
namespace {

using project::ElementState;
using project::NumberOf;

constexpr std::int16_t kElementLimitCode = Code(ErrorCode::ElementLimit);
constexpr std::int16_t kNegativeStressCode = Code(ErrorCode::NegativeStress);
// Initial stresses this close to zero are rounding left over from the water-table correction.
constexpr double kNegligibleStress = 1e-10;

// Layers are stored from the top down and touch each other, so a layer has no bottom of its own:
// it ends at the top of the next one, and the last ends at BottomElevation. Expects b within
// 1..ModelCount.
double BottomOf(int b, const project::ProjectData& project) {
    const project::LayerSection& layers = project.Layers;
    return b < layers.ModelCount ? static_cast<double>(layers.Models(b + 1).TopElevation)
                                 : static_cast<double>(layers.BottomElevation);
}

double MidElevationOf(int b, const project::ProjectData& project) {
    return (static_cast<double>(project.Layers.Models(b).TopElevation) + BottomOf(b, project)) / 2;
}

// The layers numbered above the drainage layer consolidate; the drainage layer and a number
// below it do not.
bool IsConsolidating(const project::ModelRecord& layer) {
    return layer.ModelType > project::NumberOf(project::CompressionModel::DrainageLayer);
}

// A new element i with every table of the column cleared, so that nothing of an earlier
// calculation in the process reaches this one. False, with ElementLimit, beyond the table's size.
bool NewElement(EngineState& st, int& i) {
    // ElemCount rises only after the limit check, so a refused element leaves the column as it
    // was, with the error code set.
    i = st.ElemCount + 1;
    if (i > kElementLimit) {
        st.EngineError = kElementLimitCode;
        return false;
    }
    st.ElemCount = static_cast<std::int16_t>(i);
    st.ElemLayer(i) = 0;
    st.ElemPropLayer(i) = 0;
    // Boundary and drainage elements rely on these zeros: AddBoundaryElements never sets
    // ElemConsol or ElemModel, and InitPassState reads both for every element.
    st.ElemConsol(i) = 0;
    st.ElemModel(i) = 0;
    st.ElemThick(i) = 0;
    st.ElemCurThick(i) = 0;
    st.ElemMidZ(i) = 0;
    st.NodeZ(i) = 0;
    st.ElemPerm(i) = 0;
    st.ElemMv(i) = 0;
    st.ElemCc(i) = 0;
    st.ElemCs(i) = 0;
    st.ElemCr(i) = 0;
    st.ElemLimOcr(i) = 0;
    st.ElemStrain0(i) = 0;
    st.ElemE0(i) = 0;
    st.ElemVoid(i) = 0;
    st.ElemCv(i) = 0;
    st.ElemCvs(i) = 0;
    st.ElemInitStress(i) = 0;
    st.ElemInitYield(i) = 0;
    st.ElemColumnStress(i) = 0;
    st.ElemWasConsol(i) = kFalse;
    st.ElemSavedModel(i) = 0;
    st.ElemPending(i) = kFalse;
    return true;
}

std::int16_t ModelNumberOf(const project::ModelRecord& layer) {
    // Checked before narrowing, since 65537 would otherwise turn silently into model 1.
    if (layer.ModelType < INT16_MIN || layer.ModelType > INT16_MAX)
        throw EngineFault("model number does not fit 16 bits");
    return static_cast<std::int16_t>(layer.ModelType);
}

// The material of consolidating layer b copied to element i.
void SetMaterial(EngineState& st, int i, int b, ElemTable<std::int16_t>& ElemPcMode,
                 ElemTable<double>& ElemPcInput, const project::ProjectData& project) {
    const project::ModelRecord& layer = project.Layers.Models(b);
    st.ElemCv(i) = layer.Cvc;
    st.ElemCvs(i) = layer.Cvs;
    // Both entries are zeroed before the model's own SetMaterial is handed them, so that they read
    // 0 unless it sets them.
    ElemPcMode(i) = 0;
    ElemPcInput(i) = 0;
    WithModel(layer.ModelType, [&](auto model) {
        decltype(model)::SetMaterial(st, i, layer, ElemPcMode(i), ElemPcInput(i));
    });
}

}  // namespace

// Appends one element of zero thickness for a top or bottom boundary, or three elements for a
// drainage layer. On false the code is already in EngineError, and elements appended before the
// limit was met stay counted.
bool AddBoundaryElements(EngineState& st, const BoundaryPlace& place,
                         ElemTable<double>& ElemHeadPress, const project::ProjectData& project) {
    const int kind = place.kind;
    const int layer = place.layer;
    const int propLayer = place.propLayer;
    const int ordinal = place.ordinal;
    if (kind == kTopBoundaryElement || kind == kBottomBoundaryElement) {
        const double z = kind == kTopBoundaryElement
                             ? static_cast<double>(project.Layers.Models(1).TopElevation)
                             : static_cast<double>(project.Layers.BottomElevation);
        int i = 0;
        if (!NewElement(st, i)) return false;
        st.NodeZ(i) = z;
        st.ElemMidZ(i) = z;
        ElemHeadPress(i) = 0;
        return true;
    }
    // The ordinal counts drainage layers from 1 at the top; BuildElementColumn checks it against
    // the table's limit before calling.
    st.DrainLayerNo(ordinal) = static_cast<std::int16_t>(layer);
    const project::ModelRecord& model = project.Layers.Models(layer);
    const double t = model.TopElevation;
    const double u = BottomOf(layer, project);
    // A drainage layer becomes a full element between two of zero thickness, one at each face. For
    // a layer from 2 down to -1 the nodes are 2, 2, -1, the mid-points 2, 0.5, -1 and the
    // thicknesses 0, 3, 0, so only the middle one adds weight.
    const double nodes[3] = {t, t, u};
    const double mids[3] = {t, (t + u) / 2, u};
    const double thicknesses[3] = {0, t - u, 0};
    const double gw = project.Property.WaterUnitWeight;
    for (int k = 0; k < 3; ++k) {
        int i = 0;
        if (!NewElement(st, i)) return false;
        st.ElemLayer(i) = static_cast<std::int16_t>(layer);
        st.ElemPropLayer(i) = static_cast<std::int16_t>(propLayer);
        st.ElemThick(i) = thicknesses[k];
        st.NodeZ(i) = nodes[k];
        st.ElemMidZ(i) = mids[k];
        st.ElemMv(i) = model.Mv;
        // The layer's head Hd becomes a pressure, the same in all three elements: a head of 2 with
        // a water unit weight of 9.8 gives 19.6.
        ElemHeadPress(i) = static_cast<double>(model.Hd) * gw;
    }
    return true;
}

// Walks the layers downwards, appending elements and carrying the weight so far in overburden,
// then takes off the buoyancy in a second loop. When the element table is full it returns early
// with EngineError set and the stresses uncorrected; the set-up tests that code before any pass
// starts.
void BuildElementColumn(EngineState& st, ElemTable<std::int16_t>& ElemPcMode,
                        ElemTable<double>& ElemPcInput, ElemTable<double>& ElemHeadPress,
                        const project::ProjectData& project, const SelfWeightDefs& defs) {
    const project::LayerSection& layers = project.Layers;
    const int modelCount = layers.ModelCount;

    // Which layers weigh in the initial overburden, and the ground top of the water table.
    std::vector<bool> weighted(static_cast<std::size_t>(modelCount + 1), true);
    double groundTop = layers.Models(1).TopElevation;
    if (defs.CalcSelfWeight != 0) {
        // With self-weight, the ground top is that of the first layer whose mid-elevation lies
        // below IniLevel. For mid-elevations 3, 1, -2 and IniLevel 2 it is the top of layer 2. If
        // no layer qualifies, 1e10 stays and the water level is used as given.
        groundTop = 1e10;
        bool found = false;
        for (int b = 1; b <= modelCount; ++b) {
            weighted[static_cast<std::size_t>(b)] = MidElevationOf(b, project) < defs.IniLevel;
            if (weighted[static_cast<std::size_t>(b)] && !found) {
                groundTop = layers.Models(b).TopElevation;
                found = true;
            }
        }
    }

    st.ElemCount = 0;
    st.DrainLayerNo.Fill(0);
    double overburden = 0;
    int drainageLayers = 0;

    // A boundary element is needed only where the outermost layer consolidates; a drainage layer
    // at the edge brings its own elements.
    if (layers.TopDrainage != 0 && IsConsolidating(layers.Models(1))) {
        if (!AddBoundaryElements(st, {kTopBoundaryElement}, ElemHeadPress, project)) return;
        st.ElemInitStress(st.ElemCount) = 0;
    }
    for (int b = 1; b <= modelCount; ++b) {
        const project::ModelRecord& layer = layers.Models(b);
        // A layer that does not weigh yet still gets its elements, only with a unit weight of 0,
        // so the mesh is complete before anything is deposited.
        const double g = weighted[static_cast<std::size_t>(b)] ? layer.UnitWeight : 0.0f;
        const double top = layer.TopElevation;
        const double thickness = top - BottomOf(b, project);
        if (IsConsolidating(layer)) {
            const std::int16_t model = ModelNumberOf(layer);
            double n = layer.Divisions;
            // Without a division count the elements are about one unit of length thick: a layer of
            // 3.7 gets 3 elements of 1.233, and one of 0.4 gets a single element instead of a
            // division by zero.
            if (n < 1) {
                n = std::floor(thickness);
                if (n == 0) n = 1;
            }
            const double dz = thickness / n;
            double z = top;
            for (double k = 1; k <= n; ++k) {
                int i = 0;
                if (!NewElement(st, i)) return;
                st.ElemLayer(i) = static_cast<std::int16_t>(b);
                st.ElemPropLayer(i) = static_cast<std::int16_t>(b);
                st.ElemThick(i) = dz;
                st.ElemConsol(i) = 1;
                st.ElemModel(i) = model;
                ElemHeadPress(i) = 0;
                // From here z is the element's bottom, so its node, the upper face, is z + dz.
                // With top 0 and dz 0.5 the first element has node 0 and mid-point -0.25.
                z = z - dz;
                st.NodeZ(i) = z + dz;
                st.ElemMidZ(i) = z + dz / 2;
                SetMaterial(st, i, b, ElemPcMode, ElemPcInput, project);
                // The stress is taken at mid-height: everything above plus half the element's own
                // weight. With g 18 and dz 0.5 the first two elements under a bare surface get 4.5
                // and 13.5.
                st.ElemInitStress(i) = overburden + dz / 2 * g;
                overburden = overburden + dz * g;
            }
        } else {
            ++drainageLayers;
            if (drainageLayers > kDrainageLayerLimit)
                throw EngineFault("more drainage layers than the table holds");
            // Taken before the call, because the three new elements are numbered on from here.
            const int first = st.ElemCount + 1;
            if (!AddBoundaryElements(st, {kDrainageLayerElements, b, b, drainageLayers},
                                     ElemHeadPress, project))
                return;
            // The elements of zero thickness get the overburden at the layer's upper and lower
            // face, the middle one that at mid-height.
            for (int i = first; i <= first + 2; ++i) {
                st.ElemInitStress(i) = overburden + st.ElemThick(i) / 2 * g;
                overburden = overburden + st.ElemThick(i) * g;
            }
        }
    }
    if (layers.BottomDrainage != 0 && IsConsolidating(layers.Models(modelCount))) {
        if (!AddBoundaryElements(st, {kBottomBoundaryElement}, ElemHeadPress, project)) return;
        st.ElemInitStress(st.ElemCount) = overburden;
    }
    // Node i is the top of element i, so the column needs one node more than it has elements. It
    // therefore holds at most kElementLimit - 1 elements.
    const int bottomNode = st.ElemCount + 1;
    if (bottomNode > kElementLimit) {
        st.EngineError = kElementLimitCode;
        return;
    }
    st.NodeZ(bottomNode) = layers.BottomElevation;
    // The result mesh records a model number for the bottom node too: no element lies below it.
    st.ElemModel(bottomNode) = 0;

    // Below the water table the soil is buoyant; a water level above the ground counts at the
    // ground top.
    const double waterLevel =
        static_cast<float>(groundTop) < layers.WaterLevel ? groundTop : layers.WaterLevel;
    const double gw = project.Property.WaterUnitWeight;
    for (int i = 1; i <= st.ElemCount; ++i) {
        // With the water level at -1 and a water unit weight of 9.8, a mid-point at -3 loses 19.6
        // of its stress.
        if (st.ElemMidZ(i) <= waterLevel)
            st.ElemInitStress(i) = st.ElemInitStress(i) + (st.ElemMidZ(i) - waterLevel) * gw;
        // This copy is what InitPassState starts each pass from.
        st.ElemColumnStress(i) = st.ElemInitStress(i);
    }
}

void ClearPassTables(EngineState& st) {
    st.ElemSettle.Fill(0);
    st.ElemPerm.Fill(0);
    st.ElemYielded.Fill(kFalse);
    st.ElemYieldTime.Fill(0);
    st.ElemCreepStrain.Fill(0);
    for (int k = 1; k <= st.DrainCount; ++k) {
        for (int j = 1; j <= 31; ++j) st.DrainPoreA(j, k) = 0;
    }
}

// Runs at the start of each pass. The order within an element matters: stress, then yield stress,
// then head, then state, since each is formed from those before it.
void InitPassState(EngineState& st, ElemTable<std::int16_t>& ElemPcMode,
                   ElemTable<double>& ElemPcInput, ElemTable<double>& ElemHeadPress,
                   ElemTable<double>& ElemLoadPore, const project::ProjectData& project) {
    const double gw = project.Property.WaterUnitWeight;
    const bool steadySolve = project.Property.InitialStressSolve != 0;
    for (int i = 1; i <= st.ElemCount; ++i) {
        st.ElemInitStress(i) = st.ElemColumnStress(i);
        // Without this a remainder such as -2e-11 would count as a negative stress further down.
        if (std::fabs(st.ElemInitStress(i)) < kNegligibleStress) st.ElemInitStress(i) = 0;
        st.ElemStress(i) = st.ElemInitStress(i);
        const int model = st.ElemModel(i);

        const double initYield = WithModel(model, [&](auto m) {
            return decltype(m)::InitialYield(st, i, ElemPcMode(i), ElemPcInput(i));
        });
        st.ElemInitYield(i) = initYield;

        bool underConsolidated = false;
        // With stress 50 and yield stress 40, the steady-state option raises the yield stress to
        // 50 and leaves the pressures to SolveInitialSteadyState; otherwise the stress drops to 40
        // and the other 10 goes into ElemHeadPress.
        if (steadySolve) {
            if (st.ElemStress(i) > st.ElemInitYield(i)) st.ElemInitYield(i) = st.ElemStress(i);
        } else if (st.ElemStress(i) > st.ElemInitYield(i)) {
            // The element has not yet consolidated under its overburden: the difference starts
            // as pore-water pressure.
            ElemHeadPress(i) = st.ElemStress(i) - st.ElemInitYield(i);
            st.ElemStress(i) = st.ElemInitYield(i);
            underConsolidated = true;
        }
        WithModel(model,
                  [&](auto m) { decltype(m)::InitialHead(st, i, project, ElemHeadPress(i)); });
        st.ElemYield(i) = st.ElemInitYield(i);
        // Only records the code: the loop carries on, and later elements do not clear it.
        if (st.ElemStress(i) < 0) st.EngineError = kNegativeStressCode;
        if (st.ElemConsol(i) != 1) {
            st.ElemState(i) = NumberOf(ElementState::NotConsolidating);
        } else {
            // Equality counts as normally consolidated, which is where an element lands whose
            // stress was just cut back to its yield stress.
            st.ElemState(i) =
                NumberOf(st.ElemStress(i) < st.ElemYield(i) ? ElementState::OverConsolidated
                                                            : ElementState::NormallyConsolidated);
        }
        if (underConsolidated) ElemHeadPress(i) = ElemHeadPress(i) * gw;
        // Load and pore pressure start equal, so their difference, which the stress update adds to
        // the effective stress, is zero until a load or drainage changes one of them.
        ElemLoadPore(i) = ElemHeadPress(i);
        st.ElemPore(i) = ElemHeadPress(i);
        // The steps of an earlier pass may have thinned the element, so each pass returns to the
        // full thickness.
        st.ElemCurThick(i) = st.ElemThick(i);

        st.ElemE0(i) =
            WithModel(model, [&](auto m) { return decltype(m)::InitialVoidRatio(st, i, project); });
        st.ElemVoid(i) = st.ElemE0(i);

        st.ElemStrain0(i) =
            WithModel(model, [&](auto m) { return decltype(m)::InitialStrain(st, i, project); });
    }
}

}  // namespace bermwise::engine
