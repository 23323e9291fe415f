// plot/chart.h - a chart as data (a title, one shared horizontal axis, panels stacked one
// above the other with their own vertical axes, line series, rules and notes, shaded bands along
// the horizontal axis with their key, a title block) laid out once as a picture that every
// painter draws, the SVG document being one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture.h"
#include "plot/svg_writer.h"

namespace bermwise::plot {

using platform::Colour;
using platform::MarkerShape;
using platform::Rgb;

/// One line of data in the chart's own units, drawn in order; points that a log axis cannot
/// show (x or y <= 0 there) and non-finite ones are left out. Told apart without colour by its
/// dash pattern and its markers; a series without its line (points only) shows the markers.
struct Series {
    std::string label;  ///< legend text; a series without one is not in the legend
    std::vector<Point> points;
    Colour colour = Rgb(0x1f4e9c);
    std::vector<double> dash;           ///< drawn and blank lengths [px]; empty for a solid line
    std::optional<MarkerShape> marker;  ///< a marker at every point as well
    /// With a marker and its line: markers at every markerEvery-th shown point only, from the
    /// markerFirst-th (from 0), so that lines of many points sharing their positions (the
    /// element mid-points of a depth chart) keep their markers apart and readable.
    int markerEvery = 1;
    int markerFirst = 0;
    bool hollowMarkers = false;  ///< markers outlined over white instead of filled
    bool line = true;            ///< false: the markers alone (a lone point is a circle)
    double width = 2;
};

/// An axis as the chart asks for it: its title (with the unit), log or linear, reversed
/// (values grow downwards, as settlement is drawn), whether 0 must lie on it, about how many
/// ticks a linear axis has, and the room a linear axis leaves above the largest value as a
/// fraction of the data's span (so that a line at the data's top stays off the frame).
struct AxisSpec {
    std::string title;
    bool log = false;
    bool reversed = false;
    bool includeZero = false;
    int ticks = 6;
    double headroom = 0;
};

/// A shaded span of the horizontal axis with its label (a construction stage in time).
struct Band {
    double from = 0;
    double to = 0;
    std::string label;
};

/// A straight line across a panel at one value of an axis (a target elevation, a layer
/// boundary, a day), with its label at the line's end inside the frame. The value lies on the
/// axis (the range takes it in).
struct Rule {
    double value = 0;
    bool vertical = false;  ///< at an x value (top to bottom); else at a y value (left to right)
    std::string label;
    Colour colour = Rgb(0x333333);
    std::vector<double> dash;
    double width = 1;
    /// A horizontal rule's label under the line instead of above it (the name of what lies
    /// below, as a layer below its top).
    bool labelBelow = false;
};

/// A text placed at a point given in the panel's data units (a figure written beside a curve).
struct Note {
    Point at;
    std::string text;
    Anchor anchor = Anchor::Start;
    Colour colour = Rgb(0x000000);
    Point offset = {0,
                    0};  ///< moved by this on the sheet [px, y down], to stand clear of the point
};

/// One plot area with its vertical axis and series; heightShare is its part of the height.
struct Panel {
    AxisSpec y;
    std::vector<Series> series;
    std::vector<Rule> rules;  ///< drawn over the bands and grid, under the series
    std::vector<Note> notes;  ///< drawn last
    double heightShare = 1;
};

/// The sheet's title block below the chart: the project file, the target, the date of the
/// calculation and the program with its version, each as the text to show (empty fields are
/// left blank).
struct TitleBlock {
    std::string project;
    std::string target;
    std::string date;
    std::string program;
};

struct Chart {
    std::string title;
    std::string subtitle;  ///< a line in smaller text below the title (what the chart shows)
    AxisSpec x;
    std::vector<Panel> panels;
    std::vector<Band> bands;  ///< drawn in every panel; labelled in the top one
    /// Bands whose label does not fit across get a number instead (from 1 in band order, in a
    /// circle at the band's top), and a key below the top panel's legend lists "number label".
    /// False: such a label runs down the band where it fits, else it is left out.
    bool bandKey = false;
    std::optional<TitleBlock> titleBlock;  ///< adds kTitleBlockHeight below the chart
};

/// Picture size in user units (pixels at 96 dpi), without a title block.
inline constexpr double kChartWidth = 800;
inline constexpr double kChartHeight = 480;
/// The height a title block adds below the chart.
inline constexpr double kTitleBlockHeight = 32;
/// The charts are drawn to be printed kChartWidth wide across kPrintWidthMm, an A4 sheet less
/// its margins, where no text is smaller than kSmallestTextPt: no text of a chart is smaller
/// than kSmallestText user units.
inline constexpr double kPrintWidthMm = 180;
inline constexpr double kSmallestTextPt = 8;
inline constexpr double kSmallestText = 13;
static_assert(kSmallestText * kPrintWidthMm / kChartWidth >= kSmallestTextPt * 25.4 / 72);

/// The chart laid out as a picture for any painter: white background, the title on top, each
/// panel with a frame, grid lines at the ticks of its axes, tick labels and axis titles, its
/// bands, rules and series clipped to the frame (markers at their shapes), its notes, and its
/// legend to the right of it (the band key below the first one's); the bands shaded in every
/// panel with light alternate tones and their labels along the top of the first one wherever
/// they fit; the title block, when there is one, along the bottom. The ranges of the axes are
/// the nice ranges around the data and the rules (axis_scale.h). A chart without panels gives an
/// empty picture with its title.
[[nodiscard]] platform::Picture LayOutChart(const Chart& chart);

/// The chart as one SVG 1.1 document (UTF-8): LayOutChart painted by SvgDocument in kChartFonts.
/// idPrefix names its clip paths (see SvgDocument): one of its own per chart of a page.
[[nodiscard]] std::string RenderChart(const Chart& chart, std::string_view idPrefix = "plot");

/// The fonts of the charts' text: a Japanese Gothic where there is one, else any sans-serif.
inline constexpr char kChartFonts[] = "IPAPGothic, 'IPA PGothic', 'MS PGothic', sans-serif";

}  // namespace bermwise::plot
