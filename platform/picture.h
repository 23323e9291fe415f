// platform/picture.h - a picture as a list of drawing operations in page units (pixels at 96 dpi,
// y downwards): frames, lines, polylines, markers and text, clipped where asked. A chart is laid
// out once into a picture; each painter (the SVG document, the window's own drawing, a copy for
// the clipboard) replays the same list, so every one shows the same chart. Plain data: no
// toolkit, no operating system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bermwise::platform {

/// A point in page units, y downwards.
struct Point {
    double x = 0;
    double y = 0;
};

/// An opaque colour of 8 bits per channel.
struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

/// The colour of a 0xRRGGBB number: Rgb(0x1f4e9c).
[[nodiscard]] constexpr Colour Rgb(std::uint32_t hex) noexcept {
    return Colour{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                  static_cast<std::uint8_t>(hex)};
}

/// How a line is stroked: colour, width, and a dash pattern of alternating drawn and blank
/// lengths in page units (empty: solid).
struct Pen {
    Colour colour;
    double width = 1;
    std::vector<double> dash;
};

enum class Anchor { Start, Middle, End };

/// The shapes a data point can be marked with; told apart without colour.
enum class MarkerShape { Circle, Square, Triangle, Diamond, Cross };

/// A rectangle filled, outlined, or both.
struct RectOp {
    double x = 0, y = 0, width = 0, height = 0;
    std::optional<Colour> fill;
    std::optional<Pen> outline;
};

struct LineOp {
    Point from, to;
    Pen pen;
};

/// A line through the points in order; painters draw nothing for fewer than two.
struct PolylineOp {
    std::vector<Point> points;
    Pen pen;
};

/// A marker of one data point centred at centre, radius its half size: filled with colour, or
/// (hollow) outlined in it over white. A cross is always two strokes.
struct MarkerOp {
    Point centre;
    double radius = 3;
    MarkerShape shape = MarkerShape::Circle;
    Colour colour;
    bool hollow = false;
};

/// Text set at size (page units) with its anchor at `at` on the baseline, rotated by rotate
/// degrees about that point (-90 reads upwards). UTF-8.
struct TextOp {
    Point at;
    std::string text;
    double size = 12;
    Anchor anchor = Anchor::Start;
    Colour colour;
    bool bold = false;
    double rotate = 0;
};

/// Declares clip region number `region` (counted from 1 in order of declaration) as a
/// rectangle; BeginClip uses it. Declared before use, possibly some operations before.
struct DeclareClip {
    int region = 1;
    double x = 0, y = 0, width = 0, height = 0;
};

/// From here to the matching EndClip everything is clipped to the declared region.
struct BeginClip {
    int region = 1;
};
struct EndClip {};

using PictureOp =
    std::variant<RectOp, LineOp, PolylineOp, MarkerOp, TextOp, DeclareClip, BeginClip, EndClip>;

/// The picture: its size in page units over a white background, and the operations painted in
/// order (later ones over earlier ones).
struct Picture {
    double width = 0;
    double height = 0;
    std::vector<PictureOp> ops;
};

/// One chart as the windows receive it: its name (the file name it is saved under, "settlement"),
/// its picture for a painter of the window, and the same picture as an SVG 1.1 document (UTF-8),
/// the file it is saved as and what a toolkit that reads SVG shows.
struct ChartSheet {
    std::string name;
    Picture picture;
    std::string svg;
};

}  // namespace bermwise::platform
