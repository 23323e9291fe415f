// plot/svg_writer.cpp - the SVG document text: elements, attributes, escaping and numbers.
#include "plot/svg_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace bermwise::plot {
namespace {

// Turns a recorded picture into the text of one SVG document. SvgDocument creates an SvgWriter,
// which opens the root element and paints the background, then visits each picture operation with
// an SvgPainter that translates pens, markers and clip regions into writer calls. Shapes and
// groups append to one growing string, so call order is paint order, and a count of open groups
// lets Finish close what is still open. Attribute values and text content pass through EscapeXml,
// coordinates and sizes through SvgNumber.
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none (overlong forms,
// surrogates and values beyond U+10FFFF are not well formed).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    // The cast matters where char is signed: a lead byte such as 0xE2 would otherwise be negative
    // and fail the range tests below. The caller must pass i below text.size().
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    // The mask keeps the payload bits of the lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        // A continuation byte (0x80 to 0xBF) in lead position, or a lead byte that UTF-8 never
        // uses.
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past i; a sequence cut off by
    // the end of the text counts as malformed.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, ED A0 80 to the
    // surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    // U+FFFE and U+FFFF are no XML characters either.
    if (cp == 0xFFFE || cp == 0xFFFF) return 0;
    return length;
}

// Start leaves the switch and shares the final return, so the function has a result on every path.
const char* AnchorName(Anchor anchor) {
    switch (anchor) {
        case Anchor::Middle:
            return "middle";
        case Anchor::End:
            return "end";
        case Anchor::Start:
            break;
    }
    return "start";
}

// "x,y x,y ..." of a polyline or polygon.
std::string PointList(std::span<const Point> points) {
    std::string list;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) list += ' ';
        list += SvgNumber(points[i].x);
        list += ',';
        list += SvgNumber(points[i].y);
    }
    return list;
}

// An empty pattern gives an empty text, for which PaintAttributes writes no dash attribute, so the
// line is solid; {8, 4} gives "8 4".
std::string DashText(const std::vector<double>& dash) {
    std::string text;
    for (const double length : dash) {
        if (!text.empty()) text += ' ';
        text += SvgNumber(length);
    }
    return text;
}

// Stroke leaves the fill at "none", which keeps an open polyline from being painted as an area.
Paint PenPaint(const platform::Pen& pen) {
    return Stroke(SvgColour(pen.colour), pen.width, DashText(pen.dash));
}

// DeclareClip and BeginClip both take their name from here, so a group finds its region; prefix
// "plot" and region 2 give "plot2".
std::string ClipId(std::string_view prefix, int region) {
    std::string id(prefix);
    id += std::to_string(region);
    return id;
}

// Replays one operation of a picture; overloads chosen by std::visit.
struct SvgPainter {
    // Held by reference: the const call operators can still write to it, and the writer must
    // outlive the painter.
    SvgWriter& svg;
    std::string_view idPrefix;

