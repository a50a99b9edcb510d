#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {
// From the kernel's linux/ioprio.h, which glibc does not wrap.
constexpr int kWhoProcess = 1;  // with id 0: the calling thread
constexpr int kClassNone = 0;   // follows the CPU priority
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

std::function<void()> Platform::threadPriorityRaiser() {
    // QThread::setPriority keeps a thread in SCHED_IDLE whatever it asks for: the
    // policy is set by the thread's own id instead.
    const pid_t thread = gettid();
    return [thread] {
        sched_param none{};
        sched_setscheduler(thread, SCHED_OTHER, &none);
        syscall(SYS_ioprio_set, kWhoProcess, thread, kClassNone << kClassShift);
    };
}
