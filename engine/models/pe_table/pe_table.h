// engine/models/pe_table/pe_table.h - the p - e table model (model 5): the void ratio read
// from the layer's table, straight in e - log p between its pairs; with CrMode 1 the
// over-consolidated range follows the index Cr (held in ElemCs) and the coefficient Cvs.
#pragma once

#include "engine/models/model_rules.h"

namespace bermwise::engine {

struct PeTableModel : ModelDefaults<PeTableModel> {
    static constexpr CompressionModel kModel = CompressionModel::PeTable;
    static constexpr ModelNames kNames = {
        .japanese = "p-e 表", .english = "p-e table", .pairs = "p-e"};
    /// The lines its block of a project file holds after mdl.
    static constexpr project::ParameterLines kFileLines = {
        ParameterLine::Cvc, ParameterLine::Cvs,      ParameterLine::CrMode,
        ParameterLine::Cr,  ParameterLine::PairList, ParameterLine::Drain};
    static constexpr OverconsolidatedCv kOverconsolidatedCv = OverconsolidatedCv::WithCrMode;

    static void SetMaterial(EngineState& st, int i, const project::ModelRecord& layer,
                            std::int16_t& /*pcMode*/, double& /*pcInput*/) {
        st.ElemCs(i) = layer.Cr;
    }
    static double InitialVoidRatio(const EngineState& st, int i,
                                   const project::ProjectData& project) {
        return VoidRatioFromTable(st, i, st.ElemStress(i), project);
    }

    static void CheckLayer(const project::ModelRecord& layer, LayerChecks& checks,
                           DerivedParameters& /*derived*/) {
        if (layer.PTable.Count < 2) {
            checks.Add(Code(ErrorCode::VoidRatioPairs), "pe の組数", CountText(layer.PTable.Count),
                       "2 組以上必要です");
        }
    }

    static double Compressibility(const MvPass& p, int i, const project::ModelRecord& layer,
                                  double er) {
        const double sigma = p.c.stress(i);
        if (project::IsOverConsolidated(p.c.state(i)) && layer.CrMode == 1)
            return kLog10E * p.c.cs(i) / ((1 + er) * sigma);
        return std::fabs(VoidRatioOnTable(layer.PTable, sigma + kHalfStressStep, p.memo) -
                         VoidRatioOnTable(layer.PTable, sigma - kHalfStressStep, p.memo)) /
               (1 + er) / kStressStep;
    }

    /// The void ratio at p1 is the one kept from the last step when it ended at this very
    /// stress on this table.
    static void Increment(const IncrementPass& p, int i, const StepIncrement& x,
                          const project::ModelRecord& layer) {
        const CompressionColumn& c = p.c;
        const double e0 = c.e0(i);
        if (layer.CrMode == 1 && (x.p2 < x.pc || x.dSigma < 0)) {
            c.dSettle(i) = kLog10E * c.cs(i) / (1 + e0) * Log(FlooredStress(x.p2) / x.p1) * x.h0;
            return;
        }
        const bool kept = c.keptTable(i) == &layer.PTable && c.keptStress(i) == x.p1;
        const double e1 = kept ? c.keptVoid(i) : VoidRatioOnTable(layer.PTable, x.p1, p.memo);
        const double e2 = VoidRatioOnTable(layer.PTable, x.p2, p.memo);
        c.keptStress(i) = x.p2;
        c.keptVoid(i) = e2;
        c.keptTable(i) = &layer.PTable;
        c.dSettle(i) = (e1 - e2) / (1 + e0) * x.h0;
    }

    /// Its slopes scale when every drop from the first void ratio does; and its index Cr.
    static void ScaleCompressibility(project::ModelRecord& layer, double f) {
        if (f != 1 && layer.PTable.Count >= 1) {
            const double first = layer.PTable.Value(1);
            for (int j = 2; j <= layer.PTable.Count; ++j) {
                const double drop = static_cast<double>(layer.PTable.Value(j)) - first;
                layer.PTable.Value(j) = static_cast<float>(first + drop * f);
            }
        }
        ScaleParameter(layer.Cr, f);
    }
};

}  // namespace bermwise::engine
