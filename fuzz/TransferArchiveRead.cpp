// Arbitrary bytes as a downloaded save-transfer archive, handed to the
// download's reader as the fetched body. Every input ends in exactly one of the package and the failure; nothing
// crashes, hangs or inflates without bound (archives, entries and entry
// counts are capped before anything is read).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/services/save/WebRequests.h"
#include "testing/GameProgramEngine.h"

namespace
{
    void Check(bool ok, const char* what)
    {
        if (!ok)
        {
            std::fprintf(stderr, "TransferArchiveRead: %s\n", what);
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    // The reader needs no scene: a behaviour made without its object serves.
    static mrt::Ref<Game::WebRequests> s_Requests = mrt::New<Game::WebRequests>();

    int packages = 0;
    int failures = 0;
    s_Requests->ReadArchive(
        std::string(reinterpret_cast<const char*>(data), size),
        mrt::Action<mrt::Ref<Game::SaveSlotPackage>>::FromCallable([&](mrt::Ref<Game::SaveSlotPackage> p) {
            Check(bool(p), "a null package");
            ++packages;
        }),
        mrt::Action<mrt::Ref<mrt::String>>::FromCallable([&](mrt::Ref<mrt::String>) { ++failures; }));
    Check(packages + failures == 1, "the download did not end in exactly one callback");
    return 0;
}
