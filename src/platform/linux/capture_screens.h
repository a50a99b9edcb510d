#pragma once

#include <QList>

#include "core/recording/capture_tool.h"

// The application's screens as the capture tools see them, the primary one first.
QList<CaptureScreen> applicationScreens();
