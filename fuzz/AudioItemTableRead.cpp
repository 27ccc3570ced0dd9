// Arbitrary bytes as the audio toolkit's item table. A text that is not a
// table is refused with a reason and leaves the table held before as it was;
// one that reads gives a controller that knows exactly its items and plays
// each of them. Nothing crashes, hangs or allocates without bound (a text
// above the cap is refused unread, the entries are counted before they are
// taken).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/GameAudio/AudioController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    gameaudio::ItemTable table;
    table.categories.push_back({"kept", 0.5f});
    std::string error;
    if (!gameaudio::ReadItemTable(text, table, error))
    {
        if (error.empty() || table.categories.size() != 1 || table.categories[0].name != "kept" || !table.items.empty())
        {
            std::fprintf(stderr, "a refused table changed what was held or gave no reason\n");
            std::abort();
        }
        return 0;
    }
    gameaudio::AudioController& kit = gameaudio::AudioController::Get();
    kit.Setup(table, std::make_shared<gameaudio::SilentBackEnd>());
    for (const gameaudio::ItemDefinition& item : table.items)
        if (!kit.GetAudioItem(item.id) || !kit.Play(item.id, 1, 0, static_cast<float>(item.lengthSeconds) * 2))
        {
            std::fprintf(stderr, "an item of a table that read does not play: %s\n", item.id.c_str());
            std::abort();
        }
    kit.Setup({}, nullptr);
    return 0;
}
