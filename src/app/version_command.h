#pragma once

#include <QStringList>

// --version: "zivozorid VERSION (build N)" from the running bundle; 0.
int runVersionCommand(const QStringList& args);
