// Arbitrary text read as the knowledge slot: a store that reads replaces the
// service's, anything else leaves it as it was; the callback always runs.

#include "testing/GameProgramEngine.h"
#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/model/data/KnowledgeService.h"
#include "game/services/ServiceDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    // Through the service's own load: a slot that does not read is logged
    // and the previous store stays.
    auto service = mrt::New<Game::KnowledgeService>();
    auto saves = mrt::New<Game::MemorySaveStore>();
    service->saveStore = saves;
    saves->slots[std::string("knowledge")] = std::string(reinterpret_cast<const char*>(data), size);
    bool called = false;
    service->LoadKnowledge([&called] { called = true; });
    if (!called || !service->store)
        __builtin_trap();
    (void)service->HasAnyKnowledge();
    service->SaveKnowledge(nullptr);
    return 0;
}
