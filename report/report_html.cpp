// report/report_html.cpp - the report's HTML: its style sheet for A4, the project's tables, the
// seek, the design figures and the charts inline.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/models/file_lines.h"
#include "engine/models/model_names.h"
#include "plot/svg_writer.h"
#include "project/kinds.h"
#include "report/report.h"
#include "report/report_words.h"
#include "text/number_text.h"

namespace bermwise::report {
namespace {

// A4 with margins a binder's holes and a printer's edge leave clear; the charts at the text's
// full width and at most half the page's height less their gap, so two share a page; the page
// number in the bottom margin.
constexpr char kStyle[] = R"(@page { size: A4 portrait; margin: 15mm 15mm 17mm 20mm;
  @bottom-right { content: counter(page) " / " counter(pages); font-size: 8pt; } }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; font-family: IPAPGothic, 'IPA PGothic', 'MS PGothic', sans-serif;
  font-size: 9.5pt; line-height: 1.35; color: #000; }
section.page { break-after: page; }
section.page:last-of-type { break-after: auto; }
h1 { font-size: 15pt; margin: 0 0 3mm 0; border-bottom: 1pt solid #000; padding-bottom: 1.5mm; }
h2 { font-size: 11.5pt; margin: 5mm 0 2mm 0; }
p { margin: 1mm 0 2mm 0; }
table { border-collapse: collapse; width: 100%; margin-bottom: 2mm; break-inside: auto; }
tr { break-inside: avoid; }
th, td { border: 0.5pt solid #777; padding: 0.8mm 1.5mm; text-align: left; vertical-align: top; }
th { background: #e8e8e8; font-weight: bold; }
td.number { text-align: right; white-space: nowrap; }
table.facts th { width: 38%; }
table.layers { table-layout: fixed; font-size: 8.5pt; }
figure { margin: 0 0 6mm 0; break-inside: avoid; }
figure svg { display: block; width: 100%; height: auto; max-height: 120mm; }
figure p.note { border: 0.5pt solid #777; padding: 20mm 0; text-align: center; }
)";

// The parameter lines of a layer the table shows, with their units, in the order the lines are
// written; a layer shows those its model writes. The cc line's index is named by its model.
struct Parameter {
    // Tested with Has against the lines of the layer's model; a row whose line the model does not
    // write is skipped.
    project::ParameterLine line;
    const char* name;  // nullptr: the model's own name of it
    // An empty string, not nullptr, marks a dimensionless value: ParametersOf reads its first
    // character without a null test.
    const char* unit;
    int decimals;
    // A plain function pointer, so each entry's lambda must capture nothing; that also lets the
    // whole table be constexpr.
    double (*value)(const project::ModelRecord& m);
};

using project::ParameterLine;

// The order here is the order within the parameters cell. Only values that are one number with a
// fixed unit fit this table; the yield stress, the secondary compression and the pair list depend
// on modes or counts, so ParametersOf adds them after the loop.
constexpr Parameter kParameters[] = {
    {ParameterLine::Mv, "mv", "m²/kN", 6,
     [](const project::ModelRecord& m) { return static_cast<double>(m.Mv); }},
    {ParameterLine::Cv, "cv", "m²/day", 4,
     [](const project::ModelRecord& m) { return static_cast<double>(m.Cv); }},
    {ParameterLine::E0, "e0", "", 3,
     [](const project::ModelRecord& m) { return static_cast<double>(m.E0); }},
    {ParameterLine::Cc, nullptr, "", 3,
     [](const project::ModelRecord& m) { return static_cast<double>(m.Cc); }},
    {ParameterLine::Cs, "Cs", "", 3,
     [](const project::ModelRecord& m) { return static_cast<double>(m.Cs); }},
    {ParameterLine::Cvc, "cvc", "m²/day", 4,
     [](const project::ModelRecord& m) { return static_cast<double>(m.Cvc); }},
    {ParameterLine::Cvs, "cvs", "m²/day", 4,
     [](const project::ModelRecord& m) { return static_cast<double>(m.Cvs); }},
};

// Builds the page by appending to one string. Nothing checks that tags balance: whoever opens a
// table, row or section through Raw must close it too, sometimes in a later Raw call that also
// opens the next one.
class Html {
public:
    // Keeps a reference only, so words must outlive the Html; the tables WordsOf returns last as
    // long as the program.
    explicit Html(const Words& words) : words_(words) {}

    // Appends without escaping, so it is for markup, the style sheet and SVG. File names, labels
    // and other project texts go through Text or Element.
    void Raw(std::string_view text) { out_ += text; }
    void Text(std::string_view text) { out_ += EscapeHtml(text); }
    // The text is escaped but tag and attributes are written as they are. attributes follows the
    // tag name directly, so it must begin with a space, as in " class=\"number\"".
    void Element(const char* tag, std::string_view text, const char* attributes = "") {
        out_ += '<';
        out_ += tag;
        out_ += attributes;
        out_ += '>';
        Text(text);
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
    }
    // A row of cells; numbers right-aligned.
    void Row(std::initializer_list<std::string_view> cells, const char* tag = "td") {
        out_ += "<tr>";
        for (const std::string_view cell : cells) Element(tag, cell);
        out_ += "</tr>\n";
    }
    // The first cell stays left-aligned; the others get the class that aligns right and forbids
    // wrapping. The views may point at temporary strings made in the call, since those live until
    // the call's full expression ends.
    void NumberRow(std::string_view first, std::initializer_list<std::string_view> numbers) {
        out_ += "<tr>";
        Element("td", first);
        for (const std::string_view cell : numbers) Element("td", cell, " class=\"number\"");
        out_ += "</tr>\n";
    }
    void Fact(std::string_view caption, std::string_view value) {
        out_ += "<tr>";
        Element("th", caption);
        Element("td", value);
        out_ += "</tr>\n";
    }
    [[nodiscard]] const Words& W() const noexcept { return words_; }
    // Moves the text out, so it must be the last call; what the buffer holds afterwards is
    // unspecified.
    [[nodiscard]] std::string Take() { return std::move(out_); }

private:
    const Words& words_;
    std::string out_;
};

std::string Metres(double value) { return text::FormatReal(value, 3, true) + " m"; }

// The yield stress as the layer gives it: itself, above the initial effective stress, or as an
// over-consolidation ratio of it.
std::string YieldStressOf(const project::ModelRecord& m) {
    // With Pc 20, mode 1 gives "pc = σ'v0 + 20.00 kN/m²"; with Pc 1.5, mode 2 gives "pc = 1.500
    // σ'v0", a ratio and so without a unit. Any mode but 0, 1 and 2 ignores Pc and shows the
    // initial stress itself.
    switch (m.PcMode) {
        case 0:
            return "pc = " + Fixed(m.Pc, 2) + " kN/m²";
        case 1:
            return "pc = σ'v0 + " + Fixed(m.Pc, 2) + " kN/m²";
        case 2:
            return "pc = " + Fixed(m.Pc, 3) + " σ'v0";
        default:
            return "pc = σ'v0";
    }
}

// Joins what the layer's model writes into one cell. A model with only mv and cv, at 0.0005 and
// 0.01, gives "mv = 0.000500 m²/kN, cv = 0.0100 m²/day".
std::string ParametersOf(const project::ModelRecord& m, const Words& words) {
    std::string text;
    const auto add = [&](std::string part) {
        // The separator goes before a part, and only when one is already there, so skipped lines
        // leave no stray comma at either end.
        if (!text.empty()) text += ", ";
        text += part;
    };
    const project::ParameterLines lines = engine::ModelFileLines(m.ModelType);
    const engine::ModelNames names = engine::ModelNamesOf(m.ModelType);
    for (const Parameter& p : kParameters) {
        if (!lines.Has(p.line)) continue;
        std::string part = std::string(p.name != nullptr ? p.name : names.ccLine) + " = " +
                           Fixed(p.value(m), p.decimals);
        if (*p.unit != '\0') part += std::string(" ") + p.unit;
        add(std::move(part));
    }
    if (lines.Has(ParameterLine::Pc)) add(YieldStressOf(m));
    // A model can have the secondary line while the layer's mode is 0; α and v0 are then left out
    // rather than shown as if they were in use.
    if (lines.Has(ParameterLine::Secondary) && m.SecondaryMode != 0) {
        add("α = " + Fixed(m.Alpha, 4) + ", v0 = " + Fixed(m.V0, 6) + " /day");
    }
    // Only the number of pairs is given; the pairs themselves are not listed in the report.
    if (lines.Has(ParameterLine::PairList)) {
        add(std::string(names.pairs) + " " + std::to_string(m.PTable.Count) + " " + words.pairs);
    }
    return text;
}

std::string ModelName(std::int32_t type, const Words& words) {
    // words.modelName is a pointer to a member of ModelNames, so the language table decides
    // whether the Japanese or the English name is read. A null name leaves the model's number
    // alone in the cell.
    const char* name = engine::ModelNamesOf(type).*words.modelName;
    if (name != nullptr) return std::to_string(type) + " " + name;
    return std::to_string(type);
}

std::string DrainsOf(const project::ModelRecord& m) {
    // A model whose block holds no drain lines (a drainage layer) has no drains to show.
    if (!engine::ModelFileLines(m.ModelType).Has(ParameterLine::Drain) ||
        m.Drains == project::kFalse)
        return "-";
    // Radius 0.05 and pitch 1.2 with pattern 0 give "r = 0.050 m, @1.20 m △"; any other pattern
    // value shows the square.
    return "r = " + Fixed(m.DrainRadius, 3) + " m, " + "@" + Fixed(m.DrainPitch, 2) + " m" +
           (m.DrainPattern != 0 ? " □" : " △");
}

void Layers(Html& h, const project::ProjectData& project) {
    const Words& w = h.W();
    const project::LayerSection& layers = project.Layers;
    h.Element("h2", w.layersHeading);
    h.Raw("<table class=\"facts\">\n");
    h.Fact(w.waterLevel, Metres(layers.WaterLevel));
    h.Fact(w.bottom, Metres(layers.BottomElevation));
    h.Fact(w.drainageTop, layers.TopDrainage != 0 ? w.drained : w.undrained);
    h.Fact(w.drainageBottom, layers.BottomDrainage != 0 ? w.drained : w.undrained);
    // The parameters take what the short columns leave.
    h.Raw(
        "</table>\n<table class=\"layers\">\n<colgroup><col style=\"width:5%\">"
        "<col style=\"width:14%\"><col style=\"width:9%\"><col style=\"width:6%\">"
        "<col style=\"width:10%\"><col style=\"width:10%\"><col><col style=\"width:14%\">"
        "</colgroup>\n");
    // These eight headings, the eight col elements above and the eight cells of each row below
    // must stay in step. The style sheet fixes this table's layout, so the widths hold whatever
    // the cells contain: the seven given ones add up to 68 %, leaving 32 % for the parameters.
    h.Row({w.number, w.label, w.topElevation, w.elements, w.unitWeight, w.model, w.parameters,
           w.drains},
          "th");
    // The smaller of the stated count and the table's own size, so that the 1-based index below
    // stays within Models even when the two disagree. A count of 0 leaves the table with its
    // headings only.
    const int count = std::min(layers.ModelCount, layers.Models.Count());
    for (int i = 1; i <= count; ++i) {
        const project::ModelRecord& m = layers.Models(i);
        h.Raw("<tr>");
        h.Element("td", std::to_string(i), " class=\"number\"");
        h.Element("td", m.Label);
        h.Element("td", Fixed(m.TopElevation, 3), " class=\"number\"");
        h.Element("td", std::to_string(m.Divisions), " class=\"number\"");
        h.Element("td", Fixed(m.UnitWeight, 2), " class=\"number\"");
        h.Element("td", ModelName(m.ModelType, w));
        h.Element("td", ParametersOf(m, w));
        h.Element("td", DrainsOf(m));
        h.Raw("</tr>\n");
    }
    h.Raw("</table>\n");
}

std::string LoadText(const project::LoadRecord& load, const Words& w) {
    // Only a water head is finished inside the switch, as it names a layer and has no unit weight.
    // Fill and removal break out to the common form below, which differs between them in the first
    // word alone.
    switch (project::LoadKindOf(load.Kind)) {
        case project::LoadKind::WaterHead:
            return std::string(w.waterHead) + " (" + w.layer + " " + std::to_string(load.Layer) +
                   ") " + Metres(load.Height);
        case project::LoadKind::Removal:
        case project::LoadKind::Fill:
            break;
    }
    const bool fill = project::LoadKindOf(load.Kind) == project::LoadKind::Fill;
    // A fill of 18 kN/m³ given by thickness begins "fill γt = 18.00 kN/m³, thickness " in English,
    // followed by its height; ByElevation changes only the word before the height.
    return std::string(fill ? w.fill : w.removal) + " γt = " + Fixed(load.UnitWeight, 2) +
           " kN/m³, " + (load.ByElevation != project::kFalse ? w.elevation : w.thickness) + " " +
           Metres(load.Height);
}

void Stages(Html& h, const project::ProjectData& project) {
    const Words& w = h.W();
    h.Element("h2", w.stagesHeading);
    h.Raw("<table>\n");
    h.Row({w.number, w.label, w.days, w.timeSteps, w.loads}, "th");
    const int count = std::min(project.Process.StageCount, project.Process.Stages.Count());
    for (int j = 1; j <= count; ++j) {
        const project::StageRecord& stage = project.Process.Stages(j);
        std::string loads;
        for (int l = 1; l <= std::min(stage.LoadCount, stage.Loads.Count()); ++l) {
            // A semicolon between loads, because LoadText already uses a comma inside a load.
            if (!loads.empty()) loads += "; ";
            loads += LoadText(stage.Loads(l), w);
        }
        h.Raw("<tr>");
        h.Element("td", std::to_string(j), " class=\"number\"");
        h.Element("td", stage.Label);
        h.Element("td", Fixed(stage.Days, 1), " class=\"number\"");
        h.Element("td", std::to_string(stage.TimeDivisions), " class=\"number\"");
        h.Element("td", loads.empty() ? std::string("-") : loads);
        h.Raw("</tr>\n");
    }
    h.Raw("</table>\n");
}

void Seek(Html& h, const ReportRequest& request) {
    const Words& w = h.W();
    h.Element("h2", w.seekHeading);
    // Without a seek the section still has its heading and one sentence saying so, and the return
    // keeps the code below from reading an empty request.seek.
    if (!request.seek) {
        h.Element("p", w.noSeek);
        return;
    }
    const SeekSummary& seek = *request.seek;
    if (seek.probability) h.Element("p", w.quantileNote);
    h.Raw("<table class=\"facts\">\n");
    h.Fact(w.target, Metres(seek.target));
    // The probability and the sample count belong together: both appear only for a seek under
    // uncertain parameters, the same test that shows the quantile note above.
    if (seek.probability) {
        h.Fact(w.probability, Fixed(*seek.probability, 3));
        h.Fact(w.samples, std::to_string(seek.samples));
    }
    // The allowance as the user gave it: a 32-bit 0.01 lies just below 0.01, where FormatReal
    // would turn to its exponent form.
    h.Fact(w.allowedError, Fixed(seek.allowedError, 3) + " m");
    h.Fact(w.fillHeight,
           Metres(seek.height) + " (" + w.stageWord + " " + std::to_string(seek.stage) + ")");
    h.Fact(w.finalSurface, Metres(seek.surface));
    // Signed: positive when the surface ends above the target. A surface of 10.5 against a target
    // of 10 shows a difference of half a metre, and the history rows below use the same sign.
    h.Fact(w.difference, Metres(seek.surface - seek.target));
    // The order of the tests matters: converged is asked first, and unreachable only decides
    // between the two ways of not converging.
    h.Fact(w.outcome, seek.converged     ? w.converged
                      : seek.unreachable ? w.unreachable
                                         : w.notConverged);
    h.Raw("</table>\n<table>\n");
    h.Row({w.calculation, w.height, w.surface, w.difference}, "th");
    for (std::size_t k = 0; k < seek.history.size(); ++k) {
        const SeekRow& row = seek.history[k];
        // history counts from 0 but the calculations are numbered from 1, hence k + 1.
        h.NumberRow(std::to_string(k + 1),
                    {text::FormatReal(row.height, 3, true), text::FormatReal(row.surface, 3, true),
                     text::FormatReal(row.surface - seek.target, 3, true)});
    }
    h.Raw("</table>\n");
}

void Design(Html& h, const project::ProjectData& project, const DesignPart& design, double years,
            Language language) {
    const Words& w = h.W();
    h.Element("h2", w.designHeading);
    h.Element("p", w.designNote);
    h.Raw("<table class=\"facts\">\n");
    h.Row({w.quantity, w.value}, "th");
    for (const FigureRow& row : DesignFigureRows(design, project, years, language)) {
        h.Fact(row.caption, row.value);
    }
    // The limit has a meaning only beside a removal, so it is shown only when the design holds
    // one.
    if (design.removal) h.Fact(w.allowedResidual, Fixed(design.allowedResidual, 4) + " m");
    h.Raw("</table>\n");
}

// The chart's SVG document as an element of the page: without the XML declaration, which only
// a file may carry.
std::string_view InlineSvg(std::string_view svg) {
    // Skips everything before the first "<svg". The result is a view into the argument, which must
    // stay alive while it is used; a text without that tag gives an empty view and so an empty
    // figure.
    const std::size_t start = svg.find("<svg");
    return start == std::string_view::npos ? std::string_view{} : svg.substr(start);
}

void Charts(Html& h, std::span<const ReportChart> charts) {
    for (std::size_t i = 0; i < charts.size(); ++i) {
        // Every kChartsPerPage-th chart starts a new section, closing the one before unless it is
        // the first. With 2 per page and 3 charts, sections open at i = 0 and i = 2, and the one
        // opened last is closed after the loop.
        if (i % kChartsPerPage == 0) {
            if (i > 0) h.Raw("</section>\n");
            h.Raw("<section class=\"page\">\n");
            if (i == 0) h.Element("h2", h.W().chartsHeading);
        }
        h.Raw("<figure>\n");
        // A chart with nothing to draw keeps its place as a framed box with its title and note, so
        // the reader sees that it is missing and why.
        if (charts[i].svg.empty()) {
            h.Element("p", charts[i].title + ": " + charts[i].note, " class=\"note\"");
        } else {
            // Written raw, since escaping would show the drawing's markup as text.
            h.Raw(InlineSvg(charts[i].svg));
        }
        h.Raw("</figure>\n");
    }
    // Without charts no section was opened, so there is none to close. The page of the seek and
    // the design figures is then the last one, for which the style sheet drops the page break.
    if (!charts.empty()) h.Raw("</section>\n");
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    // XML's escaping is HTML's too for text and quoted attributes; it also makes any byte
    // string well-formed UTF-8.
    return plot::EscapeXml(text);
}

// The first page section holds the project facts, layers and stages, the second the seek and the
// design figures; Charts opens and closes its own sections, so the second must be closed before it
// is called.
std::string ReportHtml(const project::ProjectData& project, const ReportRequest& request,
                       const DesignPart& design, double years,
                       std::span<const ReportChart> charts) {
    const Words& w = WordsOf(request.language);
    Html h(w);
    h.Raw("<!DOCTYPE html>\n<html lang=\"");
    h.Raw(w.htmlLanguage);
    // The charset stands before the title, so the Japanese text that follows is read as UTF-8.
    h.Raw("\">\n<head>\n<meta charset=\"utf-8\">\n");
    h.Element("title", std::string(w.title) + " - " + request.projectName);
    h.Raw("<style>\n");
    // Raw because a browser does not decode entities inside a style element: an escaped quote
    // would break the font names.
    h.Raw(kStyle);
    h.Raw("</style>\n</head>\n<body>\n<section class=\"page\">\n");
    h.Element("h1", w.title);
    h.Raw("<table class=\"facts\">\n");
    h.Fact(w.projectFile, request.projectName);
    h.Fact(w.description, project.Property.Description);
    h.Fact(w.date, request.date);
    h.Fact(w.program, request.program);
    h.Raw("</table>\n");
    Layers(h, project);
    Stages(h, project);
    h.Raw("</section>\n<section class=\"page\">\n");
    Seek(h, request);
    Design(h, project, design, years, request.language);
    h.Raw("</section>\n");
    Charts(h, charts);
    h.Raw("</body>\n</html>\n");
    return h.Take();
}

}  // namespace bermwise::report
