#pragma once

// Runs the application's event loop and then ends the process straight away with
// its status. What must outlive the loop (pending settings written, a recording
// finished and named) runs in aboutToQuit, before the loop returns; after that
// nothing is torn down, so quitting never waits for previews, durations or scans
// still being worked on that no one will see.
namespace QuitAtOnce {
[[noreturn]] void exec();
}