    void operator()(const platform::RectOp& op) const {
        Paint paint;
        if (op.outline) paint = PenPaint(*op.outline);
        // Set after the outline, because PenPaint replaces the whole Paint including its fill.
        if (op.fill) paint.fill = SvgColour(*op.fill);
        svg.Rect(op.x, op.y, op.width, op.height, paint);
    }
    void operator()(const platform::LineOp& op) const {
        svg.Line(op.from, op.to, PenPaint(op.pen));
    }
    void operator()(const platform::PolylineOp& op) const {
        svg.Polyline(op.points, PenPaint(op.pen));
    }
    void operator()(const platform::MarkerOp& op) const {
        const std::string colour = SvgColour(op.colour);
        Paint paint = Filled(colour);
        if (op.hollow) {
            // White rather than "none", so that a line drawn earlier does not show through the
            // hollow marker.
            paint = Stroke(colour, 1.5);
            paint.fill = "#ffffff";
        }
        const double r = op.radius;
        const Point c = op.centre;
        switch (op.shape) {
            case platform::MarkerShape::Circle:
                svg.Circle(c, r, paint);
                break;
            case platform::MarkerShape::Square:
                svg.Rect(c.x - r, c.y - r, 2 * r, 2 * r, paint);
                break;
            case platform::MarkerShape::Triangle: {
                // With y downwards the apex is at c.y - r: centre (10, 10) and radius 4 give (10,
                // 6), (14, 14) and (6, 14).
                const Point corners[] = {{c.x, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}};
                svg.Polygon(corners, paint);
                break;
            }
            case platform::MarkerShape::Diamond: {
                const Point corners[] = {
                    {c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}};
                svg.Polygon(corners, paint);
                break;
            }
            case platform::MarkerShape::Cross:
                // A cross has no area to fill, so it is stroked in its own colour whether hollow
                // or not.
                svg.Line({c.x - r, c.y - r}, {c.x + r, c.y + r}, Stroke(colour, 1.5));
                svg.Line({c.x - r, c.y + r}, {c.x + r, c.y - r}, Stroke(colour, 1.5));
                break;
        }
    }
    void operator()(const platform::TextOp& op) const {
        // TextStyle is filled by position, so this order must follow the order of its fields.
        svg.Text(op.at, op.text,
                 TextStyle{op.size, op.anchor, SvgColour(op.colour), op.bold, op.rotate});
    }
    void operator()(const platform::DeclareClip& op) const {
        svg.DefineClip(ClipId(idPrefix, op.region), op.x, op.y, op.width, op.height);
    }
    void operator()(const platform::BeginClip& op) const {
        svg.ClipGroup(ClipId(idPrefix, op.region));
    }
    void operator()(const platform::EndClip&) const { svg.EndGroup(); }
};

}  // namespace

std::string SvgColour(platform::Colour colour) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string text = "#";
    // Each channel gives its high and then its low four bits as a digit: 31 becomes "1f".
    for (const std::uint8_t channel : {colour.r, colour.g, colour.b}) {
        text += kHex[channel >> 4];
        text += kHex[channel & 0xF];
    }
    return text;
}

std::string SvgDocument(const platform::Picture& picture, std::string_view fontFamily,
                        std::string_view idPrefix) {
    SvgWriter svg(picture.width, picture.height, fontFamily);
    const SvgPainter painter{svg, idPrefix};
    // An operation type added to the variant needs its own overload in SvgPainter, or this does
    // not compile.
    for (const platform::PictureOp& op : picture.ops) std::visit(painter, op);
    return svg.Finish();
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            // Skips one byte only, so reading resumes at the very next one: E2 followed by "("
            // gives U+FFFD and then "(", and the bracket is not lost.
            ++i;
            continue;
        }
        // Multi-byte characters are copied whole; none of their bytes can be one of the ASCII
        // characters escaped below.
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        ++i;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    out += kReplacement;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string SvgNumber(double value) {
    if (!std::isfinite(value)) return "0";
    // Rounding first turns a small negative such as -0.004 into negative zero, which the next line
    // can catch; formatted directly it would come out as "-0".
    double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == 0) rounded = 0;  // no "-0"
    char digits[48];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 2);
    // Two decimals are always requested, so the point stops the removal of zeros: "100.00" shrinks
    // to "100." and then "100", never to "1".
    std::string text(digits, result.ptr);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

double TextWidth(std::string_view text, double size) {
    double width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            // At size 10, two ASCII letters and one Japanese character give 6 + 6 + 10 = 22;
            // continuation bytes add nothing.
            width += 0.6 * size;
        } else if ((byte & 0xC0u) != 0x80u) {
            width += size;  // the lead byte of a wide character
        }
    }
    return width;
}

SvgWriter::SvgWriter(double width, double height, std::string_view fontFamily) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"";
    Attribute("width", SvgNumber(width));
    Attribute("height", SvgNumber(height));
    Attribute("viewBox", "0 0 " + SvgNumber(width) + " " + SvgNumber(height));
    Attribute("font-family", fontFamily);
    out_ += ">\n";
    // Written first, so that everything drawn later lies over it. The root element stays open
    // until Finish.
    Rect(0, 0, width, height, Filled("#ffffff"));
}

// Valid only between an element's opening name and its closing bracket. The value is escaped here,
// so callers pass it raw; escaping it beforehand would double the entities.
void SvgWriter::Attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_.append(name);
    out_ += "=\"";
    out_ += EscapeXml(value);
    out_ += '"';
}

