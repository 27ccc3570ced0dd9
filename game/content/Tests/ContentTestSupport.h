#pragma once

// The shipped content texts under data/game/, read the way the game reads
// them, for the data checks and the career checks.

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/GameDataLoader.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/ResearchRegistry.h"

namespace ContentTest
{
    inline std::string ContentPath(const std::string& relative) { return std::string(VZ_SOURCE_DIR) + "/data/game/" + relative; }

    inline std::string ReadContent(const std::string& relative)
    {
        std::ifstream in(ContentPath(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The raw JSON, for what the readers keep no trace of (the date texts).
    inline nlohmann::json RawContent(const std::string& relative) { return nlohmann::json::parse(ReadContent(relative)); }

    // A content text read as the type with the game-data converters.
    template <class T> mrt::Ref<T> ReadAs(const std::string& relative)
    {
        return mrt::Cast<T>(Game::GameDataLoader::Read(ReadContent(relative), mrt::TypeOf<T>::Get()));
    }

    // A settings asset's values poured into a fresh object, as the builder does.
    template <class T> mrt::Ref<T> PopulatedFrom(const std::string& relative)
    {
        mrt::Ref<T> target = mrt::New<T>();
        jsonser::JsonSerializer serializer(Game::GameDataLoader::MakeConverters());
        serializer.PopulateText(ReadContent(relative), target);
        return target;
    }
    template <class T> mrt::Ref<T> SettingsAs(const std::string& className) { return PopulatedFrom<T>("settings/" + className + ".json"); }
    // The same for a table whose object the first scene does not hold yet.
    template <class T> mrt::Ref<T> TableAs(const std::string& className) { return PopulatedFrom<T>("tables/" + className + ".json"); }

    // The only weights the content uses in genre and audience tables.
    inline bool IsContentWeight(double w)
    {
        for (double allowed : {0.6, 0.7, 0.8, 0.9, 1.0})
            if (std::abs(w - allowed) < 1e-9)
                return true;
        return false;
    }

    inline std::string Text(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }

    // A research registry whose slots hold the records of the list, by the
    // slot ids of the registry text, as the loader wires them.
    inline mrt::Ref<Game::ResearchRegistry> RegistryWithSlots(const nlohmann::json& slots,
                                                              std::map<std::string, mrt::Ref<Game::ResearchItem>>& byId)
    {
        auto registry = mrt::New<Game::ResearchRegistry>();
        for (int32_t n = 1; n <= 81; ++n)
            registry->D[static_cast<size_t>(n - 1)] = byId[slots.at("D" + std::to_string(n)).get<std::string>()];
        for (int32_t n = 1; n <= 11; ++n)
            registry->F[static_cast<size_t>(n - 1)] = byId[slots.at("F" + std::to_string(n)).get<std::string>()];
        return registry;
    }
}
