// platform/win32/chart_picture.cpp - the picture's operations replayed with GDI+; the clipboard's
// metafile and bitmap, and the PNG encoder's bytes.
#include "platform/win32/chart_picture.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/gdiplus_headers.h"
#include "platform/win32/wide_text.h"

namespace bermwise::platform::win32 {
namespace {

// Replays a picture's list of drawing operations on a GDI+ surface and turns the result into PNG
// bytes, a saved file or clipboard data. PaintPicture is the one route for drawing: the bitmap and
// the metafile both go through it and differ only in surface, page unit and scale. GDI+ must be
// running before any of its objects is made, so the functions that create a surface call
// StartGdiplus first. Failures come back as null, nullopt or false.
Gdiplus::Color ColourOf(Colour colour) { return Gdiplus::Color(255, colour.r, colour.g, colour.b); }

Gdiplus::PointF PointOf(Point p, float scale) {
    return Gdiplus::PointF(static_cast<float>(p.x) * scale, static_cast<float>(p.y) * scale);
}

// The family every text is set in: the host's Japanese Gothic where the system has it.
const Gdiplus::FontFamily& TextFamily() {
    // Looked up once, at the first text drawn, and kept for the rest of the process. GDI+ has to
    // be started by then, or the lookup would fail and the fallback would stick. The generic
    // family belongs to GDI+ and must not be deleted.
    static const auto* const family = [] {
        auto* gothic = new Gdiplus::FontFamily(L"ＭＳ Ｐゴシック");
        if (gothic->IsAvailable()) return static_cast<const Gdiplus::FontFamily*>(gothic);
        delete gothic;
        return Gdiplus::FontFamily::GenericSansSerif();
    }();
    return *family;
}

// A pen of the picture's width and dash; GDI+ counts dash lengths in widths of the pen, the
// picture in page units.
std::unique_ptr<Gdiplus::Pen> PenOf(const Pen& pen, float scale) {
    const float width = static_cast<float>(pen.width) * scale;
    auto made = std::make_unique<Gdiplus::Pen>(ColourOf(pen.colour), width);
    made->SetLineJoin(Gdiplus::LineJoinRound);
    // Without a dash the pen stays solid; the width test also keeps the division below from
    // dividing by zero.
    if (!pen.dash.empty() && pen.width > 0) {
        std::vector<Gdiplus::REAL> pattern;
        for (const double length : pen.dash) {
            // Dividing by the unscaled width is right because GDI+ multiplies by the scaled one:
            // width 2 and dash 6, 3 give 3, 1.5, which at scale 2 (pen width 4) draws 12 and 6.
            // The floor of 0.01 is there because GDI+ refuses a pattern with a zero or negative
            // entry.
            pattern.push_back(static_cast<Gdiplus::REAL>(std::max(length / pen.width, 0.01)));
        }
        made->SetDashPattern(pattern.data(), static_cast<INT>(pattern.size()));
    }
    return made;
}

// The visitor that PaintPicture applies to each operation in order. Clip regions and saved states
// carry over from one operation to the next, so one painter must serve the whole picture. Every
// coordinate is multiplied by the scale here; the graphics' own transform is changed only for
// text, and put back afterwards.
class GdiplusPainter {
public:
    GdiplusPainter(Gdiplus::Graphics& graphics, float scale) : g_(graphics), scale_(scale) {}

