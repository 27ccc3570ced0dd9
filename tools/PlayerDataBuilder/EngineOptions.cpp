#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include "game/GameProgram.h"

namespace
{
    // The player's assemblies, as the game's program lists them.
    EngineStartOptions MakeOptions()
    {
        EngineStartOptions options;
        GameProgram::AddAssemblies(options);
        return options;
    }
}

const EngineStartOptions& PlayerDataEngineOptions()
{
    static const EngineStartOptions s_Options = MakeOptions();
    return s_Options;
}
