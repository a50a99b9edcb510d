#pragma once

#include <QLoggingCategory>

// Text recognition and its index: problems are expected (odd pictures, a
// damaged cache) and handled, so they stay off by default.
Q_DECLARE_LOGGING_CATEGORY(lcText)
