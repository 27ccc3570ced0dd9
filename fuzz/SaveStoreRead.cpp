// Arbitrary bytes as the files the save store finds in the player's data
// folder: the settings store, the persistent record and a save slot (the
// input split at its first two NUL bytes). The store starts over any of them
// without a crash, a hang or an escaping exception; whatever it found, it
// leaves settings that the next start reads as a store, and the typed reads,
// the persistent record's switches and a slot load all answer.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "fuzz/FuzzParts.h"
#include "game/model/data/SaveManager.h"
#include "testing/GameProgramEngine.h"

namespace
{
    namespace fs = std::filesystem;

    const std::string& Folder() { return FuzzParts::Folder("vz-fuzz-saves"); }

    void PutFile(const std::string& key, std::string_view bytes)
    {
        std::ofstream out(Folder() + "/" + key + ".txt", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    using FuzzParts::NextPart;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(Folder(), ec))
        fs::remove_all(e.path(), ec);
    Game::FileStore::DataFolder = Folder();

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    PutFile("settings", NextPart(rest));
    if (!rest.empty())
        PutFile("persistent", NextPart(rest));
    if (!rest.empty())
        PutFile("slot_1", rest);

    {
        auto saves = mrt::New<Game::SaveManager>();
        saves->Initialize();
        for (const char* key : {"settings", "persistent", "lang", "slot_1"})
        {
            (void)saves->GetBool(mrt::Str(key), true);
            (void)saves->GetFloat(mrt::Str(key), 1.0f);
        }
        for (int32_t kind = -1; kind <= 9; ++kind)
            (void)saves->GetNotificationSwitch(kind);
        (void)saves->GetTutorialRecord();
        (void)saves->GetAchievementData();
        (void)saves->GetBestRecords();
        int answered = 0;
        saves->LoadSlot(mrt::Str("1"), [&answered](bool, mrt::Ref<mrt::String>) { ++answered; });
        if (answered != 1)
            __builtin_trap();
        saves->SetBool(mrt::Str("fuzz"), true);
        saves->SavePersistentData();
        saves->Flush();
    }

    // What the store left behind reads as a store at the next start.
    std::ifstream in(Folder() + "/settings.txt", std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto store = mrt::As<Game::KeyValueStore>(jsonser::JsonSerializer().Deserialize(left, mrt::TypeOf<Game::KeyValueStore>::Get()));
    if (!store || !store->values)
        __builtin_trap();
    auto again = mrt::New<Game::SaveManager>();
    if (!again->GetBool(mrt::Str("fuzz"), false))
        __builtin_trap();
    Game::FileStore::DataFolder.clear();
    return 0;
}