    void operator()(const RectOp& op) {
        const Gdiplus::RectF area(
            static_cast<float>(op.x) * scale_, static_cast<float>(op.y) * scale_,
            static_cast<float>(op.width) * scale_, static_cast<float>(op.height) * scale_);
        if (op.fill) {
            const Gdiplus::SolidBrush brush(ColourOf(*op.fill));
            g_.FillRectangle(&brush, area);
        }
        if (op.outline) g_.DrawRectangle(PenOf(*op.outline, scale_).get(), area);
    }
    void operator()(const LineOp& op) {
        g_.DrawLine(PenOf(op.pen, scale_).get(), PointOf(op.from, scale_), PointOf(op.to, scale_));
    }
    void operator()(const PolylineOp& op) {
        if (op.points.size() < 2) return;
        std::vector<Gdiplus::PointF> points;
        for (const Point& p : op.points) points.push_back(PointOf(p, scale_));
        g_.DrawLines(PenOf(op.pen, scale_).get(), points.data(), static_cast<INT>(points.size()));
    }
    void operator()(const MarkerOp& op) {
        const float r = static_cast<float>(op.radius) * scale_;
        const Gdiplus::PointF c = PointOf(op.centre, scale_);
        // A hollow marker is filled with white rather than left open, so that a line running
        // beneath it does not show through.
        const Gdiplus::SolidBrush brush(op.hollow ? Gdiplus::Color(255, 255, 255, 255)
                                                  : ColourOf(op.colour));
        const Pen outlinePen{op.colour, 1.5, {}};
        const auto outline = PenOf(outlinePen, scale_);
        switch (op.shape) {
            case MarkerShape::Circle:
                g_.FillEllipse(&brush, c.X - r, c.Y - r, 2 * r, 2 * r);
                if (op.hollow) g_.DrawEllipse(outline.get(), c.X - r, c.Y - r, 2 * r, 2 * r);
                break;
            case MarkerShape::Square:
                g_.FillRectangle(&brush, c.X - r, c.Y - r, 2 * r, 2 * r);
                if (op.hollow) g_.DrawRectangle(outline.get(), c.X - r, c.Y - r, 2 * r, 2 * r);
                break;
            case MarkerShape::Triangle:
            case MarkerShape::Diamond: {
                std::vector<Gdiplus::PointF> corners;
                if (op.shape == MarkerShape::Triangle) {
                    // Y grows downwards, so the apex is at the smaller y: centre (10, 10) and
                    // radius 4 give (10, 6), (14, 14), (6, 14).
                    corners = {{c.X, c.Y - r}, {c.X + r, c.Y + r}, {c.X - r, c.Y + r}};
                } else {
                    corners = {{c.X, c.Y - r}, {c.X + r, c.Y}, {c.X, c.Y + r}, {c.X - r, c.Y}};
                }
                const auto count = static_cast<INT>(corners.size());
                g_.FillPolygon(&brush, corners.data(), count);
                if (op.hollow) g_.DrawPolygon(outline.get(), corners.data(), count);
                break;
            }
            // A cross consists of strokes alone, so it looks the same whether hollow or not.
            case MarkerShape::Cross:
                g_.DrawLine(outline.get(), c.X - r, c.Y - r, c.X + r, c.Y + r);
                g_.DrawLine(outline.get(), c.X - r, c.Y + r, c.X + r, c.Y - r);
                break;
        }
    }
    void operator()(const TextOp& op) {
        if (op.text.empty()) return;
        const std::wstring text = Widen(op.text);
        const INT style = op.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
        const float size = static_cast<float>(op.size) * scale_;
        // The size already includes the scale, and world units keep it in the same units as the
        // coordinates; a size in points would be converted by the surface's dpi as well.
        const Gdiplus::Font font(&TextFamily(), size, style, Gdiplus::UnitWorld);
        // The picture places text by its baseline, GDI+ by the top of the line.
        const float ascent = size * TextFamily().GetCellAscent(style) /
                             std::max<float>(TextFamily().GetEmHeight(style), 1);
        // The typographic format leaves out the padding GDI+ otherwise puts around text, which
        // would shift it off its anchor. This is a copy, so the flags set below do not alter the
        // shared format.
        Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
        format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsNoClip);
        format.SetAlignment(op.anchor == Anchor::Middle ? Gdiplus::StringAlignmentCenter
                            : op.anchor == Anchor::End  ? Gdiplus::StringAlignmentFar
                                                        : Gdiplus::StringAlignmentNear);
        const Gdiplus::SolidBrush brush(ColourOf(op.colour));
        const Gdiplus::GraphicsState state = g_.Save();
        const Gdiplus::PointF at = PointOf(op.at, scale_);
        // Moving the origin to the anchor before rotating makes the text turn about its anchor
        // point. Drawing at minus the ascent then puts the baseline on that point: with size 20,
        // cell ascent 220 and em height 256, the line's top lies about 17.2 above it.
        g_.TranslateTransform(at.X, at.Y);
        if (op.rotate != 0) g_.RotateTransform(static_cast<float>(op.rotate));
        g_.DrawString(text.c_str(), static_cast<INT>(text.size()), &font,
                      Gdiplus::PointF(0, -ascent), &format, &brush);
        g_.Restore(state);
    }
    void operator()(const DeclareClip& op) {
        if (op.region < 1) return;
        const auto at = static_cast<std::size_t>(op.region);
        // Regions are numbered from 1 and may be declared in any order: region 3 coming first
        // makes three entries and fills index 2. Declaring a number again replaces its rectangle.
        if (regions_.size() < at) regions_.resize(at);
        regions_[at - 1] = Gdiplus::RectF(
            static_cast<float>(op.x) * scale_, static_cast<float>(op.y) * scale_,
            static_cast<float>(op.width) * scale_, static_cast<float>(op.height) * scale_);
    }
    void operator()(const BeginClip& op) {
        // The state is saved even when the region is unknown, so that the matching EndClip
        // restores this one and not an outer clip's.
        states_.push_back(g_.Save());
        if (op.region >= 1 && static_cast<std::size_t>(op.region) <= regions_.size()) {
            // Intersecting lets a nested clip only narrow the one around it.
            g_.SetClip(regions_[static_cast<std::size_t>(op.region) - 1],
                       Gdiplus::CombineModeIntersect);
        }
    }
    void operator()(const EndClip&) {
        if (states_.empty()) return;
        g_.Restore(states_.back());
        states_.pop_back();
    }

