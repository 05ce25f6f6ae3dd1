// The start of the process, around the run sequence.
#pragma once

// Runs the start steps, then the run sequence; never returns.
[[noreturn]] void startProcess();

// Every run-wide value as at start, also when one process runs several
// times (the test platform does).
void resetProcess();
