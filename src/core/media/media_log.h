#pragma once

#include <QLoggingCategory>

// Decoding problems of shot files: expected (damaged or odd files are normal in a
// screenshot folder), so they are off by default and never reach the user.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
