// engine/extension_placeholders.cpp - stand-ins for the vertical drains, the creep forms, the
// stress file and the self-weight deposition while their sources are not part of the build.
// Each does what the operation does for a project that does not use the feature, and refuses a
// project that does with an EngineFault, so no calculation can pass off a missing feature as a
// result. The build leaves this file out as soon as the real sources are listed.
#include "engine/control/Kv_Load.h"
#include "engine/control/kv_UGMain.h"
#include "engine/core/kv_Barron.h"
#include "engine/core/kv_calc.h"

namespace bermwise::engine {
namespace {

[[noreturn]] void Unavailable(const char* feature) {
    throw EngineFault(std::string(feature) + " is not part of this build");
}

bool UsesDrains(const project::ProjectData& project) {
    for (int b = 1; b <= project.Layers.ModelCount; ++b) {
        if (project.Layers.Models(b).Drains != 0) return true;
    }
    return false;
}

}  // namespace

void InitDrains(const project::ProjectData& project) {
    TheEngineState().DrainCount = BuildDrainTable(project);
}

std::int16_t BuildDrainTable(const project::ProjectData& project) {
    if (UsesDrains(project)) Unavailable("vertical drains");
    EngineState& st = TheEngineState();
    st.DrainElem.Clear();
    st.DrainElemLayer.Clear();
    st.DrainFactor.Clear();
    return 0;
}

double DrainFactorOf(const project::ModelRecord&) { Unavailable("vertical drains"); }

double BarronRatio(double) { Unavailable("vertical drains"); }

void AssembleDrainEquations(BandMatrix&, Table<double>&, int, int, double, double) {
    if (TheEngineState().DrainCount > 0) Unavailable("vertical drains");
}

void ApplyDrains(double, BandMatrix&, Table<double>&, double) {
    if (TheEngineState().DrainCount > 0) Unavailable("vertical drains");
}

void ClosedFormCompression(int, double, ElemTable<double>&, const project::ProjectData&) {
    Unavailable("time-dependent compression");
}

void RateFormCompression(int, double, ElemTable<double>&, const project::ProjectData&) {
    Unavailable("time-dependent compression");
}

void BilogExcessStrain(int, double, double&, double&) { Unavailable("time-dependent compression"); }

void ApplyStressFileLoads(int, std::int16_t&, ElemTable<double>&,
                          const project::ProjectData& project) {
    if (project.Property.UseStressFile != 0) Unavailable("the stress file");
}

void ApplyInitialStressFileLoads(std::int16_t&, const project::ProjectData& project) {
    if (project.Property.UseStressFile != 0) Unavailable("the stress file");
}

bool ComputeLayerInfluence(int, const project::ProjectData& project) {
    if (project.Property.UseStressFile != 0) Unavailable("the stress file");
    return false;
}

double RectInfluence(double, double, double, double, double, double) {
    Unavailable("the stress file");
}

double CornerInfluence(double, double) { Unavailable("the stress file"); }

void ReadStressFile(const project::ProjectData& project) {
    if (project.Property.UseStressFile != 0) Unavailable("the stress file");
}

bool ReadDefinitions(const std::string&, SelfWeightDefs&) { Unavailable("the definitions file"); }

void StartSelfWeight(project::ProjectData&, SelfWeightDefs&) {
    Unavailable("the self-weight calculation");
}

void ApplyDeposition(double, double, project::ProjectData&, SelfWeightDefs&, ElemTable<double>&) {
    Unavailable("the self-weight calculation");
}

void EndSelfWeight(project::ProjectData&, const SelfWeightDefs&) noexcept {}

}  // namespace bermwise::engine
