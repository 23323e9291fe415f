// platform/qt/chart_files.h - a chart of the chart window as an image (for the clipboard and PNG
// files) and saved as SVG or PNG, with Qt.
#pragma once

#include <QImage>
#include <string>

#include "platform/picture.h"

namespace bermwise::platform::qt {

/// The chart's SVG document rendered at scale times its own size over white; a null image when
/// Qt SVG cannot read it.
[[nodiscard]] QImage ChartImage(const ChartSheet& chart, double scale);

/// Saves the chart at path (UTF-8) through the platform's whole-file replacement: as PNG at
/// scale when the name ends in ".png" (any case), else as its SVG document. False leaves an
/// existing file as it was.
[[nodiscard]] bool SaveChart(const std::string& path, const ChartSheet& chart, double scale);

}  // namespace bermwise::platform::qt
