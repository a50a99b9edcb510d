/*
 * Builds the command line for the system screen-capture tool: fixed flags, an optional -R
 * rectangle, and the output path, which is both where the tool writes and the final file. Nothing
 * is run here.
 */
#include "platform/macos/screencapture_tool.h"

#include <cmath>

namespace {

QString truncated(double v) {
    // NaN or infinite coordinates become 0; otherwise 12.9 gives 12 and -3.7 gives -3.
    if (!std::isfinite(v)) return QStringLiteral("0");
    return QString::number(static_cast<qint64>(std::trunc(v)));
}

}  // namespace

QString ScreencaptureTool::rectArgument(const QRectF& rect) {
    // The minimum corner with a non-negative size, however the rectangle was given.
    const QRectF r = rect.normalized();
    return QStringLiteral("-R") + truncated(r.x()) + u',' + truncated(r.y()) + u',' +
           truncated(r.width()) + u',' + truncated(r.height());
}

std::optional<CaptureCommand> ScreencaptureTool::command(const std::optional<QRectF>& rect,
                                                         const QString& outputPath) const {
    CaptureCommand c;
    c.program = program_;
    c.arguments = {QStringLiteral("-v"), QStringLiteral("-C"), QStringLiteral("-k")};
    if (rect) c.arguments << rectArgument(*rect);
    c.arguments << outputPath;
    c.writePath = outputPath;
    c.finalPath = outputPath;
    return c;
}
