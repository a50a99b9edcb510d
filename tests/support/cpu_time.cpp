/*
 * Reads the process's CPU clock and folds it into whole milliseconds.
 */
#include "support/cpu_time.h"

#include <time.h>

qint64 processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
