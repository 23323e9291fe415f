// plot/chart.cpp - laying out a chart as a picture: frames, grids, ticks, bands and their key,
// rules, series, notes, legends and the title block.
#include "plot/chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plot/axis_scale.h"

namespace bermwise::plot {
namespace {

// Every text at least kSmallestText, so that it stays readable printed on an A4 sheet.
constexpr double kTitleSize = 18;
constexpr double kLabelSize = 14;
constexpr double kBandLabelSize = kSmallestText;
constexpr double kTop = 44;          // below the title
constexpr double kSubtitleTop = 60;  // below the title and its subtitle
constexpr double kLeft = 84;         // tick labels and the vertical axis title
constexpr double kBottom = 56;       // tick labels and the horizontal axis title
constexpr double kPanelGap = 24;
constexpr double kLegendLine = 24;  // the sample line in a legend row
constexpr double kLegendRow = 20;
constexpr Colour kFrameColour = Rgb(0x333333);
constexpr Colour kGridColour = Rgb(0xd9d9d9);
constexpr Colour kMinorGridColour = Rgb(0xeeeeee);
constexpr Colour kBandEdgeColour = Rgb(0x8a94a6);
constexpr Colour kHatchColour = Rgb(0xc3cbd8);
constexpr Colour kBandTextColour = Rgb(0x4a5568);
constexpr Colour kBlack = Rgb(0x000000);
// Alternate bands differ in lightness (and the second is hatched), not in hue alone, so that
// they stay apart printed in black and white.
constexpr Colour kBandTones[] = {Rgb(0xf7f9fc), Rgb(0xdfe5ee)};
constexpr double kHatchPitch = 9;

// The picture being laid out, in the few strokes the layout uses.
class Sheet {
public:
    Sheet(double width, double height) {
        picture_.width = width;
        picture_.height = height;
    }
    void Fill(double x, double y, double width, double height, Colour colour) {
        Add(platform::RectOp{x, y, width, height, colour, std::nullopt});
    }
    void Outline(double x, double y, double width, double height, Colour colour) {
        Add(platform::RectOp{x, y, width, height, std::nullopt, Pen(colour, 1)});
    }
    void Line(Point from, Point to, platform::Pen pen) {
        Add(platform::LineOp{from, to, std::move(pen)});
    }
    void Polyline(std::vector<Point> points, platform::Pen pen) {
        if (points.size() >= 2) Add(platform::PolylineOp{std::move(points), std::move(pen)});
    }
    void Marker(Point centre, MarkerShape shape, Colour colour, bool hollow) {
        Add(platform::MarkerOp{centre, 3, shape, colour, hollow});
    }
    void Text(Point at, std::string text, double size, Anchor anchor = Anchor::Start,
              Colour colour = kBlack, bool bold = false, double rotate = 0) {
        Add(platform::TextOp{at, std::move(text), size, anchor, colour, bold, rotate});
    }
    // A new clip region over the rectangle; its number for BeginClip.
    int DeclareClip(double x, double y, double width, double height) {
        Add(platform::DeclareClip{++regions_, x, y, width, height});
        return regions_;
    }
    void BeginClip(int region) { Add(platform::BeginClip{region}); }
    void EndClip() { Add(platform::EndClip{}); }
    [[nodiscard]] platform::Picture Done() { return std::move(picture_); }

