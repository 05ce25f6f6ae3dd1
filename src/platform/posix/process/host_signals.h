// Signals on the host. SIGINT is the Ctrl-Break keystroke. A resize and a
// resume after a stop are noted for the terminal layer. SIGTSTP, SIGTTIN and
// SIGTTOU put the terminal back before the process stops. Every other catchable signal whose
// default ends the process ends it through one path: the terminal put back,
// held bytes written out, then the signal raised again. A signal that was
// ignored at start (nohup) stays ignored.
#pragma once

namespace platform::posix {

void installSignalHandlers();

// Readable when a signal came that the keyboard wait must see: one byte
// 'b' for each SIGINT, other bytes for a resize or a resume.
int breakSignalDescriptor();
// Takes what is in the pipe; returns how many SIGINTs it held.
int takeBreakSignals();
void drainBreakSignals();

// Whether a resize or a resume came since the last call.
bool takeResizeSignal();
bool takeContinuedSignal();

}  // namespace platform::posix
