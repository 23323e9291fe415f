// shell/fill_load.h - the fill load: the one load of the construction process whose Height the
// goal seeking changes, and the kind (fill or removal) that its height implies.
#pragma once

#include <cstdint>

#include "project/project.h"

namespace bermwise::shell {

/// The load whose Height the goal seeking changes: stage and load numbers (from 1); both 0 when
/// the project has no fill or removal load.
struct FillLoadRef {
    std::int16_t stage = 0;
    std::int16_t load = 0;
    [[nodiscard]] bool Found() const noexcept { return stage != 0 && load != 0; }
    friend bool operator==(const FillLoadRef&, const FillLoadRef&) = default;
};

/// The first fill (Kind 0) or removal (Kind 1) load of the last stage that has one; water-head
/// loads are passed over. Stages and loads beyond 32767 cannot be named and are not searched.
[[nodiscard]] FillLoadRef FindFillLoad(const project::ProjectData& project);

/// Makes Kind of load `load` of stage `stage` agree with its Height. A thickness load (ByElevation
/// clear) with a negative Height becomes a removal of |Height|, any other a fill. An elevation
/// load becomes a removal when it lies strictly below the ground under it, else a fill; the
/// ground is the nearest earlier elevation load plus the thickness loads met on the way back
/// (fills and removals alike), or the top of soil layer 1 plus them; with no earlier fill or
/// removal at all its Kind stays as it is. Sums are 32-bit floats. A load that does not exist is
/// a TableIndexError.
void NormalizeFillLoad(std::int16_t stage, std::int16_t load, project::ProjectData& project);

/// The one variable the goal seeking works in: an elevation load's elevation as it is, a
/// thickness load's thickness with a removal counted as negative.
[[nodiscard]] double SignedHeight(const project::LoadRecord& load);

/// Stores a signed height in the fill load as a 32-bit float and makes its Kind agree
/// (NormalizeFillLoad), so that a negative thickness becomes a removal of that thickness.
void PlaceHeight(FillLoadRef fill, double height, project::ProjectData& project);

}  // namespace bermwise::shell
