// Arbitrary bytes as a cloud blob of the file store and as a saved game of
// the cloud folder, loaded through the file store and through the cloud
// adapter. Every load ends in exactly one callback: the text (unpacked when
// it is the compressed form, as stored otherwise) or a failure; nothing
// crashes, hangs or allocates without bound (the folder refuses a saved game
// above its cap, the unpacking refuses a length above its own).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Platform/NativeServices/SavedGames.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/model/data/SaveManager.h"
#include "game/services/save/CloudSaveAdapter.h"
#include "testing/GameProgramEngine.h"

namespace
{
    const std::string& Folder()
    {
        static const std::string s_Folder = [] {
            std::string f = std::filesystem::temp_directory_path().string() + "/vz-fuzz-cloud-" + std::to_string(::getpid());
            std::filesystem::create_directories(f + "/cloud");
            return f;
        }();
        return s_Folder;
    }

    void Write(const std::string& path, const uint8_t* data, size_t size)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    void Check(bool ok, const char* what)
    {
        if (!ok)
        {
            std::fprintf(stderr, "CloudBlobRead: %s\n", what);
            std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    Game::FileStore::DataFolder = Folder();

    // The file store's blob.
    Write(Folder() + "/cloud_blob.txt", data, size);
    {
        auto store = mrt::New<Game::FileCloudSaveStore>();
        int calls = 0;
        store->LoadBlob(mrt::Str("blob"), [&](mrt::Ref<mrt::String>) { ++calls; }, [&](mrt::Ref<mrt::String>) { ++calls; });
        Check(calls == 1, "the file store's load did not end in one callback");
    }

    // The cloud folder's saved game, through the adapter.
    Write(Folder() + "/cloud/blob.save", data, size);
    {
        nativeservices::LocalCloudFolder cloud(Folder() + "/cloud");
        auto adapter = mrt::New<Game::CloudSaveAdapter>();
        adapter->plugin = &cloud;
        int fetched = 0;
        adapter->Fetch([&] { ++fetched; }, [&](mrt::Ref<mrt::String>) { ++fetched; });
        cloud.Queue().Drain();
        Check(fetched == 1, "the fetch did not end in one callback");
        int calls = 0;
        adapter->LoadBlob(mrt::Str("blob"), [&](mrt::Ref<mrt::String>) { ++calls; }, [&](mrt::Ref<mrt::String>) { ++calls; });
        cloud.Queue().Drain();
        Check(calls == 1, "the adapter's load did not end in one callback");
    }
    return 0;
}
