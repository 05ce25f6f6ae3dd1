// The page's program entry: the page has placed the chosen files and made
// their folder current before the module starts.
#include "process/process.h"

int main() {
  startProcess();
}
