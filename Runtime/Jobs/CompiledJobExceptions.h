#pragma once

// Handler that separately compiled job code calls (bound as "zudiz_abort")
// when it throws. It reports the exception and returns to the job, which then
// ends itself: unwinding by a jump would skip the destructors of the frames in
// between.
void ZudizAbort(const char* exceptionType, const char* message);
