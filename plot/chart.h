// plot/chart.h - a chart as data (a title, one shared horizontal axis, panels stacked one
// above the other with their own vertical axes and line series, shaded bands along the
// horizontal axis) and its drawing as an SVG 1.1 picture.
#pragma once

#include <string>
#include <vector>

#include "plot/svg_writer.h"

namespace bermwise::plot {

/// One line of data in the chart's own units, drawn in order; points that a log axis cannot
/// show (x or y <= 0 there) and non-finite ones are left out.
struct Series {
    std::string label;  ///< legend text; a series without one is not in the legend
    std::vector<Point> points;
    std::string color = "#1f4e9c";
    std::string dash;      ///< stroke-dasharray; empty for a solid line
    bool markers = false;  ///< a dot at every point as well
    double width = 2;
};

/// An axis as the chart asks for it: its title (with the unit), log or linear, reversed
/// (values grow downwards, as settlement is drawn), and whether 0 must lie on it.
struct AxisSpec {
    std::string title;
    bool log = false;
    bool reversed = false;
    bool includeZero = false;
};

/// A shaded span of the horizontal axis with its label (a construction stage in time).
struct Band {
    double from = 0;
    double to = 0;
    std::string label;
};

/// One plot area with its vertical axis and series; heightShare is its part of the height.
struct Panel {
    AxisSpec y;
    std::vector<Series> series;
    double heightShare = 1;
};

struct Chart {
    std::string title;
    AxisSpec x;
    std::vector<Panel> panels;
    std::vector<Band> bands;  ///< drawn in every panel; labelled in the top one
};

/// Picture size in user units (pixels at 96 dpi).
inline constexpr double kChartWidth = 800;
inline constexpr double kChartHeight = 480;

/// The chart as one SVG 1.1 document (UTF-8): white background, the title on top, each panel
/// with a frame, grid lines at the ticks of its axes, tick labels and axis titles, its series
/// clipped to the frame, and its legend to the right of it; the bands shaded in every panel
/// with light alternate tones and their labels along the top of the first one wherever they fit.
/// The ranges of the axes are the nice ranges around the data (axis_scale.h). A chart without
/// panels gives an empty picture with its title.
[[nodiscard]] std::string RenderChart(const Chart& chart);

/// The fonts of the charts' text: a Japanese Gothic where there is one, else any sans-serif.
inline constexpr char kChartFonts[] = "IPAPGothic, 'IPA PGothic', 'MS PGothic', sans-serif";

}  // namespace bermwise::plot
