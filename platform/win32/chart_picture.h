// platform/win32/chart_picture.h - a chart's picture with GDI+: painted into a window, put on
// the clipboard as an enhanced metafile and a bitmap (what word processors and spreadsheets
// paste), and saved as SVG or PNG.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/picture.h"

namespace Gdiplus {
class Graphics;
}

namespace bermwise::platform::win32 {

/// Starts GDI+ for the process on the first call (it stays until the process ends, so that no
/// object outlives it); false when the system refuses it.
[[nodiscard]] bool StartGdiplus() noexcept;

/// Paints the picture over a white background, its page units times scale in the graphics'
/// world units (the caller sets the page unit), anti-aliased; text in the host's Japanese Gothic ("ＭＳ Ｐゴシック", else the
/// system's sans serif). GDI+ must have been started.
void PaintPicture(Gdiplus::Graphics& graphics, const Picture& picture, float scale);

/// The picture as the bytes of a PNG file, scale pixels to the page unit; nullopt when GDI+
/// cannot encode it.
[[nodiscard]] std::optional<std::string> PictureAsPng(const Picture& picture, float scale);

/// Empties the clipboard and puts the picture on it as an enhanced metafile (vector, in page
/// units at 96 dpi) and a bitmap at scale; owner is the window the clipboard is opened for.
/// False when the clipboard could not be opened or either form could not be made or placed.
[[nodiscard]] bool CopyPictureToClipboard(HWND owner, const Picture& picture, float scale);

/// Saves the chart at path (UTF-8) through the platform's whole-file replacement: as PNG at
/// scale when the name ends in ".png" (any case), else as its SVG document. False leaves an
/// existing file as it was.
[[nodiscard]] bool SaveChart(const std::string& path, const ChartSheet& chart, float scale);

}  // namespace bermwise::platform::win32
