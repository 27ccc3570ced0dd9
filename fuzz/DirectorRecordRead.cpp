// Arbitrary text loaded as a director record into a fresh director over a
// company made by the container. Every text either reads and is applied, or
// fails through the error callback: exactly one of the two callbacks runs,
// never a crash, a hang or a silent failure. An applied record writes again.

#include <string>

#include "Platform/Injection/Container.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/GameDirector.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/services/ServiceDefaults.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    // A world per input: its end empties what the container injected, which
    // frees the company the record made with the cycles it forms (a company
    // and its staff hold each other). A world kept across inputs kept them.
    ModelTest::World world;
    auto director = mrt::New<Game::GameDirector>();
    director->Log = TallowinCommonCore::Logger::For<Game::GameDirector>();
    director->Saves = mrt::New<Game::MemorySaveStore>();
    director->Container = world.container;

    const mrt::Ref<mrt::String> text = FrameworkFuzz::AsUtf8(data, size);
    int done = 0;
    int failed = 0;
    const Game::GameDirector::LoadError onError = [&](mrt::Ref<mrt::String>) { ++failed; };
    if (const mrt::Ref<Game::DirectorRecord> record = director->ReadRecord(text, false, onError))
        director->Saving().LoadState(record, [&] { ++done; }, onError);
    if (done + failed != 1)
        __builtin_trap();
    if (done == 1)
        (void)director->SerializeState(director->ToSaveData());
    director->Company = nullptr;
    return 0;
}
