// The host program's entry: the host is readied, then the process starts.
#include "platform/posix/process/host_process.h"
#include "platform/posix/process/host_signals.h"
#include "platform/posix/text/locale_text.h"
#include "process/process.h"

int main(int argc, char** argv) {
  platform::posix::openMissingStandardHandles();
  platform::posix::startLocaleText();
  platform::posix::setCommandTail(argc, argv);
  platform::posix::installSignalHandlers();
  startProcess();
}
