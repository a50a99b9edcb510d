#pragma once

#include <QStringList>
#include <optional>

#include "app/single_instance.h"

// The program's command line. Options that print and exit run here, without a
// display; everything else starts the tray program.
namespace CommandLine {

// The exit status when argv asked for a command (or was wrong), or nothing when
// the tray program should start. Creates the QCoreApplication a command needs.
std::optional<int> run(int argc, char** argv);

// What the tray program is asked by `arguments`, those left once Qt took its own
// (without the program's name): --toggle, --settings, or a plain reopen when
// there are none; nothing when they are wrong.
std::optional<SingleInstance::Request> trayRequest(const QStringList& arguments);

}  // namespace CommandLine
