// The host program's entry: the host is readied, then the process starts.
#include "platform/posix/host_process.h"
#include "platform/posix/host_signals.h"
#include "platform/posix/locale_text.h"
#include "process/process.h"

int main(int argc, char** argv) {
  host::openMissingStandardHandles();
  host::startLocaleText();
  host::setCommandTail(argc, argv);
  host::installSignalHandlers();
  startProcess();
}
