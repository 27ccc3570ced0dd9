#pragma once

// The do-nothing and recording defaults that a new application root holds
// until the scene's root, filled by the container, replaces it.

#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class Character;
    class GameProject;

    class NoViews final : public IViewRegistry
    {
        MRT_CLASS(NoViews, IViewRegistry)
    public:
        // Null even when the caller asks for a view to be created, so callers have to test the
        // result; StaffActionCallbacks::ShowSpeech then simply shows nothing.
        mrt::Ref<mrt::Object> FindOrCreateView(Character*, bool) override { return nullptr; }
        mrt::Ref<ISymbolBubble> GetSymbolBubble(Character*) override { return nullptr; }
        void RemoveView(Character*) override {}
        void SwitchBoostOn(Character*) override {}
    };

    class NoAchievements final : public IAchievementService
    {
        MRT_CLASS(NoAchievements, IAchievementService)
    public:
        // False for each id, repeated ones included, so a caller never sees a report succeed here.
        bool Report(const mrt::Ref<mrt::String>&) override { return false; }
    };

    class SilentSound final : public ISoundService
    {
        MRT_CLASS(SilentSound, ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>&, double, double) override {}
    };

    // Keeps the events it is sent, in order.
    class RecordingAnalytics final : public IAnalyticsService
    {
        MRT_CLASS(RecordingAnalytics, IAnalyticsService)
    public:
        // Only the name is kept; the dictionary of values is dropped, so a reader of the list
        // cannot tell two sends of one event apart.
        void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>&) override
        {
            sent.push_back(eventName);
        }
        // Grows by one entry per send, duplicates included, and nothing in this class trims it.
        std::vector<mrt::Ref<mrt::String>> sent;
    };

    class NoPlayerAccount final : public IPlatformAccount
    {
        MRT_CLASS(NoPlayerAccount, IPlatformAccount)
    public:
        // Null stands for no alias, which callers must tell from a text.
        mrt::Ref<mrt::String> GetPlayerAlias() override { return nullptr; }
    };

    class NoTutorialHints final : public ITutorialHints
    {
        MRT_CLASS(NoTutorialHints, ITutorialHints)
    public:
        void ShowHint(const mrt::Ref<mrt::String>&, double) override {}
    };

    class NoFollowUpNews final : public IFollowUpNews
    {
        MRT_CLASS(NoFollowUpNews, IFollowUpNews)
    public:
        void ScheduleFollowUpNews() override {}
    };

    class NeutralPriceFactors final : public IPriceFactors
    {
        MRT_CLASS(NeutralPriceFactors, IPriceFactors)
    public:
        // 1.0 is neutral for a multiplier: 20 * 1.0 stays 20, where a default of 0 would wipe the
        // amount out.
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return 1.0; }
        double GetProjectFactor(GameProject*) override { return 1.0; }
    };
}
