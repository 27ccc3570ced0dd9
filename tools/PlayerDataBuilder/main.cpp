// PlayerDataBuilder [--render-check | --widget-check] [--graphics-api N]... [--big-endian] <content folder> <output folder> [<shader folder>]:
// the player's data folder from the game's content and the engine's shaders
// (by default the content folder's sibling "shaders"); --render-check makes
// the picture tests' variant, --widget-check the screen checks' one, and each --graphics-api puts the API N (11
// OpenGL ES 3, 8 OpenGL ES 2, 16 Metal) in the build settings' list in place
// of the default pair; --big-endian writes the serialized files big-endian
// (the builder's tests read such a copy through the type trees). Run by the
// build.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"
#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

int main(int argc, char** argv)
{
    bool renderCheck = false;
    bool widgetCheck = false;
    bool bigEndian = false;
    std::vector<int32_t> graphicsAPIs;
    bool usage = false;
    while (argc > 1 && std::string(argv[1]).rfind("--", 0) == 0)
    {
        const std::string option = argv[1];
        if (option == "--render-check")
            renderCheck = true;
        else if (option == "--widget-check")
            widgetCheck = true;
        else if (option == "--big-endian")
            bigEndian = true;
        else if (option == "--graphics-api" && argc > 2 && (std::string(argv[2]) == "11" || std::string(argv[2]) == "8" || std::string(argv[2]) == "16"))
        {
            graphicsAPIs.push_back(std::atoi(argv[2]));
            --argc;
            ++argv;
        }
        else
            usage = true;
        --argc;
        ++argv;
    }
    if (usage || (renderCheck && widgetCheck) || (argc != 3 && argc != 4))
    {
        std::fprintf(stderr, "usage: PlayerDataBuilder [--render-check | --widget-check] [--graphics-api 11|8|16]... [--big-endian] <content folder> <output folder> [<shader folder>]\n");
        return 2;
    }
    // The builder runs the engine on the player's platform.
    SetPlatformServices(IosPlayerPlatformServices());
    if (!StartEngine(PlayerDataEngineOptions()))
    {
        std::fprintf(stderr, "PlayerDataBuilder: the engine did not start\n");
        return 1;
    }
    PlayerDataOptions options;
    options.renderCheck = renderCheck;
    options.widgetCheck = widgetCheck;
    options.graphicsAPIs = graphicsAPIs;
    options.fileOptions.bigEndian = bigEndian;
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