// Paints nothing and opens no group; the region takes effect only through a ClipGroup with the
// same id.
void SvgWriter::DefineClip(std::string_view id, double x, double y, double width, double height) {
    out_ += "<defs><clipPath";
    Attribute("id", id);
    out_ += "><rect";
    Attribute("x", SvgNumber(x));
    Attribute("y", SvgNumber(y));
    Attribute("width", SvgNumber(width));
    Attribute("height", SvgNumber(height));
    out_ += "/></clipPath></defs>\n";
}

void SvgWriter::ClipGroup(std::string_view id) {
    out_ += "<g";
    Attribute("clip-path", "url(#" + std::string(id) + ")");
    out_ += ">\n";
    ++openGroups_;
}

void SvgWriter::EndGroup() {
    // An unmatched call is ignored, since a stray end tag would make the document malformed.
    if (openGroups_ == 0) return;
    out_ += "</g>\n";
    --openGroups_;
}

void SvgWriter::PaintAttributes(const Paint& paint) {
    // Written even when it is "none", because SVG fills a shape in black when the attribute is
    // missing.
    Attribute("fill", paint.fill);
    if (paint.fill != "none" && paint.fillOpacity < 1) {
        Attribute("fill-opacity", SvgNumber(paint.fillOpacity));
    }
    Attribute("stroke", paint.stroke);
    if (paint.stroke != "none") {
        Attribute("stroke-width", SvgNumber(paint.strokeWidth));
        if (!paint.dash.empty()) Attribute("stroke-dasharray", paint.dash);
    }
}

void SvgWriter::Rect(double x, double y, double width, double height, const Paint& paint) {
    out_ += "<rect";
    Attribute("x", SvgNumber(x));
    Attribute("y", SvgNumber(y));
    Attribute("width", SvgNumber(width));
    Attribute("height", SvgNumber(height));
    PaintAttributes(paint);
    out_ += "/>\n";
}

void SvgWriter::Line(Point from, Point to, const Paint& paint) {
    out_ += "<line";
    Attribute("x1", SvgNumber(from.x));
    Attribute("y1", SvgNumber(from.y));
    Attribute("x2", SvgNumber(to.x));
    Attribute("y2", SvgNumber(to.y));
    PaintAttributes(paint);
    out_ += "/>\n";
}

void SvgWriter::Polyline(std::span<const Point> points, const Paint& paint) {
    if (points.size() < 2) return;
    out_ += "<polyline";
    Attribute("points", PointList(points));
    PaintAttributes(paint);
    Attribute("stroke-linejoin", "round");
    out_ += "/>\n";
}

void SvgWriter::Polygon(std::span<const Point> points, const Paint& paint) {
    if (points.size() < 3) return;
    out_ += "<polygon";
    Attribute("points", PointList(points));
    PaintAttributes(paint);
    Attribute("stroke-linejoin", "round");
    out_ += "/>\n";
}

void SvgWriter::Circle(Point centre, double radius, const Paint& paint) {
    out_ += "<circle";
    Attribute("cx", SvgNumber(centre.x));
    Attribute("cy", SvgNumber(centre.y));
    Attribute("r", SvgNumber(radius));
    PaintAttributes(paint);
    out_ += "/>\n";
}

void SvgWriter::Text(Point at, std::string_view text, const TextStyle& style) {
    out_ += "<text";
    Attribute("x", SvgNumber(at.x));
    Attribute("y", SvgNumber(at.y));
    Attribute("font-size", SvgNumber(style.size));
    Attribute("fill", style.fill);
    if (style.anchor != Anchor::Start) Attribute("text-anchor", AnchorName(style.anchor));
    if (style.bold) Attribute("font-weight", "bold");
    if (style.rotate != 0) {
        // The anchor point is given as the centre, as SVG would otherwise turn the text about the
        // origin and carry it away from its place.
        Attribute("transform", "rotate(" + SvgNumber(style.rotate) + " " + SvgNumber(at.x) + " " +
                                   SvgNumber(at.y) + ")");
    }
    out_ += '>';
    out_ += EscapeXml(text);
    out_ += "</text>\n";
}

std::string SvgWriter::Finish() {
    while (openGroups_ > 0) EndGroup();
    out_ += "</svg>\n";
    // A member is not moved implicitly on return; the explicit move hands over the buffer without
    // copying the document.
    return std::move(out_);
}

}  // namespace bermwise::plot
