// plot/chart.cpp - laying out and drawing a chart: frames, grids, ticks, bands, series, legends.
#include "plot/chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "plot/axis_scale.h"

namespace bermwise::plot {
namespace {

// Lays a chart out on a page of fixed size and writes it through one SvgWriter. RenderChart first
// finds a horizontal range over all panels, so that they share one scale, then gives each panel
// its own vertical scale and a Frame that maps data to page coordinates. The drawing helpers take
// that Frame and paint in call order, later shapes over earlier ones: bands, grid and frame,
// clipped series, legend. The same Shown test picks the points for the ranges and for the lines,
// so a point that is left out does not stretch an axis.
constexpr double kTitleSize = 16;
constexpr double kLabelSize = 12;
constexpr double kBandLabelSize = 10;
constexpr double kTop = 44;     // below the title
constexpr double kLeft = 84;    // tick labels and the vertical axis title
constexpr double kBottom = 56;  // tick labels and the horizontal axis title
constexpr double kPanelGap = 24;
constexpr double kLegendLine = 24;  // the sample line in a legend row
constexpr double kLegendRow = 18;
constexpr char kFrameColour[] = "#333333";
constexpr char kGridColour[] = "#d9d9d9";
constexpr char kMinorGridColour[] = "#eeeeee";
const char* const kBandTones[] = {"#e8eef7", "#f6f1e4"};

// Starts inverted, so the first Add sets both ends and a range that got no value reports Empty.
struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    [[nodiscard]] bool Empty() const { return lo > hi; }
};

bool Shown(double v, bool log) { return std::isfinite(v) && (!log || v > 0); }

AxisScale ScaleFor(const AxisSpec& axis, Range range) {
    // Zero goes in before the test for an empty range: without data, an axis that must include
    // zero becomes LinearScale(0, 0), which widens to -1 to 1, while other linear axes get 0 to 1.
    if (axis.includeZero && !axis.log) range.Add(0);
    if (range.Empty()) return axis.log ? LogScale(1, 10) : LinearScale(0, 1);
    return axis.log ? LogScale(range.lo, range.hi) : LinearScale(range.lo, range.hi);
}

// A frame on the page and the scales that map data into it.
struct Frame {
    double left, top, width, height;
    AxisScale x, y;
    bool yReversed;

    [[nodiscard]] double X(double v) const { return left + AxisFraction(x, v) * width; }
    // Page coordinates grow downwards, so a plain axis measures up from the bottom edge. With top
    // 44 and height 380, the fraction 0.25 lies at 329, or at 139 when reversed.
    [[nodiscard]] double Y(double v) const {
        const double f = AxisFraction(y, v);
        return yReversed ? top + f * height : top + height - f * height;
    }
    [[nodiscard]] double Bottom() const { return top + height; }
    [[nodiscard]] double Right() const { return left + width; }
};

// The widest label of all panels sets one width, so that the frames of stacked panels end at the
// same right edge.
double LegendWidth(const std::vector<Panel>& panels) {
    double widest = 0;
    for (const Panel& panel : panels) {
        for (const Series& s : panel.series) {
            if (!s.label.empty()) widest = std::max(widest, TextWidth(s.label, kLabelSize));
        }
    }
    // Has to match DrawLegend: 14 to the sample line, 24 for the line and 8 before the text leave
    // 2 units after the widest label.
    return widest == 0 ? 0 : kLegendLine + 8 + widest + 16;
}

// Minor ticks of a log axis: 2 to 9 times each decade inside the axis.
std::vector<double> MinorLogTicks(const AxisScale& scale) {
    std::vector<double> minor;
    // Repeated multiplication can leave decade a rounding error below max; the 0.999 stops it from
    // starting another decade beyond the axis. An axis from 1 to 100 gives 2 to 9 and 20 to 90.
    for (double decade = scale.min; decade < scale.max * 0.999; decade *= 10) {
        for (int k = 2; k <= 9; ++k) minor.push_back(decade * k);
    }
    return minor;
}

void DrawBands(SvgWriter& svg, const Frame& f, const std::vector<Band>& bands, bool labels) {
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        // A band that starts at 0 starts at the axis on a log axis.
        const double from = std::max(band.from, f.x.log ? f.x.min : -1e300);
        // A band that ends before its start gets zero width and is skipped below. On a log axis
        // from 1, a band from 0 to 0.5 becomes 1 to 1.
        const double to = std::max(band.to, from);
        if (!Shown(from, f.x.log) || !Shown(to, f.x.log)) continue;
        // Bands are drawn outside the clip group, so they are cut to the frame here.
        const double x0 = std::clamp(f.X(from), f.left, f.Right());
        const double x1 = std::clamp(f.X(to), f.left, f.Right());
        if (x1 <= x0) continue;
        // The tone follows the index in the list, so a skipped band still uses up its turn and the
        // others keep their colour in every panel.
        svg.Rect(x0, f.top, x1 - x0, f.height, Filled(kBandTones[i % 2]));
        if (i > 0) svg.Line({x0, f.top}, {x0, f.Bottom()}, Stroke("#a0a8b8", 1, "2 3"));
        if (!labels || band.label.empty()) continue;
        const double room = x1 - x0 - 6;
        if (TextWidth(band.label, kBandLabelSize) <= room) {
            svg.Text({x0 + 3, f.top + 13}, band.label,
                     TextStyle{kBandLabelSize, Anchor::Start, "#4a5568"});
        } else if (room >= kBandLabelSize &&
                   TextWidth(band.label, kBandLabelSize) <= f.height - 8) {
            // Too narrow to read across: the label runs down the band.
            svg.Text({x0 + 3 + kBandLabelSize * 0.3, f.top + 5}, band.label,
                     TextStyle{kBandLabelSize, Anchor::Start, "#4a5568", false, 90});
        }
    }
}

