// plot/svg_writer.h - a small writer of SVG 1.1 pictures: rectangles, lines, polylines, polygons
// and text in user units, numbers in one locale-free form, every text escaped for XML; and the
// SVG painter of a picture (platform/picture.h), which replays its operations through it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/picture.h"

namespace bermwise::plot {

/// A point in the picture's user units (pixels at 96 dpi), y downwards.
using platform::Anchor;
using platform::Point;

/// How a shape is painted. Colours are SVG colour texts ("#1f77b4", "none").
struct Paint {
    std::string stroke = "none";
    double strokeWidth = 1;
    std::string fill = "none";
    double fillOpacity = 1;
    std::string dash;  ///< stroke-dasharray, e.g. "6 3"; empty for a solid line
};

/// A line of that colour and width (dashed when dash is given), nothing filled.
[[nodiscard]] inline Paint Stroke(std::string colour, double width, std::string dash = {}) {
    Paint paint;
    paint.stroke = std::move(colour);
    paint.strokeWidth = width;
    paint.dash = std::move(dash);
    return paint;
}

/// A shape filled with that colour, no outline.
[[nodiscard]] inline Paint Filled(std::string colour) {
    Paint paint;
    paint.fill = std::move(colour);
    return paint;
}

/// How a text is set: size in user units, its anchor at the given point, its colour, bold, and
/// a rotation in degrees about the anchor point (-90 for an axis title that reads upwards).
struct TextStyle {
    double size = 12;
    Anchor anchor = Anchor::Start;
    std::string fill = "#000000";
    bool bold = false;
    double rotate = 0;
};

/// Text made safe as XML character data and attribute value: &, <, >, " and ' become entities;
/// characters XML 1.0 does not allow (controls other than tab, line feed and carriage return)
/// and bytes that are not well-formed UTF-8 become U+FFFD, so that any label of a project
/// yields a well-formed file.
[[nodiscard]] std::string EscapeXml(std::string_view text);

/// A number in the form the picture uses: fixed point with at most two decimals, no trailing
/// zeros, no "-0", independent of the locale ("12.5", "-3", "0.33"). Non-finite values give
/// "0": a shape must never make the file unreadable.
[[nodiscard]] std::string SvgNumber(double value);

/// Builds one SVG 1.1 document in memory. Shapes are written in the order given (later ones
/// paint over earlier ones); Finish() closes every open group and the document.
class SvgWriter {
public:
    /// A picture of width x height user units with a white background; fontFamily applies to
    /// all text (a list of families as CSS writes it).
    SvgWriter(double width, double height, std::string_view fontFamily);

    /// Defines a rectangular clip region named id for ClipGroup.
    void DefineClip(std::string_view id, double x, double y, double width, double height);
    /// Opens a group whose content is clipped to the region id.
    void ClipGroup(std::string_view id);
    /// Closes the innermost open group.
    void EndGroup();

    void Rect(double x, double y, double width, double height, const Paint& paint);
    void Line(Point from, Point to, const Paint& paint);
    /// A line through the points in order; nothing for fewer than two.
    void Polyline(std::span<const Point> points, const Paint& paint);
    /// A small filled circle, a marker of one data point.
    void Circle(Point centre, double radius, const Paint& paint);
    /// A closed shape through the points; nothing for fewer than three.
    void Polygon(std::span<const Point> points, const Paint& paint);
    void Text(Point at, std::string_view text, const TextStyle& style);

    /// The document text (UTF-8, with the XML declaration); the writer is done after it.
    [[nodiscard]] std::string Finish();

private:
    void Attribute(std::string_view name, std::string_view value);
    void PaintAttributes(const Paint& paint);

    std::string out_;
    int openGroups_ = 0;
};

/// A colour as SVG writes it: "#rrggbb" in lower case.
[[nodiscard]] std::string SvgColour(platform::Colour colour);

/// The picture as one SVG 1.1 document (UTF-8): its operations in order through an SvgWriter of
/// the picture's size, all text in fontFamily; clip region n becomes the clip path
/// "<idPrefix><n>". Pictures placed in one HTML page share its names, so each needs a prefix of
/// its own there: a clip path of the same name would clip another picture's drawing.
[[nodiscard]] std::string SvgDocument(const platform::Picture& picture, std::string_view fontFamily,
                                      std::string_view idPrefix = "plot");

/// The width of text set at size, estimated without the font: 0.6 of the size per ASCII
/// character, the full size per other character. Used to keep labels apart.
[[nodiscard]] double TextWidth(std::string_view text, double size);

}  // namespace bermwise::plot
