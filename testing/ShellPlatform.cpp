// Programs on the whole stack (the test programs above the engine, the
// benchmarks and fuzz targets) run on the player's platform, as the player
// does: its shell's table is handed to the engine while the program starts,
// before its first engine call.

#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

namespace
{
    const bool s_PlatformHandedIn = (SetPlatformServices(IosPlayerPlatformServices()), true);
}
