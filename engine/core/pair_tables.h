// engine/core/pair_tables.h - the pair-table look-ups shared by the compressibility pass and
// the compression increments (private to engine/core).
#pragma once

#include "engine/core/elementary.h"
#include "engine/core/floors.h"
#include "project/project.h"

namespace bermwise::engine {

/// The logarithm of a table segment's pressure ratio, kept from one look-up to the next within
/// one pass over the elements: the elements of a layer mostly fall in the same segment, and the
/// kept value is the very one the look-up would compute again.
///
/// On a whole table whose pressures do not decrease, each segment holds one interval of
/// stresses, so the memo also keeps that interval [from, below) and the segment's line: a stress
/// inside it is the same segment the scan would find, and its void ratio is computed from the
/// kept numbers, the very ones the look-up would read again. An empty interval (from > below)
/// sends every stress through the scan.
struct SegmentLogMemo {
    const project::PairTable* table = nullptr;
    int segment = 0;
    double log = 0;
    double from = 1;
    double below = 0;
    double pa = 0;    ///< the segment's first pressure, floored
    double v1 = 0;    ///< its first value
    double rise = 0;  ///< its second value less its first
};

/// Segment s of the table for stress p, so that P(s) <= p < P(s + 1); below the table 1, at or
/// above its last pressure Count - 1. Pressures that do not increase can leave no segment: 0
/// then, which the table turns into an index fault instead of a plausible value.
int SegmentOf(const project::PairTable& table, double p);

/// VoidRatioOnTable for a stress outside the memo's interval: the segment by the scan, the
/// memo filled for it.
double VoidRatioByScan(const project::PairTable& table, double p, SegmentLogMemo& memo);

/// The void ratio of a p - e table at stress p (VoidRatioFromTable without the element). Inline,
/// so that a stress inside the kept interval costs the passes over the elements no call
/// besides the logarithm's.
inline double VoidRatioOnTable(const project::PairTable& table, double p, SegmentLogMemo& memo) {
    if (memo.table == &table && memo.from <= p && p < memo.below)
        return memo.v1 +
               memo.rise * Log((p < kSmallestStress ? kSmallestStress : p) / memo.pa) / memo.log;
    return VoidRatioByScan(table, p, memo);
}

}  // namespace bermwise::engine
