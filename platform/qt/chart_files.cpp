// platform/qt/chart_files.cpp - the chart's SVG rendered by Qt SVG, and the files written whole.
#include "platform/qt/chart_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include "platform/platform.h"

namespace bermwise::platform::qt {

QImage ChartImage(const ChartSheet& chart, double scale) {
    QSvgRenderer renderer(QByteArray::fromStdString(chart.svg));
    if (!renderer.isValid()) return {};
    const QSize size = renderer.defaultSize() * scale;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

bool SaveChart(const std::string& path, const ChartSheet& chart, double scale) {
    if (!QString::fromStdString(path).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        return Text().ReplaceUtf8(path, chart.svg);
    }
    const QImage image = ChartImage(chart, scale);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return false;
    }
    return Text().ReplaceUtf8(path, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace bermwise::platform::qt
