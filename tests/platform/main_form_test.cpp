// tests/platform/main_form_test.cpp - the add-in window's form as both backends build it: every
// control inside the window, the boxes and their captions inside their frame, no two controls
// over each other, and the graph button keeping the buttons' gap.
#include "platform/main_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bermwise::platform::form {
namespace {

struct Placed {
    std::string name;
    TwipsRect where;  // in the window
    bool caption;     // a caption's rectangle may reach under its neighbour (進捗状況 does)
};

bool Contains(const TwipsRect& outer, const TwipsRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

bool Overlap(const TwipsRect& a, const TwipsRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Every control but the frame, which holds the boxes and their captions.
std::vector<Placed> Controls() {
    std::vector<Placed> controls = {{"progress caption", kProgressLabel.where, true},
                                    {"ProgressBar1", kProgressBar, false},
                                    {"ListView1", kList, false},
                                    {"cmdGraph", kGraphButton.where, false}};
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        controls.push_back({"caption " + std::to_string(i), InWindow(kBoxes[i].label.where), true});
        controls.push_back({"txtLev" + std::to_string(i), InWindow(kBoxes[i].where), false});
    }
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        controls.push_back({"Command1 " + std::to_string(i), kButtons[i].where, false});
    }
    return controls;
}

TEST(MainForm, EveryControlStandsInsideTheWindowAndNoWorkingOneOverAnother) {
    const TwipsRect inside = {0, 0, kInnerWidth, kInnerHeight};
    const std::vector<Placed> controls = Controls();
    EXPECT_TRUE(Contains(inside, kFrame));
    for (std::size_t a = 0; a < controls.size(); ++a) {
        SCOPED_TRACE(controls[a].name);
        EXPECT_TRUE(Contains(inside, controls[a].where));
        for (std::size_t b = a + 1; b < controls.size(); ++b) {
            if (controls[a].caption || controls[b].caption) continue;
            EXPECT_FALSE(Overlap(controls[a].where, controls[b].where)) << controls[b].name;
        }
    }
}

TEST(MainForm, TheBoxesAndTheirCaptionsStandInTheFrame) {
    const TwipsRect frame = {0, 0, kFrame.width, kFrame.height};
    for (const FormBox& box : kBoxes) {
        SCOPED_TRACE(box.label.caption);
        EXPECT_TRUE(Contains(frame, box.where));
        EXPECT_TRUE(Contains(frame, box.label.where));
        // The caption stands left of its box, 60 twips lower.
        EXPECT_LE(box.label.where.left + box.label.where.width, box.where.left);
        EXPECT_EQ(box.label.where.top, box.where.top + 60);
    }
}

TEST(MainForm, TheGraphButtonKeepsTheButtonsGapBelowTheList) {
    const TwipsRect& start = kButtons[0].where;
    const TwipsRect& close = kButtons[1].where;
    const TwipsRect& graph = kGraphButton.where;
    EXPECT_EQ(start.left - (graph.left + graph.width), close.left - (start.left + start.width));
    EXPECT_EQ(graph.top, start.top);
    EXPECT_EQ(graph.width, start.width);
    EXPECT_EQ(graph.height, start.height);
    EXPECT_GE(graph.top, kList.top + kList.height);
}

}  // namespace
}  // namespace bermwise::platform::form
