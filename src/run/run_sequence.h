// The program's main line, from the command tail to the final screen clear.
#pragma once

void runSequence();
