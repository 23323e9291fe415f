// tests/report/report_test.cpp - the report's HTML: a user's texts escaped, nothing fetched from
// outside, the pages it asks for, the design figures as the report shows them, the planned
// removal day.
#include "report/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "project/kinds.h"

namespace bermwise::report {
namespace {

// Marks a figure that has no value; the figure rows expect "-" in its place, never a number or
// "nan".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Resumes one character after the start of the last hit, not after its end, so overlapping hits
// count too: "aa" in "aaa" gives 2. The tags counted in these tests cannot overlap themselves, so
// for them this is the plain number of occurrences.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Builds a stage with exactly one load, whose weight and height are the same whatever the kind, so
// only the label, the length and the kind tell two stages apart. The record keeps its load count
// apart from the list, so LoadCount has to be set along with the Append.
project::StageRecord Stage(const char* label, float days, project::LoadKind kind) {
    project::StageRecord stage;
    stage.Label = label;
    stage.Days = days;
    stage.TimeDivisions = 10;
    project::LoadRecord load;
    load.Kind = project::NumberOf(kind);
    load.UnitWeight = 19;
    load.Height = 1.5F;
    stage.Loads.Append(load);
    stage.LoadCount = 1;
    return stage;
}

// Two layers and three stages whose labels try to break out of their cells.
project::ProjectData HostileProject() {
    project::ProjectData project;
    project.Property.Description = "Site <b>A</b> & \"B\"";
    project::ModelRecord clay;
    clay.Label = "<script>alert('x')</script>";
    clay.ModelType = 3;
    clay.E0 = 2.3F;
    clay.Cc = 0.9F;
    project::ModelRecord sand;
    sand.Label = "砂</td></tr></table>";
    sand.ModelType = 0;
    project.Layers.Models.Append(clay);
    project.Layers.Models.Append(sand);
    // The count is a field of its own and must match the two records appended above; the same goes
    // for StageCount below.
    project.Layers.ModelCount = 2;
    // The lengths matter beyond this function: the stages start on days 0, 30 and 90, and the
    // figure rows expect the planned removal day as 30 + 60 = 90.0. Changing a length here breaks
    // that expectation.
    project.Process.Stages.Append(Stage("盛土 <i>", 30, project::LoadKind::Fill));
    project.Process.Stages.Append(Stage("放置", 60, project::LoadKind::WaterHead));
    project.Process.Stages.Append(Stage("除荷 & 放置", 100, project::LoadKind::Removal));
    project.Process.StageCount = 3;
    return project;
}

DesignPart Figures() {
    // The removal member stays unset, so the rows made from these figures end with the planned
    // removal day until a test asks for the earliest one.
    DesignPart part;
    part.figures.FinalSettlement = 1.2950;
    part.figures.T50 = 26.1;
    part.figures.T90 = 2478.7;
    part.figures.T95 = kNaN;  // not reached
    // Pairs of a year and the settlement left after it. The last has no value, which checks that a
    // missing residual keeps its row and shows "-".
    part.figures.Residual = {{1, 0.0818}, {3, 0.1848}, {10, 0.3485}, {30, kNaN}};
    return part;
}

// Drawn charts come first, numbered from 0, then the missing ones, which have no drawing but a
// reason to show instead. A missing chart's title holds markup, so it serves the escaping test as
// well.
std::vector<ReportChart> Charts(int drawn, int missing) {
    std::vector<ReportChart> charts;
    for (int i = 0; i < drawn; ++i) {
        // The drawing starts with an XML declaration on purpose: the test of the inline charts
        // expects the report to drop it and keep the svg element.
        charts.push_back({"chart " + std::to_string(i),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
                          "xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 4\"><text>c" +
                              std::to_string(i) + "</text></svg>\n",
                          ""});
    }
    for (int i = 0; i < missing; ++i) charts.push_back({"<missing>", "", "結果がありません。"});
    return charts;
}

TEST(ReportHtml, EscapesEveryTextOfTheUser) {
    ReportRequest request;
    request.projectName = "a<b>&c.kvp";
    const std::string html = ReportHtml(HostileProject(), request, Figures(), 10, Charts(0, 1));
    // Each search covers the whole document, so these must be strings the report's own markup does
    // not contain either. Its table rows put a line break between the closing tags, which is why
    // the run of closing tags can only come from the sand layer's label.
    for (const char* raw : {"<script", "<b>A", "</td></tr></table>", "<i>", "a<b>", "<missing>"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(html.find(raw), std::string::npos);
    }
    // Together these cover the five characters &, <, >, " and '. They also catch escaping in the
    // wrong order: if & were replaced after <, the project name would come out as "a&amp;lt;b" and
    // not be found.
    for (const char* escaped :
         {"&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;",
          "Site &lt;b&gt;A&lt;/b&gt; &amp; &quot;B&quot;", "砂&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;",
          "盛土 &lt;i&gt;", "a&lt;b&gt;&amp;c.kvp", "除荷 &amp; 放置",
          "&lt;missing&gt;: 結果がありません。"}) {
        SCOPED_TRACE(escaped);
        EXPECT_NE(html.find(escaped), std::string::npos);
    }
    // A label that is not UTF-8 still gives a document a browser reads as UTF-8.
    project::ProjectData broken = HostileProject();
    // 0x83 cannot begin a character in UTF-8, so the label is malformed; the bytes looked for
    // below are U+FFFD, the replacement character.
    broken.Layers.Models(2).Label = "\x83\x5c";
    EXPECT_NE(ReportHtml(broken, request, Figures(), 10, {}).find("\xEF\xBF\xBD"),
              std::string::npos);
}

TEST(ReportHtml, CarriesEverythingInsideItself) {
    const std::string html =
        ReportHtml(HostileProject(), ReportRequest{}, Figures(), 10, Charts(3, 0));
    // Searching backwards from position 0 can match only at position 0, so this tests that the
    // document begins with the text, not merely that it holds it. A request left at its defaults
    // gives Japanese.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"ja\">", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("size: A4"), std::string::npos);
    // No script, nothing loaded from a file or the network: a chart's namespace is a name only.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<img"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(html.find(outside), std::string::npos);
    }
    // The charts inline, without the XML declaration a document inside HTML may not carry.
    EXPECT_EQ(Count(html, "<svg "), 3u);
    EXPECT_EQ(html.find("<?xml"), std::string::npos);
    for (const char* text : {"<text>c0</text>", "<text>c1</text>", "<text>c2</text>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
}

TEST(ReportHtml, PutsTwoChartsOnAPageAfterTheProjectAndTheFigures) {
    // Pages are 2 plus half the number of charts, rounded up, and a missing chart takes a place
    // like a drawn one: 4 drawn and 3 missing make 7, which need 4 pages, so 6 in all.
    const struct {
        int drawn, missing;
        std::size_t pages;
    } cases[] = {{0, 0, 2}, {1, 0, 3}, {2, 0, 3}, {5, 0, 5}, {4, 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.drawn) + " drawn, " + std::to_string(c.missing) + " not");
        const std::string html = ReportHtml(HostileProject(), ReportRequest{}, Figures(), 10,
                                            Charts(c.drawn, c.missing));
        EXPECT_EQ(Count(html, "<section class=\"page\">"), c.pages);
        // Equal counts of opening and closing tags show that the last page is closed even when it
        // holds a single chart, as with 1 or 5 charts.
        EXPECT_EQ(Count(html, "</section>"), c.pages);
        EXPECT_EQ(Count(html, "<figure>"), static_cast<std::size_t>(c.drawn + c.missing));
    }
}

TEST(ReportHtml, ShowsTheSeekOrSaysThereWasNone) {
    ReportRequest request;
    // The request carries no seek here, so the report must give the reason in place of the
    // results.
    EXPECT_NE(ReportHtml(HostileProject(), request, Figures(), 10, {})
                  .find("目標標高が与えられていないため"),
              std::string::npos);
    SeekSummary seek;
    seek.target = 3;
    seek.allowedError = 0.05;
    seek.converged = true;
    // The report derives the error as surface minus target and shows five decimals: 2.957041 - 3
    // gives -0.04296, within the allowed 0.05. The first trial in the history gives 2.604243 - 3 =
    // -0.39576 in the same way.
    seek.height = 3.395756;
    seek.surface = 2.957041;
    seek.stage = 2;
    seek.history = {{3, 2.604243}, {3.395756, 2.957041}};
    request.seek = seek;
    request.language = Language::English;
    const std::string html = ReportHtml(HostileProject(), request, Figures(), 10, {});
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    for (const char* shown :
         {"<td>3.39576 m (Stage 2)</td>", "<td>2.95704 m</td>", "<td>-0.04296 m</td>",
          "<td>converged</td>", "<td class=\"number\">-0.39576</td>"}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
    }
}

// A layer of the model number with every parameter set, so that a row shows exactly the ones
// its model reads (the report's texts are escaped: ' is &apos;).
project::ModelRecord LayerOfModel(std::int32_t model) {
    project::ModelRecord m;
    m.Label = "L";
    m.ModelType = model;
    m.Mv = 0.0012F;
    m.Cv = 45.5F;
    m.E0 = 2.35F;
    m.Cc = 0.85F;
    m.Cs = 0.12F;
    m.Cvc = 30.25F;
    m.Cvs = 120.5F;
    m.PcMode = 1;
    m.Pc = 15.5F;
    m.Alpha = 0.0125F;
    m.V0 = 0.000004F;
    // Only the count is set, with no rows behind it, and the "4 組" and "4 pairs" expected below
    // come from it.
    m.PTable.Count = 4;
    m.Drains = project::kTrue;
    m.DrainRadius = 0.05F;
    m.DrainPitch = 1.2F;
    return m;
}

TEST(ReportHtml, ShowsEachModelByNameWithTheParametersItReads) {
    // Since the layer has every parameter set, a parameter absent from a row was left out because
    // of the model. Model 0 shows "-" for drains although they are switched on, and α and v0 are
    // expected only for model 4, the one case with a secondary mode.
    const struct {
        std::int32_t model;
        std::int16_t secondary;
        Language language;
        const char* name;
        const char* parameters;
        const char* drains;
    } cases[] = {
        {0, 0, Language::Japanese, "0 排水層 (mv)", "mv = 0.001200 m²/kN", "-"},
        {1, 0, Language::Japanese, "1 mv 一定", "mv = 0.001200 m²/kN, cv = 45.5000 m²/day",
         "r = 0.050 m, @1.20 m △"},
        {2, 0, Language::Japanese, "2 p-mv 表",
         "cvc = 30.2500 m²/day, cvs = 120.5000 m²/day, p-mv 4 組", "r = 0.050 m, @1.20 m △"},
        {3, 0, Language::Japanese, "3 Cc 法",
         "e0 = 2.350, Cc = 0.850, Cs = 0.120, cvc = 30.2500 m²/day, cvs = 120.5000 m²/day, "
         "pc = σ&apos;v0 + 15.50 kN/m²",
         "r = 0.050 m, @1.20 m △"},
        {4, 1, Language::English, "4 Cc&apos;",
         "e0 = 2.350, Cc&apos; = 0.850, Cs = 0.120, cvc = 30.2500 m²/day, cvs = 120.5000 m²/day, "
         "pc = σ&apos;v0 + 15.50 kN/m², α = 0.0125, v0 = 0.000004 /day",
         "r = 0.050 m, @1.20 m △"},
        {5, 0, Language::English, "5 p-e table",
         "cvc = 30.2500 m²/day, cvs = 120.5000 m²/day, p-e 4 pairs", "r = 0.050 m, @1.20 m △"},
        // A number no model has shows as its number, with the drains every layer may have.
        {9, 0, Language::English, "9", "", "r = 0.050 m, @1.20 m △"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData project;
        project::ModelRecord layer = LayerOfModel(c.model);
        layer.SecondaryMode = c.secondary;
        project.Layers.Models.Append(layer);
        project.Layers.ModelCount = 1;
        ReportRequest request;
        request.language = c.language;
        // The search text runs unbroken from the name cell to the end of the row, so an additional
        // parameter, a changed order or one more cell makes it fail, which separate searches for
        // each value would not notice.
        const std::string row = std::string("<td>") + c.name + "</td>\n<td>" + c.parameters +
                                "</td>\n<td>" + c.drains + "</td>\n</tr>";
        EXPECT_NE(ReportHtml(project, request, Figures(), 10, {}).find(row), std::string::npos)
            << row;
    }
}

TEST(DesignFigureRows, ShowEveryFigureWithItsUnitAndMarkTheChosenYears) {
    const project::ProjectData project = HostileProject();  // removal in stage 3, on day 90
    DesignPart part = Figures();
    // The 3 is the chosen year, so only the 3-year row carries the mark "(指定)"; the other years
    // are listed without it.
    const std::vector<FigureRow> rows = DesignFigureRows(part, project, 3, Language::Japanese);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"最終沈下量", "1.2950 m"},         {"t50 (圧密度 50 %)", "26.1 日"},
        {"t90 (圧密度 90 %)", "2478.7 日"}, {"t95 (圧密度 95 %)", "-"},
        {"残留沈下量 1年", "0.0818 m"},     {"残留沈下量 3年 (指定)", "0.1848 m"},
        {"残留沈下量 10年", "0.3485 m"},    {"残留沈下量 30年", "-"},
        {"除荷日 (計画)", "90.0 日"}};
    // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].caption, expected[i].first);
        EXPECT_EQ(rows[i].value, expected[i].second);
    }
    // The earliest removal day follows when it was asked for, found or not.
    part.removal = design::RemovalDay{};
    part.removal->Found = true;
    part.removal->Day = 212;
    // The earliest day has to be the last row; were it not added, the last one would be the
    // planned day, 90.0.
    EXPECT_EQ(DesignFigureRows(part, project, 3, Language::English).back().value, "212.0 days");
    // Day still holds 212, so the "-" expected next proves that the row goes by Found and not by
    // the day.
    part.removal->Found = false;
    EXPECT_EQ(DesignFigureRows(part, project, 3, Language::English).back().value, "-");
}

TEST(PlannedRemovalDay, IsTheStartOfTheLastStageThatTakesFillAway) {
    using project::LoadKind;
    // The expected day is the sum of the lengths of the stages before the last removal: 10 + 20 =
    // 30 for one removal in stage 3, and 10 + 20 + 30 = 60 for the last of two in stage 4. A
    // removal in the first stage has nothing before it to take away and gives no day.
    const struct {
        const char* name;
        std::vector<LoadKind> stages;  // each 10, 20, 30 ... days long
        std::optional<double> day;
    } cases[] = {
        {"no removal", {LoadKind::Fill, LoadKind::WaterHead}, std::nullopt},
        {"removal in the first stage takes no surcharge", {LoadKind::Removal}, std::nullopt},
        {"one removal", {LoadKind::Fill, LoadKind::Fill, LoadKind::Removal}, 30.0},
        {"the last of two",
         {LoadKind::Fill, LoadKind::Removal, LoadKind::Fill, LoadKind::Removal},
         60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData project;
        for (std::size_t j = 0; j < c.stages.size(); ++j) {
            project.Process.Stages.Append(
                Stage("s", static_cast<float>(10 * (j + 1)), c.stages[j]));
        }
        project.Process.StageCount = static_cast<std::int32_t>(c.stages.size());
        // Compares optionals, so a case without a day passes only if none is returned; a day of 0
        // would fail. Exact equality holds because the lengths are small whole numbers.
        EXPECT_EQ(PlannedRemovalDay(project), c.day);
    }
}

}  // namespace
}  // namespace bermwise::report
