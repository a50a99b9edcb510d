#pragma once

#include <QLoggingCategory>

// What was skipped or merged among the capture sources, one line each. Off by
// default: nothing about other tools' files reaches what the program prints.
Q_DECLARE_LOGGING_CATEGORY(lcSources)
