// tests/plot/chart_picture_test.cpp - a chart laid out as a picture: markers, points without a
// line, dash patterns, rules, notes, the band key and the title block, and the SVG painter of
// each marker shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "plot/chart.h"
#include "plot/svg_writer.h"
#include "tests/plot/picture_ops.h"

namespace bermwise::plot {
namespace {

using testing::HasText;
using testing::OpsOf;

// The text operation whose text is exactly text; fails the test when there is none.
platform::TextOp TextNamed(const platform::Picture& picture, const std::string& text) {
    // The first match in drawing order is copied out, so the result doesn't depend on the picture
    // staying alive.
    for (const platform::TextOp& op : OpsOf<platform::TextOp>(picture)) {
        if (op.text == text) return op;
    }
    // A non-fatal failure is used because the fatal gtest macros need a function returning void.
    // The test therefore runs on with a default operation, and later checks on it may fail too.
    ADD_FAILURE() << "no text \"" << text << "\"";
    return {};
}

// A one-panel chart of 0..100 days with one series from (0, 0) to (100, 1000): no tick label
// is a small number that a band's number could be taken for.
Chart OnePanel() {
    Chart chart;
    chart.title = "t";
    chart.x = AxisSpec{"x", false, false, true};
    Panel panel;
    panel.y = AxisSpec{"y"};
    Series s;
    s.label = "line";
    // Three points, with (50, 500) in the middle: the tests count them and use index 1 as a known
    // data position.
    s.points = {{0, 0}, {50, 500}, {100, 1000}};
    panel.series.push_back(s);
    chart.panels.push_back(panel);
    return chart;
}

TEST(LayOutChart, MarkersDashesAndPointsWithoutALine) {
    Chart chart = OnePanel();
    // A copy, so it can be changed freely; it reaches the chart only when the series list is
    // replaced below.
    Series line = chart.panels[0].series[0];
    line.dash = {6, 2, 1, 2};
    line.marker = MarkerShape::Triangle;
    line.hollowMarkers = true;
    Series points;
    points.label = "points";
    points.colour = Rgb(0x123456);
    // No marker is set on this series either, yet circles are expected below: points without a
    // line still have to show.
    points.line = false;
    points.points = {{10, 1}, {20, 2}};
    chart.panels[0].series = {line, points};

    const platform::Picture picture = LayOutChart(chart);
    const auto polylines = OpsOf<platform::PolylineOp>(picture);
    // Fatal, because the next lines index the first polyline.
    ASSERT_EQ(polylines.size(), 1u) << "the points-only series draws no line";
    EXPECT_EQ(polylines[0].pen.dash, (std::vector<double>{6, 2, 1, 2}));
    EXPECT_EQ(polylines[0].points.size(), 3u);

    const auto markers = OpsOf<platform::MarkerOp>(picture);
    // Shape and colour are matched together, so a marker drawn in the other series' colour is not
    // counted.
    const auto count = [&](MarkerShape shape, Colour colour) {
        return std::count_if(markers.begin(), markers.end(), [&](const platform::MarkerOp& m) {
            return m.shape == shape && m.colour == colour;
        });
    };
    // Every point and one in the legend row of each series.
    EXPECT_EQ(count(MarkerShape::Triangle, line.colour), 3 + 1);
    EXPECT_EQ(count(MarkerShape::Circle, Rgb(0x123456)), 2 + 1);
    // Hollow must hold for the triangles and for nothing else, so the setting of one series may
    // not leak into the other.
    EXPECT_TRUE(std::all_of(markers.begin(), markers.end(), [&](const platform::MarkerOp& m) {
        return m.hollow == (m.shape == MarkerShape::Triangle);
    }));
    // The legend shows the dash of the line beside its label, and no line for the points.
    const auto lines = OpsOf<platform::LineOp>(picture);
    // The data line is a PolylineOp, so the LineOp whose dash starts with 6 is the legend sample.
    // The empty test comes first because solid lines have no dash[0].
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const platform::LineOp& l) {
                                return !l.pen.dash.empty() && l.pen.dash[0] == 6;
                            }),
              1);
    EXPECT_TRUE(HasText(picture, "points"));
}

