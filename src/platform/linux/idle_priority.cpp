#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {
// From the kernel's linux/ioprio.h, which glibc does not wrap.
constexpr int kWhoProcess = 1;  // with id 0: the calling thread
constexpr int kClassIdle = 3;
constexpr int kClassShift = 13;
}  // namespace

void Platform::lowerThreadPriority() {
    // SCHED_IDLE runs the thread only on an otherwise idle CPU; with pid 0 it
    // applies to the calling thread alone.
    sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
    syscall(SYS_ioprio_set, kWhoProcess, 0, kClassIdle << kClassShift);
}