    static platform::Pen Pen(Colour colour, double width, std::vector<double> dash = {}) {
        return platform::Pen{colour, width, std::move(dash)};
    }

private:
    template <class Op>
    void Add(Op op) {
        picture_.ops.emplace_back(std::in_place_type<Op>, std::move(op));
    }
    platform::Picture picture_;
    int regions_ = 0;
};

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
    if (axis.includeZero && !axis.log) range.Add(0);
    if (range.Empty()) return axis.log ? LogScale(1, 10) : LinearScale(0, 1, axis.ticks);
    if (axis.log) return LogScale(range.lo, range.hi);
    const double room = (range.hi - range.lo) * std::max(axis.headroom, 0.0);
    return LinearScale(range.lo, range.hi + room, axis.ticks);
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

// The bands whose label does not fit across; when the chart keys its bands, these are numbered.
bool FitsAcross(const Band& band, double x0, double x1) {
    return TextWidth(band.label, kBandLabelSize) <= x1 - x0 - 6;
}

// The text of band i's row in the key: its number and its label.
std::string KeyText(std::size_t i, const Band& band) {
    return std::to_string(i + 1) + "  " + band.label;
}

// The width of the legend column right of the frames: the widest series label, and with keyed
// bands the widest key row as well.
double LegendWidth(const Chart& chart, bool keyed) {
    double widest = 0;
    for (const Panel& panel : chart.panels) {
        for (const Series& s : panel.series) {
            if (!s.label.empty()) widest = std::max(widest, TextWidth(s.label, kLabelSize));
        }
    }
    double key = 0;
    if (keyed) {
        for (std::size_t i = 0; i < chart.bands.size(); ++i) {
            if (!chart.bands[i].label.empty()) {
                key = std::max(key, TextWidth(KeyText(i, chart.bands[i]), kBandLabelSize));
            }
        }
    }
    const double series = widest == 0 ? 0 : kLegendLine + 8 + widest + 16;
    return std::max(series, key == 0 ? 0 : key + 30);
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

// Where band i lies across the frame, [x0, x1]; empty (x1 <= x0) when it is not on the axis.
std::pair<double, double> BandSpan(const Frame& f, const Band& band) {
    // A band that starts at 0 starts at the axis on a log axis.
    const double from = std::max(band.from, f.x.log ? f.x.min : -1e300);
    const double to = std::max(band.to, from);
    if (!Shown(from, f.x.log) || !Shown(to, f.x.log)) return {0, 0};
    return {std::clamp(f.X(from), f.left, f.Right()), std::clamp(f.X(to), f.left, f.Right())};
}

// Thin diagonal lines across the band [x0, x1] of the frame, clipped to it.
void Hatch(Sheet& sheet, double x0, double x1, const Frame& f) {
    sheet.BeginClip(sheet.DeclareClip(x0, f.top, x1 - x0, f.height));
    const platform::Pen pen = Sheet::Pen(kHatchColour, 1);
    for (double x = x0 - f.height; x < x1; x += kHatchPitch) {
        sheet.Line({x, f.Bottom()}, {x + f.height, f.top}, pen);
    }
    sheet.EndClip();
}

// Draws the bands; with labels, writes their labels (or numbers, keyed) and returns the bands
// that are numbered.
std::vector<std::size_t> DrawBands(Sheet& sheet, const Frame& f, const std::vector<Band>& bands,
                                   bool labels, bool keyed) {
    std::vector<std::size_t> numbered;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        const auto [x0, x1] = BandSpan(f, band);
        if (x1 <= x0) continue;
        sheet.Fill(x0, f.top, x1 - x0, f.height, kBandTones[i % 2]);
        if (i % 2 == 1) Hatch(sheet, x0, x1, f);
        if (i > 0) sheet.Line({x0, f.top}, {x0, f.Bottom()}, Sheet::Pen(kBandEdgeColour, 1));
        if (!labels || band.label.empty()) continue;
        const double room = x1 - x0 - 6;
        if (FitsAcross(band, x0, x1)) {
            sheet.Text({x0 + 3, f.top + 4 + kBandLabelSize}, band.label, kBandLabelSize,
                       Anchor::Start, kBandTextColour);
        } else if (keyed) {
            // A number never vanishes: centred on the band, however narrow, and named in the key.
            sheet.Text({(x0 + x1) / 2, f.top + 4 + kBandLabelSize}, std::to_string(i + 1),
                       kBandLabelSize, Anchor::Middle, kBandTextColour, true);
            numbered.push_back(i);
        } else if (room >= kBandLabelSize &&
                   TextWidth(band.label, kBandLabelSize) <= f.height - 8) {
            // Too narrow to read across: the label runs down the band.
            sheet.Text({x0 + 3 + kBandLabelSize * 0.3, f.top + 5}, band.label, kBandLabelSize,
                       Anchor::Start, kBandTextColour, false, 90);
        }
    }
    return numbered;
}

void DrawGridAndFrame(Sheet& sheet, const Frame& f, bool xLabels, const std::string& xTitle,
                      const std::string& yTitle) {
    const platform::Pen grid = Sheet::Pen(kGridColour, 1);
    const platform::Pen minor = Sheet::Pen(kMinorGridColour, 1);
    if (f.x.log) {
        for (const double t : MinorLogTicks(f.x))
            sheet.Line({f.X(t), f.top}, {f.X(t), f.Bottom()}, minor);
    }
    if (f.y.log) {
        for (const double t : MinorLogTicks(f.y))
            sheet.Line({f.left, f.Y(t)}, {f.Right(), f.Y(t)}, minor);
    }
    for (const double t : f.x.ticks) sheet.Line({f.X(t), f.top}, {f.X(t), f.Bottom()}, grid);
    for (const double t : f.y.ticks) sheet.Line({f.left, f.Y(t)}, {f.Right(), f.Y(t)}, grid);
    sheet.Outline(f.left, f.top, f.width, f.height, kFrameColour);

    const platform::Pen tick = Sheet::Pen(kFrameColour, 1);
    for (const double t : f.y.ticks) {
        const double y = f.Y(t);
        sheet.Line({f.left - 5, y}, {f.left, y}, tick);
        sheet.Text({f.left - 8, y + kLabelSize * 0.35}, TickLabel(f.y, t), kLabelSize, Anchor::End);
    }
    sheet.Text({18, f.top + f.height / 2}, yTitle, kLabelSize, Anchor::Middle, kBlack, false, -90);
    if (!xLabels) return;
    for (const double t : f.x.ticks) {
        const double x = f.X(t);
        sheet.Line({x, f.Bottom()}, {x, f.Bottom() + 5}, tick);
        sheet.Text({x, f.Bottom() + 8 + kLabelSize}, TickLabel(f.x, t), kLabelSize, Anchor::Middle);
    }
    sheet.Text({f.left + f.width / 2, f.Bottom() + 44}, xTitle, kLabelSize, Anchor::Middle);
}

void DrawRule(Sheet& sheet, const Frame& f, const Rule& rule, bool xLog, bool yLog) {
    const platform::Pen pen = Sheet::Pen(rule.colour, rule.width, rule.dash);
    if (rule.vertical) {
        if (!Shown(rule.value, xLog)) return;
        const double x = f.X(rule.value);
        sheet.Line({x, f.top}, {x, f.Bottom()}, pen);
        return;
    }
    if (!Shown(rule.value, yLog)) return;
    const double y = f.Y(rule.value);
    sheet.Line({f.left, y}, {f.Right(), y}, pen);
}

// A rule's label over the series on a white ground, so that a line running under it (a layer
// name where an isochrone reaches the frame) cannot make it unreadable.
void DrawRuleLabel(Sheet& sheet, const Frame& f, const Rule& rule, bool xLog, bool yLog) {
    if (rule.label.empty() || !Shown(rule.value, rule.vertical ? xLog : yLog)) return;
    const double width = TextWidth(rule.label, kBandLabelSize);
    Point at;
    Anchor anchor = Anchor::End;
    double left = 0;
    if (rule.vertical) {
        at = {f.X(rule.value) + 3, f.Bottom() - 6};
        anchor = Anchor::Start;
        left = at.x;
    } else {
        const double y = f.Y(rule.value);
        at = {f.Right() - 4, rule.labelBelow ? y + kBandLabelSize + 1 : y - 4};
        left = at.x - width;
    }
    sheet.Fill(left - 2, at.y - kBandLabelSize, width + 4, kBandLabelSize + 3, Rgb(0xffffff));
    sheet.Text(at, rule.label, kBandLabelSize, anchor, rule.colour);
}

// The marker a series draws at its points, if any: a series of one point, or one without its
// line, is never invisible.
std::optional<MarkerShape> MarkerOf(const Series& s, std::size_t shownPoints) {
    if (s.marker) return s.marker;
    if (!s.line || shownPoints == 1) return MarkerShape::Circle;
    return std::nullopt;
}

void DrawSeries(Sheet& sheet, const Frame& f, const Series& s, bool xLog, bool yLog) {
    std::vector<Point> page;
    page.reserve(s.points.size());
    for (const Point& p : s.points) {
        if (!Shown(p.x, xLog) || !Shown(p.y, yLog)) continue;
        page.push_back({f.X(p.x), f.Y(p.y)});
    }
    const std::optional<MarkerShape> marker = MarkerOf(s, page.size());
    if (s.line) sheet.Polyline(page, Sheet::Pen(s.colour, s.width, s.dash));
    if (!marker) return;
    const auto every = static_cast<std::size_t>(s.line && s.markerEvery > 1 ? s.markerEvery : 1);
    const std::size_t first = every > 1 ? static_cast<std::size_t>(std::max(0, s.markerFirst)) : 0;
    for (std::size_t i = first; i < page.size(); i += every) {
        sheet.Marker(page[i], *marker, s.colour, s.hollowMarkers);
    }
}

void DrawNotes(Sheet& sheet, const Frame& f, const std::vector<Note>& notes, bool xLog, bool yLog) {
    for (const Note& note : notes) {
        if (!Shown(note.at.x, xLog) || !Shown(note.at.y, yLog)) continue;
        sheet.Text({f.X(note.at.x) + note.offset.x, f.Y(note.at.y) + note.offset.y}, note.text,
                   kBandLabelSize, note.anchor, note.colour);
    }
}

// The legend rows right of the frame from its top; returns where the next row would go.
double DrawLegend(Sheet& sheet, const Frame& f, const std::vector<Series>& series) {
    double y = f.top + 8;
    const double x = f.Right() + 14;
    for (const Series& s : series) {
        if (s.label.empty()) continue;
        const double mid = y + kLegendRow / 2;
        if (s.line)
            sheet.Line({x, mid}, {x + kLegendLine, mid}, Sheet::Pen(s.colour, s.width, s.dash));
        if (const auto marker = MarkerOf(s, 0)) {
            sheet.Marker({x + kLegendLine / 2, mid}, *marker, s.colour, s.hollowMarkers);
        }
        sheet.Text({x + kLegendLine + 8, mid + kLabelSize * 0.35}, s.label, kLabelSize);
        y += kLegendRow;
    }
    return y;
}

// The key of the numbered bands below the legend: "number  label" per row.
void DrawBandKey(Sheet& sheet, const Frame& f, double y, const std::vector<Band>& bands,
                 const std::vector<std::size_t>& numbered) {
    const double x = f.Right() + 14;
    y += numbered.empty() ? 0 : 6;
    for (const std::size_t i : numbered) {
        sheet.Text({x, y + kLegendRow / 2 + kBandLabelSize * 0.35}, KeyText(i, bands[i]),
                   kBandLabelSize, Anchor::Start, kBandTextColour);
        y += kLegendRow;
    }
}

// The title block along the bottom of the sheet: four framed cells side by side.
void DrawTitleBlock(Sheet& sheet, const TitleBlock& block, double top) {
    const double left = 8;
    const double width = kChartWidth - 16;
    const double height = kTitleBlockHeight - 8;
    const std::string* const fields[] = {&block.project, &block.target, &block.date,
                                         &block.program};
    const double cell = width / std::size(fields);
    sheet.Outline(left, top, width, height, kFrameColour);
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const double x = left + cell * static_cast<double>(i);
        if (i > 0) sheet.Line({x, top}, {x, top + height}, Sheet::Pen(kFrameColour, 1));
        sheet.Text({x + 6, top + height / 2 + kBandLabelSize * 0.35}, *fields[i], kBandLabelSize);
    }
}

// The data ranges of the chart's horizontal axis and of one panel's vertical axis, rules included.
Range XRange(const Chart& chart) {
    Range range;
    for (const Panel& panel : chart.panels) {
        for (const Series& s : panel.series) {
            for (const Point& p : s.points) {
                if (Shown(p.x, chart.x.log) && Shown(p.y, panel.y.log)) range.Add(p.x);
            }
        }
        for (const Rule& rule : panel.rules) {
            if (rule.vertical && Shown(rule.value, chart.x.log)) range.Add(rule.value);
        }
    }
    return range;
}

Range YRange(const Chart& chart, const Panel& panel) {
    Range range;
    for (const Series& s : panel.series) {
        for (const Point& p : s.points) {
            if (Shown(p.x, chart.x.log) && Shown(p.y, panel.y.log)) range.Add(p.y);
        }
    }
    for (const Rule& rule : panel.rules) {
        if (!rule.vertical && Shown(rule.value, panel.y.log)) range.Add(rule.value);
    }
    return range;
}

// Whether any band's label would not fit across the frame of that width.
bool AnyBandNeedsKey(const Chart& chart, const AxisScale& xScale, double width) {
    const Frame f{kLeft, kTop, width, 1, xScale, xScale, false};
    for (const Band& band : chart.bands) {
        const auto [x0, x1] = BandSpan(f, band);
        if (x1 > x0 && !band.label.empty() && !FitsAcross(band, x0, x1)) return true;
    }
    return false;
}

}  // namespace

