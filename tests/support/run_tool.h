#pragma once

#include <QString>
#include <QStringList>

// Runs a command-line tool that makes test inputs and fails the running test when
// it is missing or does not succeed (check QTest::currentTestFailed() after it).
void runTool(const QString& program, const QStringList& args);
