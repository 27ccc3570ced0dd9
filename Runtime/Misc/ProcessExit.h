#pragma once

// The process exits that start-up prescribes (an incompatible data file, a
// missing manager file) go through this one function, so that tests and fuzz
// targets can observe them instead of losing the process.

// Ends the process with the status, or calls the installed hook and returns.
// Callers stop their work after it either way.
void ExitProcess(int status);

typedef void (*ProcessExitHook)(int status);
// Null restores ending the process.
void SetProcessExitHook(ProcessExitHook hook);
ProcessExitHook GetProcessExitHook();
