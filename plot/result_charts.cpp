// plot/result_charts.cpp - the charts of a project's results by kind, the reading of the result
// section and the labels both the time and the depth charts share.
#include "plot/result_charts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text_files.h"
#include "plot/result_parts.h"

namespace bermwise::plot {
namespace parts {

namespace {
// Routes a chart request by kind to the builders of the time, depth and progress charts, and holds
// the small readers and labels they share. BuildChart picks the builder and adds the title block;
// ChartSheetOf and ChartSvg take its result on to a picture or SVG text. CanDraw decides
// beforehand whether the project, or the curves in the options, hold enough data, and DegreeChart
// and LayerChart index the curves on the strength of that answer. Steps, elements and items count
// from 1, and the bounds come from OutputSteps and MeshElements, so callers loop up to those
// before using the readers.
constexpr CommonWords kJapanese{"日", "経過時間 [日]", "標高 [m]", "ステージ"};
constexpr CommonWords kEnglish{"days", "Time [days]", "Elevation [m]", "Stage"};
}  // namespace

const CommonWords& CommonWordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

// Takes the smaller of the declared and the stored count, so a k from 1 to this result has a
// record behind it. The Step readers below don't check k themselves.
int OutputSteps(const project::ResultSection& r) { return std::min(r.StepCount, r.Steps.Count()); }
double StepTime(const project::ResultSection& r, int k) { return r.Steps(k).Time; }
// The sign is turned so that settlement counts positive: a displacement of -0.25 gives 0.25.
double StepSettlement(const project::ResultSection& r, int k) { return -r.Steps(k).Displacement; }
double StepSurface(const project::ResultSection& r, int k) { return r.Steps(k).Bank; }
double StepFill(const project::ResultSection& r, int k) { return r.Steps(k).BankHeight; }
int MeshElements(const project::ResultSection& r) {
    // Depth holds the element boundaries, one more than the elements: 11 depths bound at most 10
    // elements. With no depths this is -1, so test it with < 1 rather than == 0.
    return std::min(r.Divisions.Count, r.Divisions.Depth.Count() - 1);
}
double ElementMid(const project::ResultSection& r, int e) {
    return (static_cast<double>(r.Divisions.Depth(e)) + r.Divisions.Depth(e + 1)) / 2;
}
std::optional<double> ElementValue(const project::ResultSection& r, int k, int e, int item) {
    const project::ResultStep& step = r.Steps(k);
    // Rows may differ in length, so a missing element or item gives nullopt. Only the upper ends
    // of e and item are checked, and k must already be within OutputSteps.
    if (e > step.Values.Count() || item > step.Values(e).Count()) return std::nullopt;
    return step.Values(e)(item);
}

Series MakeSeries(std::string label, Colour colour, std::vector<double> dash) {
    Series series;
    series.label = std::move(label);
    series.colour = colour;
    series.dash = std::move(dash);
    return series;
}

std::string TimeLabel(double days, Language language) {
    return "t = " + ShortNumber(days) + " " + CommonWordsOf(language).days;
}

}  // namespace parts

std::string_view ChartName(ChartKind kind) noexcept {
    switch (kind) {
        case ChartKind::Settlement:
            return "settlement";
        case ChartKind::SettlementLog:
            return "settlement-log";
        case ChartKind::Surface:
            return "surface";
        case ChartKind::Isochrones:
            return "isochrones";
        case ChartKind::Stress:
            return "stress";
        case ChartKind::Consolidation:
            return "consolidation";
        case ChartKind::ConsolidationLog:
            return "consolidation-log";
        case ChartKind::LayerSettlement:
            return "layer-settlement";
    }
    return "settlement";
}

std::optional<ChartKind> ChartNamed(std::string_view name) noexcept {
    // Searches kAllCharts through ChartName, so a new kind must be in both to be found by its
    // name.
    for (const ChartKind kind : kAllCharts) {
        if (ChartName(kind) == name) return kind;
    }
    return std::nullopt;
}

bool HasResults(const project::ProjectData& project) {
    return parts::OutputSteps(project.Results) > 0;
}

bool IsTimeChart(ChartKind kind) noexcept {
    return kind == ChartKind::Settlement || kind == ChartKind::SettlementLog ||
           kind == ChartKind::Surface;
}

bool CanDraw(ChartKind kind, const project::ProjectData& project) {
    // Without options there are no curves to look at, so these kinds are refused here even if a
    // caller holds curves; such a caller needs the overload below.
    if (NeedsCurves(kind)) return false;
    return IsTimeChart(kind) ? HasResults(project) : HasElementValues(project);
}

bool CanDraw(ChartKind kind, const project::ProjectData& project, const ChartOptions& options) {
    if (!NeedsCurves(kind)) return CanDraw(kind, project);
    const StepCurves* curves = options.curves;
    // DegreeChart and LayerChart read settlement at every step index, so its length must match the
    // number of steps.
    if (curves == nullptr || curves->Steps() == 0 || curves->settlement.size() != curves->Steps())
        return false;
    if (kind == ChartKind::LayerSettlement) {
        // The compressions are one flat array over steps and layers: 200 steps of 3 layers need
        // exactly 600 entries.
        return curves->layerCount > 0 &&
               curves->layerCompression.size() ==
                   curves->Steps() * static_cast<std::size_t>(curves->layerCount);
    }
    // DegreeChart divides by this value, so zero, negative and NaN are all refused.
    return curves->finalSettlement && *curves->finalSettlement > 0;
}

bool NeedsCurves(ChartKind kind) noexcept {
    return kind == ChartKind::Consolidation || kind == ChartKind::ConsolidationLog ||
           kind == ChartKind::LayerSettlement;
}

std::vector<Band> StageBands(const project::ProjectData& project, Language language) {
    std::vector<Band> bands;
    double start = 0;
    const int stages = std::min(project.Process.StageCount, project.Process.Stages.Count());
    for (int j = 1; j <= stages; ++j) {
        const project::StageRecord& stage = project.Process.Stages(j);
        const double days = stage.Days;
        // Written as a negation so that NaN is skipped too. A skipped stage leaves start alone but
        // still uses up its number: unlabelled stages of 10, 0 and 20 days give "Stage 1" from 0
        // to 10 and "Stage 3" from 10 to 30.
        if (!(days > 0)) continue;
        std::string label = stage.Label;
        if (label.empty())
            label = std::string(parts::CommonWordsOf(language).stage) + " " + std::to_string(j);
        bands.push_back({start, start + days, std::move(label)});
        start += days;
    }
    return bands;
}

std::optional<TitleBlock> TitleBlockOf(const ChartOptions& options) {
    // The target doesn't count here: a target alone brings no title block, while a block without a
    // target shows "-".
    if (options.projectFile.empty() && options.calculationDate.empty() && options.program.empty()) {
        return std::nullopt;
    }
    const bool english = options.language == Language::English;
    TitleBlock block;
    block.project = options.projectFile;
    block.target = std::string(english ? "Target " : "目標標高 ") +
                   (options.target ? ShortNumber(*options.target) + " m" : "-");
    block.date = options.calculationDate;
    block.program = options.program;
    return block;
}

Chart BuildChart(ChartKind kind, const project::ProjectData& project, const ChartOptions& options) {
    Chart chart;
    switch (kind) {
        case ChartKind::Settlement:
        case ChartKind::SettlementLog:
        case ChartKind::Surface:
            chart = parts::BuildTimeChart(kind, project, options);
            break;
        case ChartKind::Isochrones:
        case ChartKind::Stress:
            chart = parts::BuildDepthChart(kind, project, options);
            break;
        case ChartKind::Consolidation:
        case ChartKind::ConsolidationLog:
        case ChartKind::LayerSettlement:
            chart = parts::BuildProgressChart(kind, project, options);
            break;
    }
    // Set after the switch, so it applies to whichever builder ran, including charts left without
    // series.
    chart.titleBlock = TitleBlockOf(options);
    return chart;
}

platform::ChartSheet ChartSheetOf(ChartKind kind, const project::ProjectData& project,
                                  const ChartOptions& options) {
    platform::ChartSheet sheet;
    sheet.name = ChartName(kind);
    sheet.picture = LayOutChart(BuildChart(kind, project, options));
    // Made from the picture already laid out, so window and SVG show the same layout.
    sheet.svg = SvgDocument(sheet.picture, kChartFonts);
    return sheet;
}

std::string ChartSvg(ChartKind kind, const project::ProjectData& project,
                     const ChartOptions& options) {
    return RenderChart(BuildChart(kind, project, options));
}

bool WriteChartFile(const std::string& path, std::string_view svg) {
    return platform::Text().ReplaceUtf8(path, svg);
}

std::string ShortNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char digits[64];
    std::to_chars_result result{};
    if (std::fabs(value) >= 1000) {
        result = std::to_chars(digits, digits + sizeof digits, std::round(value),
                               std::chars_format::fixed, 0);
    } else {
        // Four significant digits as fixed decimals, then the zeros that carry nothing go.
        const int magnitude =
            value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // 455.5 has magnitude 2 and gets 1 decimal; 0.01234 has magnitude -2 and gets 5. The cap
        // of 12 means values below about 1e-9 lose digits, and 1e-13 ends as "0".
        const int decimals = std::clamp(3 - magnitude, 0, 12);
        result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                               decimals);
    }
    std::string text(digits, result.ptr);
    // Only zeros after a decimal point may go: "30.00" becomes "30", but "12000" must stay whole.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative value such as -1e-13 rounds to "-0.000000000000" and is trimmed to "-0", so
    // the sign is dropped here.
    if (text == "-0") text = "0";
    return text;
}

}  // namespace bermwise::plot