// Minor lines come first, then the tick lines, then the frame, so that the stronger line stays on
// top where they meet. Without xLabels the vertical grid lines are still drawn.
void DrawGridAndFrame(SvgWriter& svg, const Frame& f, bool xLabels, const std::string& xTitle,
                      const std::string& yTitle) {
    const Paint grid = Stroke(kGridColour, 1);
    const Paint minor = Stroke(kMinorGridColour, 1);
    if (f.x.log) {
        for (const double t : MinorLogTicks(f.x))
            svg.Line({f.X(t), f.top}, {f.X(t), f.Bottom()}, minor);
    }
    if (f.y.log) {
        for (const double t : MinorLogTicks(f.y))
            svg.Line({f.left, f.Y(t)}, {f.Right(), f.Y(t)}, minor);
    }
    for (const double t : f.x.ticks) svg.Line({f.X(t), f.top}, {f.X(t), f.Bottom()}, grid);
    for (const double t : f.y.ticks) svg.Line({f.left, f.Y(t)}, {f.Right(), f.Y(t)}, grid);
    svg.Rect(f.left, f.top, f.width, f.height, Stroke(kFrameColour, 1));

    const Paint tick = Stroke(kFrameColour, 1);
    for (const double t : f.y.ticks) {
        const double y = f.Y(t);
        svg.Line({f.left - 5, y}, {f.left, y}, tick);
        svg.Text({f.left - 8, y + kLabelSize * 0.35}, TickLabel(f.y, t),
                 TextStyle{kLabelSize, Anchor::End});
    }
    svg.Text({18, f.top + f.height / 2}, yTitle,
             TextStyle{kLabelSize, Anchor::Middle, "#000000", false, -90});
    if (!xLabels) return;
    for (const double t : f.x.ticks) {
        const double x = f.X(t);
        svg.Line({x, f.Bottom()}, {x, f.Bottom() + 5}, tick);
        svg.Text({x, f.Bottom() + 8 + kLabelSize}, TickLabel(f.x, t),
                 TextStyle{kLabelSize, Anchor::Middle});
    }
    svg.Text({f.left + f.width / 2, f.Bottom() + 44}, xTitle,
             TextStyle{kLabelSize, Anchor::Middle});
}

