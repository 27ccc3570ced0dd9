// Arbitrary bytes as the settings store the game finds in the player's data
// folder, and then a new game played on for a few weeks over it and saved:
// the game reads its switches and language from the store while it plays and
// writes the store back with its save. Whatever the store held, the game plays
// on without a crash, a hang, a leak or an escaping exception, and the store it
// leaves reads as a store at the next start.

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "fuzz/FuzzParts.h"
#include "fuzz/PlayOnFuzz.h"
#include "game/model/data/SaveManager.h"

namespace
{
    namespace fs = std::filesystem;

    const std::string& Folder() { return FuzzParts::Folder("vz-fuzz-settings"); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlayOnFuzz::Start();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(Folder(), ec))
        fs::remove_all(e.path(), ec);
    Game::FileStore::DataFolder = Folder();
    {
        std::ofstream out(Folder() + "/settings.txt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    PlayOnFuzz::PlayOn(mrt::New<Game::MemorySaveStore>(), "", [](DriverTest::CareerWorld& world) {
        auto store = mrt::New<Game::SaveManager>();
        store->Initialize();
        world.director->Saves = store;
    }, [](DriverTest::CareerWorld& world) {
        if (world.director->Company)
            world.director->SaveGame(mrt::Str("1"), {}, true);
    });

    std::ifstream in(Folder() + "/settings.txt", std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto store = mrt::As<Game::KeyValueStore>(jsonser::JsonSerializer().Deserialize(left, mrt::TypeOf<Game::KeyValueStore>::Get()));
    if (!store || !store->values)
        __builtin_trap();
    Game::FileStore::DataFolder.clear();
    return 0;
}
