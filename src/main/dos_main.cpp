// The DOS program's entry, called by the start code once the stack is set.
#include "process/process.h"

extern "C" [[noreturn]] void programEntry() {
  startProcess();
}
