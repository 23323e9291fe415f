// monitoring/readings_charts.cpp - the readings as points on the settlement charts, and the
// charts of Asaoka's and the hyperbolic method.
#include "monitoring/readings_charts.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace bermwise::monitoring {
namespace {

using plot::Language;

// Filled by position in the two tables below. All members have the same type, so a text added or
// moved in one place only would still compile and show up under the wrong label.
struct Words {
    const char* readings;
    const char* asaokaTitle;
    const char* previous;
    const char* current;
    const char* resampled;
    const char* asaokaLine;
    const char* diagonal;
    const char* final;
    const char* hyperbolicTitle;
    const char* elapsed;
    const char* ratio;
    const char* hyperbolicLine;
};

constexpr Words kJapanese{"沈下板の読み",
                          "浅岡法",
                          "沈下量 s(i-1) [m]",
                          "沈下量 s(i) [m]",
                          "読み（等間隔に補間）",
                          "回帰直線 s(i) = b0 + b1 s(i-1)",
                          "45°線 s(i) = s(i-1)",
                          "最終沈下量",
                          "双曲線法",
                          "t - t0 [日]",
                          "(t - t0) / (s - s0) [日/m]",
                          "回帰直線 α + β (t - t0)"};

constexpr Words kEnglish{"Settlement-plate readings",
                         "Asaoka's method",
                         "Settlement s(i-1) [m]",
                         "Settlement s(i) [m]",
                         "Readings (resampled)",
                         "Fitted line s(i) = b0 + b1 s(i-1)",
                         "45° line s(i) = s(i-1)",
                         "Final settlement",
                         "Hyperbolic method",
                         "t - t0 [days]",
                         "(t - t0) / (s - s0) [days/m]",
                         "Fitted line α + β (t - t0)"};

const Words& WordsOf(Language language) {
    // Any language other than English gets the Japanese words.
    return language == Language::English ? kEnglish : kJapanese;
}

// Paired by index with kPointShapes. Points takes its remainder from the number of shapes, so
// there must be at least as many colours.
constexpr plot::Colour kPointColours[] = {plot::Rgb(0xc0392b), plot::Rgb(0x2e7d32),
                                          plot::Rgb(0x6a1b9a), plot::Rgb(0xe67e22)};
constexpr plot::MarkerShape kPointShapes[] = {plot::MarkerShape::Diamond, plot::MarkerShape::Square,
                                              plot::MarkerShape::Triangle,
                                              plot::MarkerShape::Cross};

plot::Series Points(std::string label, int index) {
    // The styles repeat after four: index 5 looks like index 1, a green square.
    const auto i = static_cast<std::size_t>(index) % std::size(kPointShapes);
    plot::Series s;
    s.label = std::move(label);
    s.colour = kPointColours[i];
    s.marker = kPointShapes[i];
    // Markers only; LineSeries makes the series that are drawn as lines.
    s.line = false;
    return s;
}

plot::Series LineSeries(std::string label, plot::Colour colour, std::vector<plot::Point> points,
                        std::vector<double> dash = {}) {
    plot::Series s;
    s.label = std::move(label);
    s.colour = colour;
    s.points = std::move(points);
    s.dash = std::move(dash);
    s.width = 1.5;
    return s;
}

std::string Metres(double value) { return plot::ShortNumber(value) + " m"; }

std::string Titled(const char* title, const std::string& plate) {
    // Gives "Asaoka's method (P1)" for plate P1 and the bare title for a file without plate names.
    return plate.empty() ? std::string(title) : std::string(title) + " (" + plate + ")";
}

}  // namespace

void AddReadings(plot::Chart& chart, const PlateReadings& plate, Language language, int index) {
    // front() on an empty vector is undefined, so a chart without panels is left as it is.
    if (chart.panels.empty()) return;
    const Words& words = WordsOf(language);
    plot::Series s = Points(
        plate.plate.empty() ? words.readings : std::string(words.readings) + " " + plate.plate,
        index);
    for (const Reading& r : plate.readings) s.points.push_back({r.day, r.settlement});
    chart.panels.front().series.push_back(std::move(s));
}

