/*
 * Gives tests of built player data their folders, in-memory builds, a player and a console
 * capture. A global gtest environment fills one shared set of paths, cycles the engine once and
 * sets the arguments before the first test, then clears up after the last. The two builds are made
 * on first request and kept for the process. Starting and stopping the player go through its entry
 * points.
 */
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"

namespace fs = std::filesystem;

namespace
{
    PlayerDataTestFolders s_Folders;
    ConsoleCapture* s_Console = nullptr;

    // Formats into a fixed buffer, so a message longer than 4095 characters is cut there, still
    // terminated, before it is appended.
    bool Capture(int, const char* format, va_list args)
    {
        if (s_Console != nullptr)
        {
            char buffer[4096];
            std::vsnprintf(buffer, sizeof(buffer), format, args);
            s_Console->text += buffer;
        }
        return false;
    }

    // A build in memory, with the engine started for it when no player runs.
    void BuildFiles(std::vector<PlayerDataFile>& files)
    {
        const bool started = IsEngineStarted();
        if (!started)
        {
            // A failed start returns from this function alone: the failure is recorded and the
            // caller still hands out the empty list.
            ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        }
        PlayerDataOptions options;
        options.contentFolder = s_Folders.content;
        std::string error;
        // An expectation rather than an assertion, so that a failed build still reaches the stop
        // below.
        EXPECT_TRUE(BuildPlayerDataFiles(options, files, error)) << error;
        if (!started)
            StopEngine();
    }

    std::vector<PlayerDataFile> s_First;
    std::vector<PlayerDataFile> s_Second;
    bool s_FirstBuilt = false;
    bool s_SecondBuilt = false;

    class PlayerDataEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // mkdtemp writes the unique name over the six X characters, so this must be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/vz-playerdata-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            s_Folders.root = pattern;
            s_Folders.content = std::string(VZ_TEST_DATA_DIR) + "/game";
            s_Folders.loose = std::string(VZ_BUILDER_TEST_FOLDERS) + "/Loose/Data";
            s_Folders.bigEndian = std::string(VZ_BUILDER_TEST_FOLDERS) + "/BigEndian/Data";
            s_Folders.archiveOnly = std::string(VZ_BUILDER_TEST_FOLDERS) + "/ArchiveOnly/Data";
            s_Folders.application = std::string(VZ_BUILDER_TEST_FOLDERS) + "/Loose";

            // The engine starts and stops once before the first test, as it
            // did when the folders were built in each test's process.
            ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
            StopEngine();

            static const char* const kArguments[] = {"player", "-nographics"};
            SetupArgv(2, kArguments);
        }
        void TearDown() override
        {
            StopPlayer();
            std::error_code ignored;
            if (std::getenv("VZ_KEEP") == nullptr)
                fs::remove_all(s_Folders.root, ignored);
        }
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PlayerDataEnvironment);
}

const PlayerDataTestFolders& GetPlayerDataTestFolders()
{
    return s_Folders;
}

const std::vector<PlayerDataFile>& FirstPlayerDataBuild()
{
    if (!s_FirstBuilt)
    {
        // Set before the build, so a failed build is not repeated for the next caller.
        s_FirstBuilt = true;
        BuildFiles(s_First);
    }
    return s_First;
}

const std::vector<PlayerDataFile>& SecondPlayerDataBuild()
{
    if (!s_SecondBuilt)
    {
        s_SecondBuilt = true;
        BuildFiles(s_Second);
    }
    return s_Second;
}

// The result refers into the list passed in and lives no longer than it does; with duplicate names
// the first wins.
const std::vector<uint8_t>& FileBytes(const std::vector<PlayerDataFile>& files, const std::string& name)
{
    static const std::vector<uint8_t> s_None;
    for (const PlayerDataFile& file : files)
        if (file.name == name)
            return file.bytes;
    return s_None;
}

bool StartPlayerOn(const std::string& dataFolder)
{
    SetPlayerEngineStartOptions(&PlayerDataEngineOptions());
    PlayerInitializeRuntime();
    if (!PlayerInitEngineNoGraphics(core::string(dataFolder.c_str()), core::string(s_Folders.application.c_str())))
        return false;
    if (InitGfxDevice() == nullptr)
        return false;
    return PlayerInitEngineGraphics();
}

void StopPlayer()
{
    // Checked because this also runs with no engine up, as in TearDown after a test that stopped
    // its own player.
    if (IsEngineStarted())
        PlayerCleanup(true);
    DestroyGfxDevice();
    PlayerFinalCleanup();
}

ConsoleCapture::ConsoleCapture()
{
    s_Console = this;
    SetLogOutputHook(&Capture);
}

ConsoleCapture::~ConsoleCapture()
{
    // The reverse of the constructor: the hook goes first, then the pointer it reads.
    SetLogOutputHook(nullptr);
    s_Console = nullptr;
}
