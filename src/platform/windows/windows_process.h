// Process set-up on Windows, before the program's own start.
#pragma once

namespace platform::windows {

// Names in the OEM code page, no system error boxes, the control handler.
void prepareProcess();

}  // namespace platform::windows