TEST(LayOutChart, RulesWidenTheAxisAndNotesSitAtTheirData) {
    Chart chart = OnePanel();
    // The flag after the value picks the direction: false draws across at y = 1150, true draws
    // down at x = 150. Both values lie beyond the series, which ends at (100, 1000).
    chart.panels[0].rules.push_back(Rule{1150, false, "target 1150 m", Rgb(0xc0392b), {8, 4}, 1.5});
    chart.panels[0].rules.push_back(Rule{150, true, "day 150", Rgb(0x333333), {}, 1});
    chart.panels[0].notes.push_back(Note{{50, 500}, "mid", Anchor::Middle});
    const platform::Picture picture = LayOutChart(chart);

    // Both rules lie outside the data, yet inside the frame: the axes take them in.
    const auto frames = OpsOf<platform::RectOp>(picture);
    // The frame is recognised as the first rectangle that has an outline.
    const auto frame = std::find_if(frames.begin(), frames.end(), [](const platform::RectOp& r) {
        return r.outline.has_value();
    });
    ASSERT_NE(frame, frames.end());
    const auto lines = OpsOf<platform::LineOp>(picture);
    const auto across = std::find_if(lines.begin(), lines.end(), [](const platform::LineOp& l) {
        return l.pen.colour == Rgb(0xc0392b) && l.pen.dash == std::vector<double>{8, 4};
    });
    ASSERT_NE(across, lines.end());
    EXPECT_EQ(across->from.y, across->to.y) << "a y rule runs across";
    EXPECT_EQ(across->from.x, frame->x);
    EXPECT_EQ(across->to.x, frame->x + frame->width);
    EXPECT_GE(across->from.y, frame->y);
    // Picture y grows downwards, so a high value lies near frame->y. On an axis from 0 to 1200,
    // 1150 sits about 4% below the top; the limit of 20% allows an axis top of up to about 1437.
    EXPECT_LT(across->from.y, frame->y + frame->height * 0.2) << "1150 above the data's 1000";
    const auto down = std::find_if(lines.begin(), lines.end(), [&](const platform::LineOp& l) {
        return l.from.x == l.to.x && l.from.y == frame->y && l.to.y == frame->y + frame->height &&
               l.pen.colour == Rgb(0x333333);
    });
    ASSERT_NE(down, lines.end()) << "the x rule from top to bottom";
    EXPECT_LE(down->from.x, frame->x + frame->width);
    // On an axis starting at 0, day 150 passes 60% of the width as long as the axis ends before
    // day 250, so the scale may round up but not run far past the rule.
    EXPECT_GT(down->from.x, frame->x + frame->width * 0.6) << "150 right of the data's 100";
    EXPECT_EQ(TextNamed(picture, "target 1150 m").colour, Rgb(0xc0392b));

    // The note is where the series passes through the same data point.
    const auto polyline = OpsOf<platform::PolylineOp>(picture).at(0);
    const platform::TextOp note = TextNamed(picture, "mid");
    EXPECT_DOUBLE_EQ(note.at.x, polyline.points[1].x);
    EXPECT_DOUBLE_EQ(note.at.y, polyline.points[1].y);
    EXPECT_EQ(note.anchor, Anchor::Middle);
}

TEST(LayOutChart, NarrowBandsAreNumberedInTheKeyOnlyWhenAsked) {
    Chart chart = OnePanel();
    // The bands take 90, 1 and 9 of the 100 days, so the second is far too narrow for its label.
    chart.bands = {
        {0, 90, "wide first stage"}, {90, 91, "narrow second stage"}, {91, 100, "third"}};
    const platform::Picture plain = LayOutChart(chart);
    EXPECT_TRUE(HasText(plain, "wide first stage"));
    EXPECT_FALSE(HasText(plain, "2"));
    EXPECT_FALSE(HasText(plain, "2  narrow second stage"));

    // The same chart is laid out again with just this flag changed, so any difference comes from
    // the key.
    chart.bandKey = true;
    const platform::Picture keyed = LayOutChart(chart);
    EXPECT_TRUE(HasText(keyed, "wide first stage")) << "a label that fits stays across";
    const platform::TextOp number = TextNamed(keyed, "2");
    const platform::TextOp key = TextNamed(keyed, "2  narrow second stage");
    // Numbers follow a band's place in the list, not its place among the narrow ones: the first
    // band keeps its label and has no key row, yet the second is still 2.
    EXPECT_FALSE(HasText(keyed, "1  wide first stage"));
    // The number lies over the band, inside the frame; the key right of the frame.
    const auto frames = OpsOf<platform::RectOp>(keyed);
    const auto frame = std::find_if(frames.begin(), frames.end(), [](const platform::RectOp& r) {
        return r.outline.has_value();
    });
    ASSERT_NE(frame, frames.end());
    const double right = frame->x + frame->width;
    // The middle of the band is day 90.5, about 0.905 of the width when the axis ends at 100. The
    // bound of 0.85 still holds for an axis ending near 106.
    EXPECT_GT(number.at.x, frame->x + frame->width * 0.85);
    EXPECT_LT(number.at.x, right);
    EXPECT_GT(key.at.x, right);
    EXPECT_LE(key.at.x + TextWidth(key.text, key.size), keyed.width) << "the key fits the sheet";
}

