// tests/plot/time_charts_test.cpp - the time charts drawn through every time step or through the
// stored output steps, the final surface against the target, stage labels that never vanish,
// bands apart without colour, the settlement ticks, the title block and the text sizes for print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "plot/chart.h"
#include "plot/result_charts.h"
#include "plot/step_curves.h"
#include "tests/plot/picture_ops.h"

namespace bermwise::plot {
namespace {

using testing::HasText;
using testing::OpsOf;

// Four fill stages of 10 days and a wait of 1690 days (1730 days in all), with output at the
// end of each stage only: settlement 0.3 m per stage, then 1.6 m at the end.
project::ProjectData StagedProject() {
    // The figures hang together as surface = 2.0 + fill - settlement: after stage 1 it is 2.0 + 1
    // - 0.3 = 2.7, at the end 2.0 + 4 - 1.6 = 4.4. The surface therefore sinks from 4.8 to 4.4
    // during the wait.
    project::ProjectData p;
    const double days[] = {10, 10, 10, 10, 1690};
    const char* labels[] = {"一次盛土 1.0m", "二次盛土 1.0m", "三次盛土 1.0m", "四次盛土 1.0m",
                            "放置"};
    double t = 0;
    for (int j = 0; j < 5; ++j) {
        project::StageRecord stage;
        stage.Label = labels[j];
        stage.Days = static_cast<float>(days[j]);
        p.Process.Stages.Append(stage);
        t += days[j];
        project::ResultStep step;
        step.Time = static_cast<float>(t);
        step.Displacement = -static_cast<float>(j < 4 ? 0.3 * (j + 1) : 1.6);
        step.Bank = static_cast<float>(2.0 + (j < 4 ? 0.7 * (j + 1) : 2.4));
        step.BankHeight = static_cast<float>(j < 4 ? j + 1 : 4);
        p.Results.Steps.Append(step);
    }
    // The counts are kept apart from the tables and have to match the five entries appended to
    // each.
    p.Process.StageCount = 5;
    p.Results.StepCount = 5;
    return p;
}

// A calculation of that project step by step: 1730 steps of a day, settling as 1.6 (1 - e^-t/300).
StepCurves EveryDay() {
    // The fill grows by 0.1 m a day and stops at 4 m on day 40, as in the staged project. On day
    // 1730 the settlement is about 1.595 m, close to the stored 1.6 m but not equal, so the two
    // sources can be told apart.
    StepCurves c;
    for (int d = 1; d <= 1730; ++d) {
        const double s = 1.6 * (1 - std::exp(-d / 300.0));
        const double fill = std::min(4.0, d / 10.0);
        c.time.push_back(d);
        c.settlement.push_back(s);
        c.fill.push_back(fill);
        c.surface.push_back(2.0 + fill - s);
    }
    c.layerCount = 1;
    // With a single layer the list by step and layer is the same as the settlement of the surface.
    c.layerCompression = c.settlement;
    c.layerNames = {"粘土"};
    return c;
}

TEST(TimeCharts, EveryStepFromDayZeroWhenCurvesAreGivenElseTheOutputSteps) {
    const project::ProjectData p = StagedProject();
    const StepCurves curves = EveryDay();
    ChartOptions stored;
    ChartOptions calculated;
    calculated.curves = &curves;
    for (const ChartKind kind : {ChartKind::Settlement, ChartKind::SettlementLog}) {
        // The series is copied because the chart is a temporary that ends with this statement; a
        // reference into it would dangle. The surface chart further down is kept in a variable, so
        // references into that one are fine.
        const Series from = BuildChart(kind, p, stored).panels[0].series[0];
        ASSERT_EQ(from.points.size(), 5u);
        EXPECT_EQ(from.points[0].x, 10);
        EXPECT_TRUE(from.marker) << "few output steps show where they are";
        const Series every = BuildChart(kind, p, calculated).panels[0].series[0];
        // The log chart holds day 0 in its series too, unlike the log chart of the degree of
        // consolidation.
        ASSERT_EQ(every.points.size(), 1731u) << "day 0 and every step";
        EXPECT_EQ(every.points[0].x, 0);
        EXPECT_EQ(every.points[0].y, 0);
        // Day 0 is put in front, so point 300 is day 300, which the curves keep at index 299.
        EXPECT_EQ(every.points[300].y, curves.settlement[299]);
        EXPECT_FALSE(every.marker);
    }
    const Chart surface = BuildChart(ChartKind::Surface, p, calculated);
    const Series& level = surface.panels[0].series[0];
    const Series& fill = surface.panels[1].series[0];
    ASSERT_EQ(level.points.size(), 1731u);
    // No input states the level 2.0 as such; it is what surface - fill + settlement gives at a
    // step.
    EXPECT_DOUBLE_EQ(level.points[0].y, 2.0) << "the ground before any fill";
    EXPECT_EQ(fill.points[0].y, 0);
    EXPECT_DOUBLE_EQ(level.points.back().y, curves.surface.back());
    // Point 40 is day 40, when the fill reaches its full height.
    EXPECT_EQ(fill.points[40].y, 4.0);
}

TEST(TimeCharts, StoredStepsOnlyAreNotedUnderTheTitleInEitherLanguage) {
    const project::ProjectData p = StagedProject();
    ChartOptions options;
    EXPECT_EQ(BuildChart(ChartKind::Settlement, p, options).subtitle, "");
    // The same options serve both parts: without this flag there is no note, even though the steps
    // drawn are the stored ones.
    options.storedStepsOnly = true;
    const struct {
        Language language;
        const char* words;
    } cases[] = {{Language::Japanese, "保存された出力ステップ"},
                 {Language::English, "stored output steps"}};
    for (const auto& c : cases) {
        options.language = c.language;
        for (const ChartKind kind :
             {ChartKind::Settlement, ChartKind::SettlementLog, ChartKind::Surface}) {
            const std::string svg = ChartSvg(kind, p, options);
            EXPECT_NE(svg.find(c.words), std::string::npos) << ChartName(kind);
        }
    }
}

// The difference is surface minus target, so 4.4 m against 4.35 m is written with a plus and
// against 4.5 m with a minus, both with three decimals.
TEST(SurfaceChart, MarksTheFinalSurfaceAndItsDifferenceFromTheTarget) {
    const project::ProjectData p = StagedProject();  // ends at 4.4 m
    const struct {
        double target;
        Language language;
        const char* note;
    } cases[] = {{4.35, Language::Japanese, "目標との差 +0.050 m"},
                 {4.5, Language::English, "-0.100 m from the target"}};
    for (const auto& c : cases) {
        ChartOptions options;
        options.target = c.target;
        options.language = c.language;
        const Chart chart = BuildChart(ChartKind::Surface, p, options);
        const Panel& surface = chart.panels[0];
        // The final surface is the series drawn without a line, which sets it apart from the
        // surface and the target.
        const auto final = std::find_if(surface.series.begin(), surface.series.end(),
                                        [](const Series& s) { return !s.line; });
        // Has to stop the test, because the iterator is read in the lines that follow.
        ASSERT_NE(final, surface.series.end());
        ASSERT_EQ(final->points.size(), 1u);
        EXPECT_EQ(final->points[0].x, 1730);
        EXPECT_NEAR(final->points[0].y, 4.4, 1e-6);
        EXPECT_NE(final->label.find("4.400 m"), std::string::npos) << final->label;
        ASSERT_EQ(surface.notes.size(), 1u);
        EXPECT_EQ(surface.notes[0].text, c.note);
    }
}

// The frame of the first panel: the first outlined rectangle that is not the title block.
platform::RectOp FirstFrame(const platform::Picture& picture) {
    // Title block rectangles start at kChartHeight or below it, so the limit on y keeps them out.
    for (const platform::RectOp& r : OpsOf<platform::RectOp>(picture)) {
        if (r.outline && r.y < kChartHeight) return r;
    }
    // The ASSERT macros cannot be used in a function that returns a value, so the failure is
    // recorded here and an empty rectangle goes back to the caller.
    ADD_FAILURE() << "no frame";
    return {};
}

TEST(SurfaceChart, ATargetAtTheTopOfTheDataStaysOffTheFrame) {
    project::ProjectData p = StagedProject();
    ChartOptions options;
    options.target = 5.0;  // a nice axis end above the surface's 4.4 m
    // An axis that ended at 5.0 would draw the target exactly on the upper edge of the frame,
    // where it could not be seen.
    const platform::Picture picture = LayOutChart(BuildChart(ChartKind::Surface, p, options));
    const platform::RectOp frame = FirstFrame(picture);
    bool found = false;
    for (const platform::PolylineOp& line : OpsOf<platform::PolylineOp>(picture)) {
        // The target line is recognised by its dash pattern; if that changes in the chart, it must
        // change here too.
        if (line.pen.dash != std::vector<double>{8, 4}) continue;
        found = true;
        // Picture coordinates grow downwards, so a larger y lies below the upper edge of the
        // frame.
        EXPECT_GT(line.points[0].y, frame.y + 4) << "the target line lies inside the frame";
    }
    // Without this check the loop would pass when no line has the pattern.
    EXPECT_TRUE(found) << "no target line";
}

// A stage of 10 days takes about 0.6 % of the 1730 days, far too little for its label. Its band
// carries the number, and a key gives number and label together.
TEST(TimeCharts, NarrowStagesAreNumberedWithAKeyAndBandsDifferWithoutColour) {
    const project::ProjectData p = StagedProject();
    for (const ChartKind kind : {ChartKind::Settlement, ChartKind::Surface}) {
        const platform::Picture picture = LayOutChart(BuildChart(kind, p, ChartOptions{}));
        EXPECT_TRUE(HasText(picture, "放置")) << "a wide stage keeps its label across";
        for (const char* key :
             {"1  一次盛土 1.0m", "2  二次盛土 1.0m", "3  三次盛土 1.0m", "4  四次盛土 1.0m"}) {
            EXPECT_TRUE(HasText(picture, key)) << key;
            // The number is the first character of the key text, and HasText compares whole texts,
            // so the key itself cannot satisfy this check.
            EXPECT_TRUE(HasText(picture, std::string(1, key[0]))) << "its number on the band";
        }
        // The fills of the bands alternate in lightness, not in hue alone.
        std::vector<double> lightness;
        const platform::RectOp frame = FirstFrame(picture);
        for (const platform::RectOp& r : OpsOf<platform::RectOp>(picture)) {
            // A band is a filled rectangle that starts at the top of the frame and is narrower
            // than it; the width leaves out a background that fills the frame.
            if (!r.fill || r.y != frame.y || r.width >= frame.width) continue;
            const Colour c = *r.fill;
            // Weighted sum of red, green and blue by the Rec. 709 luminance factors, on the scale
            // of 0 to 255.
            lightness.push_back(0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b);
        }
        ASSERT_GE(lightness.size(), 2u);
        // Neighbouring bands must differ by more than 0.06 * 255 = 15.3, which remains visible in
        // a grey print.
        EXPECT_GT(std::fabs(lightness[0] - lightness[1]), 0.06 * 255);
    }
}

// The deepest settlement is 1.6 m. The labels 0.2 and 0.4 show the step, 1.4 and 1.6 that it holds
// to the end of the data.
TEST(SettlementChart, TicksEveryTwoTenthsOfAMetreOnAnEmbankmentsSettlement) {
    const platform::Picture picture =
        LayOutChart(BuildChart(ChartKind::Settlement, StagedProject(), ChartOptions{}));
    for (const char* tick : {"0.0", "0.2", "0.4", "1.4", "1.6"}) {
        EXPECT_TRUE(HasText(picture, tick)) << tick;
    }
}

TEST(EveryChart, CarriesTheTitleBlockAndNoTextTooSmallForAnA4Print) {
    project::ProjectData p = StagedProject();
    ChartOptions options;
    options.target = 4.35;
    options.projectFile = "site.kvp";
    options.calculationDate = "2027/01/02 10:00:00";
    options.program = "bermwise 1.2.0";
    // 8 pt printed with the sheet's width across 180 mm, in the sheet's units.
    const double smallest = 8 * 25.4 / 72 / (kPrintWidthMm / kChartWidth);
    const std::string size = "font-size=\"";
    // The project has no element values and the options no curves, so charts without data are
    // covered as well: they too must carry the title block.
    for (const ChartKind kind : kAllCharts) {
        SCOPED_TRACE(std::string(ChartName(kind)));
        const std::string svg = ChartSvg(kind, p, options);
        // The angle brackets tie each field to a whole text element, so a longer text that
        // contains it does not count.
        for (const char* field :
             {">site.kvp<", ">目標標高 4.35 m<", ">2027/01/02 10:00:00<", ">bermwise 1.2.0<"}) {
            EXPECT_NE(svg.find(field), std::string::npos) << field;
        }
        int texts = 0;
        for (auto at = svg.find(size); at != std::string::npos; at = svg.find(size, at + 1)) {
            ++texts;
            // Eight characters are enough for the number; the conversion stops at the closing
            // quote.
            EXPECT_GE(std::stod(svg.substr(at + size.size(), 8)), smallest) << svg.substr(at, 20);
        }
        // Shows that the search found font sizes at all, as the loop would pass without any.
        EXPECT_GT(texts, 5);
    }
    ChartOptions none;
    // With no target, file, date or program given there is nothing to fill the title block, and it
    // is left out.
    EXPECT_FALSE(BuildChart(ChartKind::Settlement, p, none).titleBlock);
}

}  // namespace
}  // namespace bermwise::plot
