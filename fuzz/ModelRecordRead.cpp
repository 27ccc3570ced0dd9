// Arbitrary text read as a save's notification list and as a game project
// record, each written back and read again; a record that reads is also
// loaded into a project and expanded into pages. Bad input must raise a
// JSON error, never crash or hang.

#include "testing/GameProgramEngine.h"
#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/messages/Notification.h"

namespace
{
    using GameProgram::StartEngineWithGame;

    template<class T> mrt::Ref<T> ReadWriteRead(jsonser::JsonSerializer& s, std::string_view text)
    {
        try
        {
            mrt::Ref<T> value = mrt::Cast<T>(s.Deserialize(text, mrt::TypeOf<T>::Get()));
            const std::string written = s.Serialize(value);
            mrt::Ref<T> again = mrt::Cast<T>(s.Deserialize(written, mrt::TypeOf<T>::Get()));
            if (s.Serialize(again) != written)
                __builtin_trap();
            return value;
        }
        catch (const jsonser::JsonException::Throwable&)
        {
        }
        return nullptr;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartEngineWithGame();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    jsonser::JsonSerializer s;

    if (auto list = ReadWriteRead<Game::Company::Notifications>(s, text))
        for (const mrt::Ref<Game::Notification>& n : *list)
            if (n)
            {
                n->EnsureButton();
                (void)n->Expand();
                (void)n->GetCategory();
            }

    if (auto record = ReadWriteRead<Game::GameProjectSaveRecord>(s, text))
    {
        auto p = mrt::New<Game::GameProject>();
        p->genres = mrt::New<Game::GameGenres>();
        p->topics = mrt::New<Game::GameDataRegistry>();
        try
        {
            p->FromSaveData(record, nullptr);
            (void)p->ToSaveData();
        }
        catch (const mrt::NullReferenceException::Throwable&)
        {
            // The services a real load injects are absent here.
        }
    }
    return 0;
}