    // Closes the clips the picture left open, so that the caller's graphics gets back the clip it
    // had.
    void Finish() {
        while (!states_.empty()) (*this)(EndClip{});
    }

private:
    Gdiplus::Graphics& g_;
    float scale_;
    std::vector<Gdiplus::RectF> regions_;
    // One saved state for each open clip, innermost last.
    std::vector<Gdiplus::GraphicsState> states_;
};

// A bitmap of the picture at scale, painted; nullptr when GDI+ refuses it.
std::unique_ptr<Gdiplus::Bitmap> PictureBitmap(const Picture& picture, float scale) {
    if (!StartGdiplus()) return nullptr;
    // Rounds to the nearest pixel: a width of 333 at scale 1.5 is 499.5 and becomes 500. An empty
    // picture still gets a bitmap of one pixel.
    const auto width = static_cast<INT>(picture.width * scale + 0.5);
    const auto height = static_cast<INT>(picture.height * scale + 0.5);
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(std::max(width, 1), std::max(height, 1),
                                                    PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics graphics(bitmap.get());
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    PaintPicture(graphics, picture, scale);
    return bitmap;
}

bool PngEncoder(CLSID& encoder) {
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    // The size GDI+ reports is in bytes and covers the strings the entries point to as well as the
    // entries, so the buffer must outlive the comparison of MIME types.
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring_view(codecs[i].MimeType) == L"image/png") {
            encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// The enhanced metafile of the picture, its page units pixels at 96 dpi whatever the screen's
// dpi (in 1/300 inch, GDI+'s document unit); nullptr when it cannot be recorded.
HENHMETAFILE PictureMetafile(HWND owner, const Picture& picture) {
    if (!StartGdiplus()) return nullptr;
    // 3.125 units to a pixel: a picture 640 wide gets a frame of 2000 units, 6.67 inches, the same
    // as 640 pixels at 96 dpi.
    constexpr float kDocumentUnits = 300.0f / 96;
    HDC reference = GetDC(owner);
    const Gdiplus::RectF frame(0, 0, static_cast<float>(picture.width) * kDocumentUnits,
                               static_cast<float>(picture.height) * kDocumentUnits);
    HENHMETAFILE emf = nullptr;
    {
        // The dual type records EMF+ and plain EMF side by side, so programs that know only the
        // older records can play it too.
        Gdiplus::Metafile metafile(reference, frame, Gdiplus::MetafileFrameUnitDocument,
                                   Gdiplus::EmfTypeEmfPlusDual, L"bermwise");
        if (metafile.GetLastStatus() == Gdiplus::Ok) {
            {
                Gdiplus::Graphics graphics(&metafile);
                graphics.SetPageUnit(Gdiplus::UnitDocument);
                PaintPicture(graphics, picture, kDocumentUnits);
            }  // the recording ends with its graphics
            // From here the handle no longer belongs to the Metafile object; the caller must free
            // it or give it away.
            emf = metafile.GetHENHMETAFILE();
        }
    }
    ReleaseDC(owner, reference);
    return emf;
}

bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    // The cast matters for non-ASCII bytes of a UTF-8 path: where char is signed they are
    // negative, and tolower is undefined for such values.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

}  // namespace

// The first call decides for the whole process: a failed start is remembered and not tried again.
// Concurrent first calls wait for the one doing the start.
bool StartGdiplus() noexcept {
    static const bool started = [] {
        ULONG_PTR token = 0;
        const Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

void PaintPicture(Gdiplus::Graphics& graphics, const Picture& picture, float scale) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.FillRectangle(&white, 0.0f, 0.0f, static_cast<float>(picture.width) * scale,
                           static_cast<float>(picture.height) * scale);
    GdiplusPainter painter(graphics, scale);
    // Passing the painter as an lvalue keeps its clip state between operations. Later operations
    // paint over earlier ones, and a region must be declared before the clip that uses it.
    for (const PictureOp& op : picture.ops) std::visit(painter, op);
    painter.Finish();
}

std::optional<std::string> PictureAsPng(const Picture& picture, float scale) {
    const auto bitmap = PictureBitmap(picture, scale);
    CLSID encoder{};
    if (bitmap == nullptr || !PngEncoder(encoder)) return std::nullopt;
    IStream* stream = nullptr;
    // TRUE makes the stream own its memory, which Release frees, so the bytes are copied out
    // first.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return std::nullopt;
    std::optional<std::string> bytes;
    if (bitmap->Save(stream, &encoder, nullptr) == Gdiplus::Ok) {
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        // The length comes from the stream, because the memory block may be larger than what was
        // written to it.
        if (GetHGlobalFromStream(stream, &memory) == S_OK &&
            stream->Stat(&stat, STATFLAG_NONAME) == S_OK) {
            if (const void* data = GlobalLock(memory); data != nullptr) {
                bytes.emplace(static_cast<const char*>(data),
                              static_cast<std::size_t>(stat.cbSize.QuadPart));
                GlobalUnlock(memory);
            }
        }
    }
    stream->Release();
    return bytes;
}

bool CopyPictureToClipboard(HWND owner, const Picture& picture, float scale) {
    // Both forms are made before the clipboard is opened, so a failure to make either leaves its
    // present content alone.
    HENHMETAFILE emf = PictureMetafile(owner, picture);
    HBITMAP bitmap = nullptr;
    if (const auto painted = PictureBitmap(picture, scale); painted != nullptr) {
        if (painted->GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bitmap) != Gdiplus::Ok) {
            bitmap = nullptr;
        }
    }
    bool placed = false;
    if (emf != nullptr && bitmap != nullptr && OpenClipboard(owner)) {
        // The clipboard owns what it is given; what it refuses stays ours to free.
        if (EmptyClipboard()) {
            if (SetClipboardData(CF_ENHMETAFILE, emf) != nullptr) emf = nullptr;
            if (SetClipboardData(CF_BITMAP, bitmap) != nullptr) bitmap = nullptr;
            // A null handle here means the clipboard took it, so success needs both forms
            // accepted. If only one was, it stays on the clipboard although the result is false.
            placed = emf == nullptr && bitmap == nullptr;
        }
        CloseClipboard();
    }
    if (emf != nullptr) DeleteEnhMetaFile(emf);
    if (bitmap != nullptr) DeleteObject(bitmap);
    return placed;
}

bool SaveChart(const std::string& path, const ChartSheet& chart, float scale) {
    // The extension alone picks the format, in either case: "a.PNG" gets the bitmap, any other
    // name the SVG text.
    if (!EndsWithPng(path)) return Text().ReplaceUtf8(path, chart.svg);
    const std::optional<std::string> png = PictureAsPng(chart.picture, scale);
    // ReplaceUtf8 writes bytes exactly as given, which is why it can carry PNG data. When encoding
    // fails it is not called, and an existing file stays as it was.
    return png && Text().ReplaceUtf8(path, *png);
}

}  // namespace bermwise::platform::win32
