// engine/core/compression_increments.cpp - the compression of every element in one time step, by
// its compression model.
#include <cmath>
#include <cstdint>

#include "engine/core/compression.h"
#include "engine/core/elementary.h"
#include "engine/core/floors.h"
#include "engine/core/pair_tables.h"
#include "engine/models/registry.h"

namespace bermwise::engine {
void ComputeCompressionIncrements(EngineState& st, const ElemTable<double>& ElemLoadPore,
                                  ElemTable<double>& ElemDSettle,
                                  const project::ProjectData& project) {
    TableVoidRatios none;
    ComputeCompressionIncrements(st, ElemLoadPore, ElemDSettle, project, none);
}

void ComputeCompressionIncrements(EngineState& st, const ElemTable<double>& ElemLoadPore,
                                  ElemTable<double>& ElemDSettle,
                                  const project::ProjectData& project, TableVoidRatios& voids) {
    const int n = st.ElemCount;
    if (n <= 0) return;  // no element: nothing to check or compute
    const CompressionColumn c(st, ElemLoadPore, ElemDSettle, voids, n);
    SegmentLogMemo memo;
    const IncrementPass pass{st, c, project, memo, ElemDSettle};
    for (int i = 1; i <= n; ++i) {
        StepIncrement x{};
        x.dSigma = c.loadPore(i) - c.pore(i);
        x.p1 = c.stress(i);
        x.p2 = x.p1 + x.dSigma;
        x.pc = c.yield(i);
        x.h0 = c.thick(i);

        if (c.consol(i) != 1) {
            // A drainage-layer element compresses at once with its layer's mv; the boundary
            // elements have no thickness and give 0.
            c.dSettle(i) = x.h0 * c.mv(i) * x.dSigma;
            continue;
        }
        const project::ModelRecord& layer = project.Layers.Models(c.propLayer(i));
        WithModel(c.model(i), [&](auto model) { decltype(model)::Increment(pass, i, x, layer); });
    }
}

}  // namespace bermwise::engine
