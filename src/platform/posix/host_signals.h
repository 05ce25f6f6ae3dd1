// Signals on the host: SIGINT is the Ctrl-Break keystroke; SIGTERM, SIGHUP
// and SIGQUIT end the process with the terminal put back.
#pragma once

namespace host {

void installSignalHandlers();

// Readable when SIGINT came; one byte for each.
int breakSignalDescriptor();
void drainBreakSignals();

}  // namespace host
