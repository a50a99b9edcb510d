#pragma once

#include <QString>
#include <optional>

namespace MovieDuration {

// The length of the movie in seconds as its container's header states it; the
// streams are probed only when the header gives no length. Empty when the file
// is not a readable movie. Any thread.
std::optional<double> seconds(const QString& path);

}  // namespace MovieDuration
