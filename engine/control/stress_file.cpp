// engine/control/stress_file.cpp - the stress file: per-layer loads at points in time,
// loaded plan rectangles, and the plan point under which the rectangles are evaluated.
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "engine/core/error_codes.h"
#include "platform/text_files.h"
#include "text/flag.h"
#include "text/number_text.h"
#include "text/paths.h"
#include "text/tokens.h"

namespace bermwise::engine {

namespace {

constexpr std::int16_t kStressFileMissing = Code(ErrorCode::StressFileMissing);
constexpr std::int16_t kStressFileUnreadable = Code(ErrorCode::StressFileUnreadable);

/// More tokens than any line of the file has: a longer line is one of the ignored kinds, so its
/// tokens need not be kept.
constexpr std::size_t kTokenSlots = 7;

/// Reads the lines into the stress-file tables. False when a value line has no "TIME" record to
/// go into, or when there are more records than the counts can hold.
bool ReadStressLines(const std::vector<std::string>& lines, EngineState& st) {
    std::array<std::string, kTokenSlots> items;
    constexpr int kCountLimit = std::numeric_limits<std::int16_t>::max();
    for (const std::string& line : lines) {
        std::int16_t n = 0;
        // A line too long for the slots is reported by a count no known kind of line has.
        (void)text::SplitTokens(line, items, n, "");
        if (n == 2 && items[0] == "TIME") {
            if (st.LoadTimes.Count() == kCountLimit) return false;
            LoadTimeRecord record;
            record.StartTime = text::NumericValue(items[1]);
            st.LoadTimes.Append(std::move(record));
        } else if (n == 2) {
            // The k-th value line of a record is the load of layer k; before the first record
            // there is nowhere to put it.
            if (st.LoadTimes.Empty()) return false;
            st.LoadTimes(st.LoadTimes.Count()).LayerLoads.Append(text::NumericValue(items[1]));
        } else if (n == 3 && items[0] == "FLOATPOINT") {
            st.PointX = text::NumericValue(items[1]);
            st.PointY = text::NumericValue(items[2]);
        } else if (n == 6 && items[0] == "FT") {
            if (st.RectLoads.Count() == kCountLimit) return false;
            RectLoadRecord rect;
            rect.StartTime = text::NumericValue(items[1]);
            rect.X1 = text::NumericValue(items[2]);
            rect.X2 = text::NumericValue(items[3]);
            rect.Y1 = text::NumericValue(items[4]);
            rect.Y2 = text::NumericValue(items[5]);
            st.RectLoads.Append(rect);
        }
    }
    return true;
}

/// Mid-elevation of every layer below the top of the first one, for the rectangle factors.
void SetLayerMidDepths(const project::ProjectData& project, EngineState& st) {
    const project::LayerSection& layers = project.Layers;
    st.LayerDepthCount = static_cast<std::int16_t>(layers.ModelCount);
    st.LayerMidDepth.Resize(layers.ModelCount);
    st.LayerInfluence.Resize(layers.ModelCount);
    const double top1 = layers.Models(1).TopElevation;
    for (int i = 1; i <= layers.ModelCount; ++i) {
        const double top = layers.Models(i).TopElevation;
        const double bottom =
            i < layers.ModelCount ? layers.Models(i + 1).TopElevation : layers.BottomElevation;
        st.LayerMidDepth(i) = (top + bottom) / 2.0 - top1;
    }
}

}  // namespace

void ReadStressFile(EngineState& st, const project::ProjectData& project) {
    if (project.Property.UseStressFile == 0) return;
    // Nothing of an earlier calculation's file may survive into this one, not even the point.
    st.LoadTimes.Clear();
    st.RectLoads.Clear();
    st.LoadTimeCount = 0;
    st.RectLoadCount = 0;
    st.PointX = 0.0;
    st.PointY = 0.0;
    st.RectLoadsOn = kFalse;
    st.LayerDepthCount = 0;
    const std::string& path = project.Property.StressFile;
    if (!text::FileExists(path)) {
        st.EngineError = kStressFileMissing;
        return;
    }
    const std::optional<std::vector<std::string>> lines = platform::Current().text->ReadLines(path);
    if (!lines || !ReadStressLines(*lines, st)) {
        // No record is left half-read for the loads to apply.
        st.LoadTimes.Clear();
        st.RectLoads.Clear();
        st.EngineError = kStressFileUnreadable;
        return;
    }
    st.LoadTimeCount = static_cast<std::int16_t>(st.LoadTimes.Count());
    st.RectLoadCount = static_cast<std::int16_t>(st.RectLoads.Count());
    if (st.RectLoadCount > 0) {
        st.RectLoadsOn = kTrue;
        SetLayerMidDepths(project, st);
    }
}

}  // namespace bermwise::engine
