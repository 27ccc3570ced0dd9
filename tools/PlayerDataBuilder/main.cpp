// PlayerDataBuilder [--render-check] <content folder> <output folder> [<shader folder>]:
// the player's data folder from the game's content and the engine's shaders
// (by default the content folder's sibling "shaders"); --render-check makes
// the picture tests' variant. Run by the build.

#include <cstdio>
#include <string>

#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

int main(int argc, char** argv)
{
    const bool renderCheck = argc > 1 && std::string(argv[1]) == "--render-check";
    if (renderCheck)
    {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: PlayerDataBuilder [--render-check] <content folder> <output folder> [<shader folder>]\n");
        return 2;
    }
    if (!StartEngine(PlayerDataEngineOptions()))
    {
        std::fprintf(stderr, "PlayerDataBuilder: the engine did not start\n");
        return 1;
    }
    PlayerDataOptions options;
    options.renderCheck = renderCheck;
    options.contentFolder = argv[1];
    options.outputFolder = argv[2];
    if (argc == 4)
        options.shaderFolder = argv[3];
    std::string error;
    const bool built = BuildPlayerData(options, error);
    StopEngine();
    if (!built)
    {
        std::fprintf(stderr, "PlayerDataBuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
