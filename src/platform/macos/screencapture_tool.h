#pragma once

#include "core/recording/capture_tool.h"

// The system's "/usr/sbin/screencapture" in video mode: the pointer and clicks
// shown, optionally a rectangle, writing straight to the movie's final name.
class ScreencaptureTool : public CaptureTool {
  public:
    static inline const QString kProgram = QStringLiteral("/usr/sbin/screencapture");

    // Another program lets tests run a fake tool.
    explicit ScreencaptureTool(QString program = kProgram) : program_(std::move(program)) {}

    std::optional<CaptureCommand> command(const std::optional<QRectF>& rect,
                                          const QString& outputPath) const override;

    // "-R" with x,y,w,h each truncated toward zero.
    static QString rectArgument(const QRectF& rect);

  private:
    QString program_;
};