platform::Picture LayOutChart(const Chart& chart) {
    const double height = kChartHeight + (chart.titleBlock ? kTitleBlockHeight : 0);
    Sheet sheet(kChartWidth, height);
    sheet.Text({kChartWidth / 2, 26}, chart.title, kTitleSize, Anchor::Middle, kBlack, true);
    if (!chart.subtitle.empty()) {
        sheet.Text({kChartWidth / 2, 26 + kTitleSize}, chart.subtitle, kBandLabelSize,
                   Anchor::Middle, kBandTextColour);
    }
    const double frameTop = chart.subtitle.empty() ? kTop : kSubtitleTop;
    if (chart.titleBlock) DrawTitleBlock(sheet, *chart.titleBlock, kChartHeight);
    if (chart.panels.empty()) return sheet.Done();

    const AxisScale xScale = ScaleFor(chart.x, XRange(chart));
    double right = std::max(24.0, LegendWidth(chart, false));
    if (chart.bandKey && AnyBandNeedsKey(chart, xScale, kChartWidth - kLeft - right)) {
        right = std::max(right, LegendWidth(chart, true));
    }
    const double width = kChartWidth - kLeft - right;
    const double gaps = kPanelGap * static_cast<double>(chart.panels.size() - 1);
    double shares = 0;
    for (const Panel& panel : chart.panels) shares += std::max(panel.heightShare, 0.01);
    const double available = kChartHeight - frameTop - kBottom - gaps;

    double top = frameTop;
    for (std::size_t i = 0; i < chart.panels.size(); ++i) {
        const Panel& panel = chart.panels[i];
        const double panelHeight = available * std::max(panel.heightShare, 0.01) / shares;
        const Frame f{kLeft,           top,    width,
                      panelHeight,     xScale, ScaleFor(panel.y, YRange(chart, panel)),
                      panel.y.reversed};
        const int clip = sheet.DeclareClip(f.left, f.top, f.width, f.height);
        const std::vector<std::size_t> numbered =
            DrawBands(sheet, f, chart.bands, i == 0, chart.bandKey);
        DrawGridAndFrame(sheet, f, i + 1 == chart.panels.size(), chart.x.title, panel.y.title);
        sheet.BeginClip(clip);
        for (const Rule& rule : panel.rules) DrawRule(sheet, f, rule, chart.x.log, panel.y.log);
        for (const Series& s : panel.series) DrawSeries(sheet, f, s, chart.x.log, panel.y.log);
        for (const Rule& rule : panel.rules) {
            DrawRuleLabel(sheet, f, rule, chart.x.log, panel.y.log);
        }
        sheet.EndClip();
        DrawNotes(sheet, f, panel.notes, chart.x.log, panel.y.log);
        const double below = DrawLegend(sheet, f, panel.series);
        DrawBandKey(sheet, f, below, chart.bands, numbered);
        top += panelHeight + kPanelGap;
    }
    return sheet.Done();
}

std::string RenderChart(const Chart& chart, std::string_view idPrefix) {
    return SvgDocument(LayOutChart(chart), kChartFonts, idPrefix);
}

}  // namespace bermwise::plot
