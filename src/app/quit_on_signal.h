#pragma once

// SIGTERM (a session logging out), SIGINT and SIGHUP end the event loop the
// ordinary way, so that what runs at quit (writing pending settings) still runs.
namespace QuitOnSignal {
void install();
}
