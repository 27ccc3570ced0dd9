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

    void Build(const std::string& output, bool bigEndian)
    {
        PlayerDataOptions options;
        options.contentFolder = s_Folders.content;
        options.outputFolder = output;
        options.fileOptions.bigEndian = bigEndian;
        std::string error;
        ASSERT_TRUE(BuildPlayerData(options, error)) << error;
    }

    bool s_LooseBuilt = false;
    bool s_Built = false;

    // What a test asks for is built when it first does: most tests of the
    // program read other data, and every test runs as a process of its own,
    // so building all of it for each would be four builds a test. The loose
    // folder is also the application folder whose built-in resources every
    // player started here reads.
    template <typename Work>
    void WithBuilderEngine(Work work)
    {
        const bool started = IsEngineStarted();
        if (!started)
        {
            ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        }
        work();
        if (!started)
            StopEngine();
    }

    void BuildLoose()
    {
        s_LooseBuilt = true;
        WithBuilderEngine([] { Build(s_Folders.loose, false); });
    }

    void BuildFolders()
    {
        if (!s_LooseBuilt)
            BuildLoose();
        s_Built = true;
        WithBuilderEngine([] {
            Build(s_Folders.bigEndian, true);
            PlayerDataOptions options;
            options.contentFolder = s_Folders.content;
            std::string error;
            EXPECT_TRUE(BuildPlayerDataFiles(options, s_Folders.first, error)) << error;
            EXPECT_TRUE(BuildPlayerDataFiles(options, s_Folders.second, error)) << error;
        });
        fs::create_directories(s_Folders.archiveOnly);
        fs::copy_file(s_Folders.loose + "/data.vezoz3d", s_Folders.archiveOnly + "/data.vezoz3d");
    }

    class PlayerDataEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            char pattern[] = "/tmp/vz-playerdata-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            s_Folders.root = pattern;
            s_Folders.content = std::string(VZ_TEST_DATA_DIR) + "/game";
            s_Folders.loose = s_Folders.root + "/Loose/Data";
            s_Folders.bigEndian = s_Folders.root + "/BigEndian/Data";
            s_Folders.archiveOnly = s_Folders.root + "/ArchiveOnly/Data";
            s_Folders.application = s_Folders.root + "/Loose";

            // The engine starts and stops once before the first test, as it
            // did when the folders were built here.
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
    if (!s_Built)
        BuildFolders();
    return s_Folders;
}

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
    if (!s_LooseBuilt)
        BuildLoose();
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
    SetLogOutputHook(nullptr);
    s_Console = nullptr;
}
