// engine/models/mv_table/mv_table.h - the p - mv table model (model 2): mv read from the
// layer's table at the stress, straight in log mv - log p between its pairs; with CrMode 1 the
// over-consolidated range takes the mv Cr and the coefficient Cvs.
#pragma once

#include "engine/models/model_rules.h"
#include "engine/models/parameter_checks.h"

namespace bermwise::engine {

struct MvTableModel : ModelDefaults<MvTableModel> {
    static constexpr CompressionModel kModel = CompressionModel::MvTable;
    static constexpr ModelNames kNames = {
        .japanese = "p-mv 表", .english = "p-mv table", .pairs = "p-mv"};
    /// The lines its block of a project file holds after mdl.
    static constexpr project::ParameterLines kFileLines = {
        ParameterLine::MviMode, ParameterLine::Cvc,      ParameterLine::Cvs,  ParameterLine::CrMode,
        ParameterLine::Cr,      ParameterLine::PairList, ParameterLine::Drain};
    static constexpr OverconsolidatedCv kOverconsolidatedCv = OverconsolidatedCv::WithCrMode;

    /// Its strains are not counted from a void ratio of its own: the nominal one.
    static double InitialVoidRatio(const EngineState& /*st*/, int /*i*/,
                                   const project::ProjectData& /*project*/) {
        return 2.0;
    }

    static void CheckLayer(const project::ModelRecord& layer, LayerChecks& checks,
                           DerivedParameters& /*derived*/) {
        if (layer.PTable.Count <= 0) {
            checks.Add(Code(ErrorCode::MvPairs), "pmv の組数", CountText(layer.PTable.Count),
                       "1 組以上必要です");
        }
        for (int j = 1; j <= layer.PTable.Count; ++j) {
            checks.Value(Widened(layer.PTable.Value(j)), "MV", false,
                         "pmv " + std::to_string(j) + " 組目の mv");
        }
        checks.Value(Widened(layer.Cvc), "CVC", false, "cvc");
        if (layer.CrMode == 1) {
            checks.Value(Widened(layer.Cvs), "CVS", false, "cvs");
            checks.Value(Widened(layer.Cr), "MVS", false, "cr");
        }
    }

    static double Compressibility(const MvPass& p, int i, const project::ModelRecord& layer,
                                  double /*er*/) {
        if (project::IsOverConsolidated(p.c.state(i)) && layer.CrMode == 1)
            return static_cast<double>(layer.Cr);
        return MvFromTable(p.st, i, p.c.stress(i), p.project);
    }

    /// mv of the unloading branch or of the table at the mid-step stress, over the thickness
    /// MviMode names (1 the initial one, 0 the present one, otherwise none).
    static void Increment(const IncrementPass& p, int i, const StepIncrement& x,
                          const project::ModelRecord& layer) {
        double h = 0;
        if (layer.MviMode == 1) {
            h = x.h0;
        } else if (layer.MviMode == 0) {
            h = x.h0 - p.st.ElemSettle(i);
            if (h < kSmallestThickness) h = kSmallestThickness;
        }
        double mv = 0;
        if (layer.CrMode == 1 && (x.p2 < x.pc || x.dSigma < 0)) {
            mv = layer.Cr;
        } else {
            mv = MvFromTable(p.st, i, x.p1 + x.dSigma / 2, p.project);
        }
        p.c.dSettle(i) = x.dSigma * mv * h;
    }

    /// Every mv of the table and the over-consolidated mv Cr.
    static void ScaleCompressibility(project::ModelRecord& layer, double f) {
        for (int j = 1; j <= layer.PTable.Count; ++j) ScaleParameter(layer.PTable.Value(j), f);
        ScaleParameter(layer.Cr, f);
    }
};

}  // namespace bermwise::engine
