#pragma once

// The rules the shell's display surfaces follow on every rendering API: the
// load and store actions of memoryless surfaces, the sample count from the
// quality settings and the colour space.

#include <cstdint>

struct RenderTargetSetup;
class QualitySettings;

// A memoryless surface keeps nothing between passes: a load becomes "not
// needed" and a store "discard", each reported once in the run. Other
// actions stay.
void IosPlayerApplyMemorylessActions(RenderTargetSetup& setup);

// The current quality level's anti-aliasing (the default without settings):
// 0 or less gives 1, 1 to 4 stay, more gives 4.
int32_t IosPlayerAntiAliasingFromQuality(const QualitySettings* settings, int32_t defaultValue);