plot::Chart AsaokaChart(const AsaokaFit& fit, Language language, const std::string& plate) {
    const Words& words = WordsOf(language);
    plot::Chart chart;
    chart.title = Titled(words.asaokaTitle, plate);
    chart.x = plot::AxisSpec{words.previous};
    plot::Panel panel;
    panel.y = plot::AxisSpec{words.current};
    plot::Series points = Points(words.resampled, 0);
    // Each sample is paired with the one before it, so n samples give n - 1 points: 0.10, 0.18,
    // 0.24 become (0.10, 0.18) and (0.18, 0.24).
    for (std::size_t i = 1; i < fit.samples.size(); ++i)
        points.points.push_back({fit.samples[i - 1], fit.samples[i]});
    const auto [low, high] = std::minmax_element(fit.samples.begin(), fit.samples.end());
    double from = *low, to = *high;
    // The final settlement is where s = b0 + b1 s, that is b0 / (1 - b1): with b0 = 0.1 and b1 =
    // 0.8 it is 0.5. For b1 of 1 or more the steps do not shrink towards a limit, so the range,
    // the rule, the note and the crossing point all depend on this flag.
    const bool hasFinal = fit.b1 > 0 && fit.b1 < 1;
    // The final settlement usually lies beyond the last sample, and both lines must reach it for
    // the crossing to be seen.
    if (hasFinal) to = std::max(to, fit.finalSettlement);
    // Five percent more at the upper end, so the crossing does not sit at the end of the lines:
    // samples from 0 to 0.4 with a final 0.5 give to = 0.525.
    to += 0.05 * (to - from);
    panel.series.push_back(
        LineSeries(words.asaokaLine, plot::Rgb(0x1f4e9c),
                   {{from, fit.b0 + fit.b1 * from}, {to, fit.b0 + fit.b1 * to}}));
    // Same x range as the fitted line. A point on this line has s(i) = s(i-1), which means no
    // further settlement.
    panel.series.push_back(
        LineSeries(words.diagonal, plot::Rgb(0x555555), {{from, from}, {to, to}}, {6, 4}));
    panel.series.push_back(std::move(points));
    if (hasFinal) {
        // The rule at the final settlement, its value written left of it near the bottom.
        panel.rules.push_back({fit.finalSettlement, true, "", plot::Rgb(0xc0392b), {3, 3}, 1});
        // The text ends at the rule, and its trailing blank keeps the value clear of it.
        panel.notes.push_back({{fit.finalSettlement, from + 0.03 * (to - from)},
                               std::string(words.final) + " " + Metres(fit.finalSettlement) + " ",
                               plot::Anchor::End,
                               plot::Rgb(0xc0392b)});
        // Style 1 sets the crossing apart from the samples, which use style 0. It lies on the 45°
        // line, so both coordinates are the final settlement.
        plot::Series crossing = Points("", 1);
        crossing.points.push_back({fit.finalSettlement, fit.finalSettlement});
        panel.series.push_back(std::move(crossing));
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

plot::Chart HyperbolicChart(const HyperbolicFit& fit, std::span<const Reading> readings,
                            Language language, const std::string& plate) {
    const Words& words = WordsOf(language);
    plot::Chart chart;
    chart.title = Titled(words.hyperbolicTitle, plate);
    chart.x = plot::AxisSpec{words.elapsed, false, false, true};
    plot::Panel panel;
    panel.y = plot::AxisSpec{words.ratio, false, false, true};
    plot::Series points = Points(words.readings, 0);
    // Largest t plotted, which sets how far the fitted line runs. It stays 0 when no reading
    // qualifies, and the line then shrinks to a single point.
    double last = 0;
    for (const Reading& r : readings) {
        const double t = r.day - fit.t0;
        // Readings up to t0 are not part of the fit's time range, and a settlement equal to s0
        // would divide by zero. Both are skipped before last is updated.
        if (t <= 0 || r.settlement == fit.s0) continue;
        // With t0 = 10 and s0 = 0.2, a reading of 0.5 on day 40 gives t = 30 and the ratio 30 /
        // 0.3 = 100.
        points.points.push_back({t, t / (r.settlement - fit.s0)});
        last = std::max(last, t);
    }
    // A straight line needs only its two ends: alpha = 40, beta = 2 and last = 30 run from (0, 40)
    // to (30, 100).
    panel.series.push_back(LineSeries(words.hyperbolicLine, plot::Rgb(0x1f4e9c),
                                      {{0, fit.alpha}, {last, fit.alpha + fit.beta * last}}));
    panel.series.push_back(std::move(points));
    // Placed near the left edge at the height of the line's right end. As t grows, t / (α + β t)
    // tends to 1/β, hence s0 + 1/β: with β = 2 that is 0.5 m beyond s0.
    panel.notes.push_back({{0.05 * last, fit.alpha + fit.beta * last},
                           std::string(words.final) + " s0 + 1/β = " + Metres(fit.finalSettlement),
                           plot::Anchor::Start,
                           plot::Rgb(0xc0392b)});
    chart.panels.push_back(std::move(panel));
    return chart;
}

}  // namespace bermwise::monitoring
