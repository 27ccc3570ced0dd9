#pragma once

// Reads the three game-data texts into the data objects other components
// already hold, then wires them. A damaged text stops the start-up with an
// error that names the text, instead of leaving it waiting.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/model/data/GameDataCopy.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/rules/GameDataSnapshot.h"

namespace Game
{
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
        // Each implements IGameData; read as its own class.
        mrt::Ref<mrt::Object> secondData;
        mrt::Ref<mrt::Object> thirdData;
        // The registry text as read, for the wiring steps.
        mrt::Ref<GameDataSnapshot> snapshot;
        // The wiring steps, run in this order once all three texts are read.
        mrt::Function<void()> wireRegistry;
        mrt::Function<void()> wireSecond;
        mrt::Function<void()> injectThird;

        // False when a text is damaged: error holds the text's name and the
        // JSON error (or the value the rules cannot use), and nothing changes.
        bool LoadGameData();
        std::string error;

        // What the rules would divide by or index with, checked before any
        // held object changes: "" when the text is sound, else why not.
        static std::string CheckRegistry(const mrt::Object& snapshot);
        static std::string CheckRead(const mrt::Object& data);
    };

}
