// The Windows program's entry: the process is readied, then it starts.
#include "platform/windows/windows_process.h"
#include "process/process.h"

int main() {
  platform::windows::prepareProcess();
  startProcess();
}
