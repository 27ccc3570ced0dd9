// Arbitrary text read as the driver's record beside a saved game, over a
// fresh director with a company made by the container and the driver
// attached to it: every text is either taken or refused with a reason,
// never a crash or a hang, and a record taken writes again.

#include <string>

#include "Platform/ManagedRuntime/GuidSeed.h"
#include "game/flow/GameDirector.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/services/ServiceDefaults.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/GameProgramEngine.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    mrt::SeedNewGuids(7);
    {
        ModelTest::World world;
        auto director = mrt::New<Game::GameDirector>();
        director->Log = TallowinCommonCore::Logger::For<Game::GameDirector>();
        director->Saves = mrt::New<Game::MemorySaveStore>();
        director->Container = world.container;
        director->Company = world.NewCompany();

        driver::DriverOptions options;
        driver::HeadlessDriver headless(options);
        headless.Attach(director);
        const std::string text(reinterpret_cast<const char*>(data), size);
        std::string error;
        const bool taken = headless.RestoreStateRecord(text, error);
        if (!taken && error.empty())
            __builtin_trap();
        if (taken)
            (void)headless.StateRecord(false);
        headless.Detach();
        director->Company = nullptr;
    }
    mrt::UnseedNewGuids();
    return 0;
}
