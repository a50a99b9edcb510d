#pragma once

#include <optional>

// The program's command line. Options that print and exit run here, without a
// display; everything else starts the tray program.
namespace CommandLine {

inline constexpr int kUsageError = 2;

// The exit status when argv asked for a command (or was wrong), or nothing when
// the tray program should start. Creates the QCoreApplication a command needs.
std::optional<int> run(int argc, char** argv);

}  // namespace CommandLine
