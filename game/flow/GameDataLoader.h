#pragma once

// Reads the three game-data texts into the data objects other components
// already hold, then wires them. A damaged text stops the start-up with an
// error that names the text, instead of leaving it waiting.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/model/data/GameDataRegistry.h"

namespace Game
{
    // A data object that takes over the content of a freshly read one.
    class IGameData : public mrt::Object
    {
        MRT_CLASS(IGameData, mrt::Object)
    public:
        virtual void CopyDataInto(mrt::Object* target) = 0;
    };

    struct GameDataText
    {
        std::string name;
        std::string text;
    };

    class GameDataLoader final
    {
    public:
        // New instances on every call: dates, genre tables, audience tables.
        static std::vector<mrt::Ref<jsonser::JsonConverter>> MakeConverters();
        // The text read as the type with the converters; throws on bad JSON.
        static mrt::Ref<mrt::Object> Read(std::string_view json, mrt::ClassInfo* type);

        GameDataText registryText;
        GameDataText secondText;
        GameDataText thirdText;
        mrt::Ref<GameDataRegistry> registry;
        mrt::Ref<IGameData> secondData;
        mrt::Ref<IGameData> thirdData;
        // The wiring steps, run in this order once all three texts are read.
        std::function<void()> wireRegistry;
        std::function<void()> wireSecond;
        std::function<void()> injectThird;

        // False when a text is damaged: error holds the text's name and the
        // JSON error, and nothing is wired.
        bool LoadGameData();
        std::string error;
    };

    void RegisterGameDataLoaderClasses(mrt::Assembly& assembly);
}
