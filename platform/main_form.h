// platform/main_form.h - the add-in window's form: its controls, their captions and texts, and
// where each stands in twips. Both window backends build their controls from this one
// description, so the window looks the same on every system.
#pragma once

#include <array>

namespace bermwise::platform::form {

/// A rectangle in twips (1/1440 inch) from the corner of the control's parent.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

/// A caption (Label1 index) that stands on its own.
struct FormLabel {
    int index;
    const char* caption;
    TwipsRect where;
};

/// One text box txtLev of Frame1 with its caption beside it; both stand in the frame.
struct FormBox {
    FormLabel label;
    const char* text;  ///< the text it opens with
    TwipsRect where;
};

/// A button with its caption.
struct FormButton {
    const char* caption;
    TwipsRect where;
};

inline constexpr const char* kTitle = "目標標高確保";
/// The inside of the window, below its title bar.
inline constexpr int kInnerWidth = 6630;
inline constexpr int kInnerHeight = 3150;

inline constexpr FormLabel kProgressLabel = {4, "進捗状況", {240, 120, 855, 255}};
inline constexpr TwipsRect kProgressBar = {1020, 120, 5415, 195};  ///< ProgressBar1

/// Frame1, the group of the three boxes.
inline constexpr const char* kFrameCaption = "標高";
inline constexpr TwipsRect kFrame = {240, 480, 3075, 1875};

/// txtLev 0 to 2, in the frame; each caption lies 60 twips lower than its box.
inline constexpr std::array<FormBox, 3> kBoxes = {{
    {{2, "目標標高", {120, 420, 1575, 255}}, "20.000", {1740, 360, 1155, 315}},
    {{0, "標高最大許容誤差", {120, 900, 1575, 255}}, "0.100", {1740, 840, 1155, 315}},
    {{1, "最大繰り返し計算数", {120, 1380, 1575, 255}}, "10", {1740, 1320, 1155, 315}},
}};

/// ListView1, the report of the last run.
inline constexpr TwipsRect kList = {3480, 540, 2955, 1875};

/// Command1 0 (start, the default button) and 1 (close, the cancel button).
inline constexpr std::array<FormButton, 2> kButtons = {{
    {"計算開始", {3840, 2640, 1215, 375}},
    {"閉じる", {5220, 2640, 1215, 375}},
}};

/// cmdGraph: below the list, left of the start button with the gap the two buttons keep
/// between them.
inline constexpr FormButton kGraphButton = {
    "グラフ",
    {kButtons[0].where.left -
         (kButtons[1].where.left - kButtons[0].where.left - kButtons[0].where.width) -
         kButtons[0].where.width,
     2640, 1215, 375}};

/// A rectangle in the frame as it stands in the window.
constexpr TwipsRect InWindow(const TwipsRect& inFrame) {
    return {kFrame.left + inFrame.left, kFrame.top + inFrame.top, inFrame.width, inFrame.height};
}

}  // namespace bermwise::platform::form
