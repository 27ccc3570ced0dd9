#pragma once

// The development areas the game-creation steps are tested on: three areas
// in each of the three stages ("s1a" to "s3c") and the two fixed items.

#include <string>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/model/data/DevelopmentConfig.h"

namespace FlowTest
{
    inline mrt::Ref<Game::ConfigurationItem> Area(const std::string& id, const char16_t* kind = nullptr)
    {
        mrt::Ref<Game::ConfigurationItem> a = mrt::New<Game::ConfigurationItem>();
        a->id = mrt::Str(id);
        a->nameKey = mrt::Str("name_" + id);
        a->kind = kind ? mrt::String::New(kind) : nullptr;
        return a;
    }

    // The catalogue; every area it holds is added to areas as well, in order.
    inline mrt::Ref<Game::DevelopmentConfig> CreationAreas(std::vector<mrt::Ref<Game::ConfigurationItem>>& areas)
    {
        using Game::GameDirector;
        auto catalog = mrt::New<Game::DevelopmentConfig>();
        for (int stage = 1; stage <= 3; ++stage)
        {
            mrt::Ref<Game::DevelopmentConfig::ItemList>& list =
                stage == 1 ? catalog->stage1Items : stage == 2 ? catalog->stage2Items : catalog->stage3Items;
            list = mrt::New<Game::DevelopmentConfig::ItemList>();
            for (char c : std::string("abc"))
            {
                mrt::Ref<Game::ConfigurationItem> a = Area("s" + std::to_string(stage) + c);
                list->Add(a);
                areas.push_back(a);
            }
        }
        catalog->singleItemA = Area("area_concept", GameDirector::kFirstFixedKind);
        catalog->singleItemB = Area(mrt::String::New(GameDirector::kWaitingItemId)->ToUtf8(), GameDirector::kSecondFixedKind);
        areas.push_back(catalog->singleItemA);
        areas.push_back(catalog->singleItemB);
        return catalog;
    }
}
