#pragma once

// The fixed-update step a new or reset clock starts with, and what stands in
// for it where no clock runs (50 steps a second).
constexpr float kDefaultFixedDeltaTimeSeconds = 0.02f;
