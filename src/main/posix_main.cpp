// The host program's entry: the host is readied, then the process starts.
#include <cstdio>
#include <cstring>

#include "platform/posix/process/host_process.h"
#include "platform/posix/process/host_signals.h"
#include "platform/posix/text/locale_text.h"
#include "process/process.h"

namespace {

const char usage[] =
    "Usage: wexaimgr [NAME]\n"
    "Finds the pictures stored in a Wexa file (a game's data file) and writes\n"
    "the first two beside it as Windows bitmap files: SPOT.PET gives SPOT.BMP\n"
    "and SPO2.BMP.\n"
    "\n"
    "  wexaimgr NAME   the Wexa file named on the command line\n"
    "  wexaimgr        asks for the name (typing exit ends it)\n"
    "\n"
    "Names follow DOS rules: case does not matter, each part is cut to 8.3,\n"
    "and a long name of an existing file or folder is taken by its short form.\n"
    "At a terminal it waits for a key at the end. The exit statuses and the\n"
    "error reports are in the manual: man wexaimgr.\n"
    "\n"
    "  wexaimgr --help     shows this text\n"
    "  wexaimgr --version  shows the version\n";

// --help or --version as the whole command line: the answer on standard
// output, and nothing else is done. Any other command line is a name.
bool answeredQuestion(int argc, char** argv) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs("wexaimgr " WEXAIMGR_VERSION "\n", stdout);
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (answeredQuestion(argc, argv)) return 0;
  platform::posix::openMissingStandardHandles();
  platform::posix::startLocaleText();
  platform::posix::setCommandTail(argc, argv);
  platform::posix::installSignalHandlers();
  startProcess();
}
