#pragma once

#include <QApplication>
#include <QTest>
#include <functional>

// Runs the QtTest class T in an application on the offscreen platform with one
// screen of 1440x900 at 96 dpi, so placement figures are the same on any machine.
int execOnOneScreen(int argc, char** argv, const std::function<int(int, char**)>& run);

template <typename T>
int execOnOneScreen(int argc, char** argv) {
    return execOnOneScreen(argc, argv, [](int c, char** v) {
        T test;
        return QTest::qExec(&test, c, v);
    });
}
