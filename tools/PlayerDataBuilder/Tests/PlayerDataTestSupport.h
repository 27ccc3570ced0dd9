#pragma once

// Data folders made by the player-data builder from the fixture content of
// Tests/data/game: the folders by the build (read them, never write them),
// the builds in memory by the test's own process when it first asks for them,
// with the engine the builder runs.

#include <string>
#include <vector>

#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"

struct PlayerDataTestFolders
{
    // A folder of the test's own process, for what a test writes.
    std::string root;
    std::string content;
    // The builder's output as the build writes it (loose files and the archive).
    std::string loose;
    // The same objects in big-endian files: read through their type trees.
    std::string bigEndian;
    // "data.vezoz3d" alone.
    std::string archiveOnly;
    // An application folder for the built-in resource names.
    std::string application;
};
const PlayerDataTestFolders& GetPlayerDataTestFolders();

// Two builds from the same inputs, in memory.
const std::vector<PlayerDataFile>& FirstPlayerDataBuild();
const std::vector<PlayerDataFile>& SecondPlayerDataBuild();

// The bytes of one file of a build, empty when it has none of that name.
const std::vector<uint8_t>& FileBytes(const std::vector<PlayerDataFile>& files, const std::string& name);

// The player through its entry points, with the null device; false at the
// first failing step. Stop takes everything down again.
bool StartPlayerOn(const std::string& dataFolder);
void StopPlayer();

// Stops the player when a test leaves its scope, by an assertion's early
// return too: a player left running makes the next test's start fail.
struct StopPlayerAtExit
{
    ~StopPlayerAtExit() { StopPlayer(); }
};

// The console output while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::string text;
};
