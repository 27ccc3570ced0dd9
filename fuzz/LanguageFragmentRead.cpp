// Arbitrary bytes read as a language fragment, once alone and once after a
// fragment that already holds some keys. Every line is taken or noted as a
// fault, never both; the table that results is written by the game's
// serializer and read back to the same entries.

#include <cstdlib>

#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/model/data/LanguageFragments.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "testing/GameProgramEngine.h"

namespace
{
    using GameProgram::StartEngineWithGame;

    void ReadAndCarry(Game::LanguageFragments& fragments, std::string_view text)
    {
        const int32_t before = fragments.Table()->get_Count();
        const size_t faultsBefore = fragments.Errors().size();
        const bool ok = fragments.Add("fuzz.txt", text);
        if (ok != (fragments.Errors().size() == faultsBefore) || fragments.Table()->get_Count() < before)
            std::abort();
        auto own = mrt::New<Game::LocalizationJsonSerializer>();
        TallowinCommonCore::ILocaSerializer& serializer = *own;
        mrt::Ref<TallowinCommonCore::LocaData> back = serializer.Deserialize<TallowinCommonCore::LocaData>(fragments.TableText());
        if (!back || back->get_Count() != fragments.Table()->get_Count())
            std::abort();
        for (const auto& pair : *fragments.Table()->entries)
        {
            mrt::Ref<mrt::String> text;
            if (!back->TryGetText(pair.Key, text) || !mrt::String::Equals(text, pair.Value->Text))
                std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartEngineWithGame();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Game::LanguageFragments alone;
    ReadAndCarry(alone, text);
    Game::LanguageFragments after;
    ReadAndCarry(after, "a;First\nb;Second {0}\nkey;Text\n");
    ReadAndCarry(after, text);
    return 0;
}
