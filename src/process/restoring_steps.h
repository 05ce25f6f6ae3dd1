// What the start changes for the run, and puts back at every end.
#pragma once

// Notes DOS's break checking and turns it off for the run.
void turnOffBreakChecking();

// Puts back what the start changed: cursor shape, break checking, the
// critical-error handler.
void restoreProcessState();
