// Process set-up on the host, before the program's own start.
#pragma once

namespace platform::posix {

// Opens /dev/null on standard handles that are closed, so that no file the
// program opens takes their numbers.
void openMissingStandardHandles();

// The arguments, taken from the locale's character set into code page 437,
// joined by single blanks after one leading blank, each long name of an
// existing file or folder in them given as its short form (as long-name
// systems gave DOS programs), cut to 126 characters as DOS keeps them.
void setCommandTail(int argc, char** argv);

// Standard output is gathered a line at a time; this writes out what is
// gathered: at each line end, before every key wait and read of standard
// input, and at every end of the process.
void writeOutStandardOutput();
// The same from a fatal signal's handler (async-signal-safe).
void writeOutStandardOutputFromSignal();

}  // namespace platform::posix
