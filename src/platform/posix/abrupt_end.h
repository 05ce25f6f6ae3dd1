// The files of a run at an end the core never sees: a fatal signal.
#pragma once

namespace host {

// Writes out the held bytes, then cuts every file marked by cutAtAbruptEnd
// to the bytes written through its handle, so no tail of an older, longer
// file stays behind. Async-signal-safe calls only: a fatal signal's handler
// runs it.
void settleFilesFromSignal();

// The handle is closed: its mark goes with it.
void forgetAbruptCut(int fd);

}  // namespace host
