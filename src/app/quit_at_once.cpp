#include "app/quit_at_once.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

void QuitAtOnce::exec() {
    const int status = QCoreApplication::exec();
    std::fflush(nullptr);
    // Not exit(): static destructors would run under workers still decoding.
    ::_exit(status);
}
