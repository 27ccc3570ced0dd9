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

// A quality level's anti-aliasing as display samples: 0 or less gives 1, 1 to
// 4 stay, more gives 4.
int32_t IosPlayerSamplesForAntiAliasing(int32_t antiAliasing);
// The current quality level's, or the default's without settings.
int32_t IosPlayerAntiAliasingFromQuality(const QualitySettings* settings, int32_t defaultValue);
