#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild
{
    // Every boot key the player reads that has a default, one "key=value" per
    // line at that default. "gfx-jobs-sync" (no default: an empty value would
    // differ from an absent key) and "headless" (its presence switches it on)
    // stay out.
    std::string BootConfigText()
    {
        static const char* const kLines[] = {
            "wait-for-native-debugger=0",
            "wait-for-managed-debugger=0",
            "preload-manager-thread-stack-size=0",
            "max-num-loops-no-job-before-going-idle=10",
            "force-gfx-direct=0",
            "force-gfx-st=0",
            "force-gfx-mt=0",
            "gfx-disable-mt-rendering=0",
        };
        std::string text;
        for (const char* line : kLines)
            text.append(line).append("\n");
        return text;
    }
}