TEST(LayOutChart, TitleBlockAddsItsRowWithTheFourFields) {
    Chart chart = OnePanel();
    // The height without a title block is the baseline; the block must add to it, not take room
    // from the chart.
    EXPECT_EQ(LayOutChart(chart).height, kChartHeight);
    chart.titleBlock =
        TitleBlock{"site.kvp", "目標標高 3 m", "2027/01/02 10:00:00", "bermwise 1.0"};
    const platform::Picture picture = LayOutChart(chart);
    EXPECT_EQ(picture.height, kChartHeight + kTitleBlockHeight);
    double lastX = 0;
    for (const char* field : {"site.kvp", "目標標高 3 m", "2027/01/02 10:00:00", "bermwise 1.0"}) {
        const platform::TextOp text = TextNamed(picture, field);
        EXPECT_GT(text.at.y, kChartHeight) << field;
        EXPECT_LT(text.at.y, picture.height) << field;
        // lastX carries the previous field's position, so the order of this list is also the
        // required order from left to right.
        EXPECT_GT(text.at.x, lastX) << field << " right of the one before";
        lastX = text.at.x;
    }
}

TEST(SvgDocument, EveryMarkerShapeAndTheClipRegions) {
    platform::Picture picture;
    picture.width = 100;
    picture.height = 50;
    // Each marker is centred on (10, 10) with size 3, so its extent is 7 to 13: the square starts
    // at 7 with a side of 6. Hollow shapes are filled white and outlined in the marker colour.
    // Several strings are only the start of an element, and the cross is checked by its first
    // stroke.
    const struct {
        MarkerShape shape;
        bool hollow;
        const char* element;
    } cases[] = {
        {MarkerShape::Circle, false,
         "<circle cx=\"10\" cy=\"10\" r=\"3\" fill=\"#0a0b0c\" stroke=\"none\"/>"},
        {MarkerShape::Circle, true,
         "<circle cx=\"10\" cy=\"10\" r=\"3\" fill=\"#ffffff\" stroke=\"#0a0b0c\" "
         "stroke-width=\"1.5\"/>"},
        {MarkerShape::Square, false,
         "<rect x=\"7\" y=\"7\" width=\"6\" height=\"6\" fill=\"#0a0b0c\" stroke=\"none\"/>"},
        {MarkerShape::Triangle, false, "<polygon points=\"10,7 13,13 7,13\" fill=\"#0a0b0c\""},
        {MarkerShape::Diamond, true,
         "<polygon points=\"10,7 13,10 10,13 7,10\" fill=\"#ffffff\" stroke=\"#0a0b0c\""},
        {MarkerShape::Cross, false,
         "<line x1=\"7\" y1=\"7\" x2=\"13\" y2=\"13\" fill=\"none\" stroke=\"#0a0b0c\""},
    };
    for (const auto& c : cases) {
        picture.ops = {platform::MarkerOp{{10, 10}, 3, c.shape, Rgb(0x0a0b0c), c.hollow}};
        const std::string svg = SvgDocument(picture, "sans-serif");
        EXPECT_NE(svg.find(c.element), std::string::npos) << c.element << "\n" << svg;
    }

    // A clip is declared with its id and then x, y, width and height. Two are declared and the
    // second is begun, so a writer that always used the first would fail.
    picture.ops = {platform::DeclareClip{1, 1, 2, 3, 4}, platform::DeclareClip{2, 5, 6, 7, 8},
                   platform::BeginClip{2}, platform::EndClip{}};
    const std::string svg = SvgDocument(picture, "sans-serif");
    EXPECT_NE(svg.find("<clipPath id=\"plot2\"><rect x=\"5\" y=\"6\" width=\"7\" height=\"8\"/>"),
              std::string::npos);
    // Nothing is drawn between begin and end, so the group must be empty but still closed.
    EXPECT_NE(svg.find("<g clip-path=\"url(#plot2)\">\n</g>"), std::string::npos);
    // The case of the hex literal is lost in the number; the writer's own digits are lower case.
    EXPECT_EQ(SvgColour(Rgb(0xC0392B)), "#c0392b");
}

}  // namespace
}  // namespace bermwise::plot