// A point left out makes no gap: its neighbours follow each other directly in the polyline.
void DrawSeries(SvgWriter& svg, const Frame& f, const Series& s, bool xLog, bool yLog) {
    std::vector<Point> page;
    page.reserve(s.points.size());
    for (const Point& p : s.points) {
        if (!Shown(p.x, xLog) || !Shown(p.y, yLog)) continue;
        page.push_back({f.X(p.x), f.Y(p.y)});
    }
    const Paint line = Stroke(s.color, s.width, s.dash);
    svg.Polyline(page, line);
    // A single point has no line segment to show, so it gets a dot even without markers.
    if (s.markers || page.size() == 1) {
        for (const Point& p : page) svg.Circle(p, 3, Filled(s.color));
    }
}

void DrawLegend(SvgWriter& svg, const Frame& f, const std::vector<Series>& series) {
    double y = f.top + 8;
    const double x = f.Right() + 14;
    for (const Series& s : series) {
        if (s.label.empty()) continue;
        svg.Line({x, y + kLegendRow / 2}, {x + kLegendLine, y + kLegendRow / 2},
                 Stroke(s.color, s.width, s.dash));
        if (s.markers) svg.Circle({x + kLegendLine / 2, y + kLegendRow / 2}, 3, Filled(s.color));
        svg.Text({x + kLegendLine + 8, y + kLegendRow / 2 + kLabelSize * 0.35}, s.label,
                 TextStyle{kLabelSize});
        y += kLegendRow;
    }
}

}  // namespace

std::string RenderChart(const Chart& chart) {
    SvgWriter svg(kChartWidth, kChartHeight, kChartFonts);
    svg.Text({kChartWidth / 2, 26}, chart.title,
             TextStyle{kTitleSize, Anchor::Middle, "#000000", true});
    // Has to come before the layout: with no panels, size() - 1 below would wrap round to a huge
    // count of gaps.
    if (chart.panels.empty()) return svg.Finish();

    Range xRange;
    for (const Panel& panel : chart.panels) {
        for (const Series& s : panel.series) {
            for (const Point& p : s.points) {
                if (Shown(p.x, chart.x.log) && Shown(p.y, panel.y.log)) xRange.Add(p.x);
            }
        }
    }
    const AxisScale xScale = ScaleFor(chart.x, xRange);

    const double right = std::max(24.0, LegendWidth(chart.panels));
    const double width = kChartWidth - kLeft - right;
    const double gaps = kPanelGap * static_cast<double>(chart.panels.size() - 1);
    double shares = 0;
    // The floor keeps the sum positive for the division below. The height formula must use the
    // same floor, or the panels would not fill the available height.
    for (const Panel& panel : chart.panels) shares += std::max(panel.heightShare, 0.01);
    const double available = kChartHeight - kTop - kBottom - gaps;

    double top = kTop;
    for (std::size_t i = 0; i < chart.panels.size(); ++i) {
        const Panel& panel = chart.panels[i];
        Range yRange;
        for (const Series& s : panel.series) {
            for (const Point& p : s.points) {
                if (Shown(p.x, chart.x.log) && Shown(p.y, panel.y.log)) yRange.Add(p.y);
            }
        }
        // Two panels with shares 0.6 and 0.4 have 480 - 44 - 56 - 24 = 356 units to divide and get
        // 213.6 and 142.4.
        const double height = available * std::max(panel.heightShare, 0.01) / shares;
        const Frame f{kLeft,           top, width, height, xScale, ScaleFor(panel.y, yRange),
                      panel.y.reversed};
        // Clip names must differ within the document, hence the panel number.
        const std::string clip = "plot" + std::to_string(i + 1);
        svg.DefineClip(clip, f.left, f.top, f.width, f.height);
        DrawBands(svg, f, chart.bands, i == 0);
        DrawGridAndFrame(svg, f, i + 1 == chart.panels.size(), chart.x.title, panel.y.title);
        svg.ClipGroup(clip);
        for (const Series& s : panel.series) DrawSeries(svg, f, s, chart.x.log, panel.y.log);
        svg.EndGroup();
        // After EndGroup, because the legend lies to the right of the frame and the clip would
        // hide it.
        DrawLegend(svg, f, panel.series);
        top += height + kPanelGap;
    }
    return svg.Finish();
}

}  // namespace bermwise::plot
