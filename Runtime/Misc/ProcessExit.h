#pragma once

// The one way start-up code ends the process. Tests and fuzz targets install
// a function that records the status (and returns) in place of exit.

typedef void (*ProcessExitFunction)(int status);

// Default status 1, the failed start.
void ExitPlayerProcess(int status = 1);
// Null restores ending the process; returns the previous function.
ProcessExitFunction SetProcessExitFunction(ProcessExitFunction function);
