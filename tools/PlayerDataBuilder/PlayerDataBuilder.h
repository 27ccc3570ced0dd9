#pragma once

// The player's data folder, made from the game's content with the engine's
// own object model: "boot.config", the global managers and their assets, the
// built-in resource files, the first scene and its shared assets, and
// "data.vezoz3d" holding all of them. Every object is created through the
// type registry, Reset, given the values the game needs and written by its
// own transfer, so a field a class gains reaches the data on the next build.

#include <string>
#include <vector>

#include "Runtime/Application/EngineStartup.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

struct PlayerDataOptions
{
    // The game's authored content (data/game); a missing folder packs nothing.
    std::string contentFolder;
    // The engine's shader descriptions and programs (data/shaders); empty: the
    // content folder's sibling "shaders". A missing folder makes no shaders.
    std::string shaderFolder;
    // Where the files go (build/Data).
    std::string outputFolder;
    // The bundle folder that holds the launch image; empty: the output
    // folder's parent (build/).
    std::string bundleFolder;
    // Serialized-file form; tests write big-endian copies to read the data
    // through the type trees.
    SerializedFileWriterOptions fileOptions;
    // The font file of the built-in default font "Arial.ttf"; the build
    // stops when it cannot be read.
    std::string defaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The render-check variant: the same managers, a 64 x 64 screen and a
    // first scene of one camera and one cube, for picture tests.
    bool renderCheck = false;
    // The widget-check variant: a 256 x 144 screen and a first scene of a
    // camera, an event system and a canvas, for the screen checks.
    bool widgetCheck = false;
    // The build settings' graphics APIs in the player's order of choice;
    // empty: OpenGL ES 3 (11), then OpenGL ES 2 (8).
    std::vector<int32_t> graphicsAPIs;
};

// One written file: its name inside the data folder and its bytes.
struct PlayerDataFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// The engine start of the builder: the engine with the managed assemblies of
// the player, in their load order. Their file names are the MonoManager's
// assembly list.
const EngineStartOptions& PlayerDataEngineOptions();

class Object;
class MonoManager;

// A MonoManager that has loaded the player's assemblies, as the player's
// does, in its slot while it lives (the one there before is put back): the
// build's scripts find their classes through it, and so do script hosts read
// back from built files.
class PlayerDataMonoManager
{
public:
    PlayerDataMonoManager();
    ~PlayerDataMonoManager();
    PlayerDataMonoManager(const PlayerDataMonoManager&) = delete;
    PlayerDataMonoManager& operator=(const PlayerDataMonoManager&) = delete;

private:
    Object* m_Previous;
    MonoManager* m_Manager;
};

// Builds every file in memory, in a fixed order, with the engine started by
// PlayerDataEngineOptions. False with the reason when the content is damaged.
bool BuildPlayerDataFiles(const PlayerDataOptions& options, std::vector<PlayerDataFile>& files, std::string& error);

// The bundle's "LaunchImage.png", drawn by the builder: the same bytes on
// every build.
constexpr int kLaunchImageWidth = 128;
constexpr int kLaunchImageHeight = 96;
constexpr const char* kLaunchImageName = "LaunchImage.png";
std::vector<uint8_t> DrawLaunchImage();

// Builds and writes the files into the output folder, and the launch image
// into the bundle folder; a file whose bytes are unchanged is left alone.
bool BuildPlayerData(const PlayerDataOptions& options, std::string& error);
