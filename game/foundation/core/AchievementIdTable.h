#pragma once

// The game's achievement keys paired with the platform's achievement ids,
// looked up both ways, and the achievement record itself: a definition with
// its condition, or (with only the id and the time set) an unlock record.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class Company;

    class AchievementIdEntry final : public mrt::Object
    {
        MRT_CLASS(AchievementIdEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> key;
        mrt::Ref<mrt::String> platformId;
        static void Bind(mrt::ClassBuilder<AchievementIdEntry>& c);
    };

    class AchievementIdTable final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(AchievementIdTable, VezozEngine::ScriptableObject)
    public:
        // What an unknown key or id maps to.
        static constexpr const char* kUnknownPlatformId = "vezoz.achievement.unknown";
        static constexpr const char* kUnknownKey = "unknown_achievement";

        AchievementIdTable();
        mrt::Ref<mrt::List<mrt::Ref<AchievementIdEntry>>> entries;

        // The first entry's, compared ordinally; the fixed default otherwise.
        mrt::Ref<mrt::String> GetPlatformId(const mrt::Ref<mrt::String>& key) const;
        mrt::Ref<mrt::String> GetKey(const mrt::Ref<mrt::String>& platformId) const;
        // Changes the first entry of the key, else appends one.
        void SetPlatformId(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& platformId);
        auto begin() const { return entries->begin(); }
        auto end() const { return entries->end(); }
        int32_t Count() const { return entries->Count(); }

        // The other names the social service uses.
        mrt::Ref<mrt::String> ToPlatformId(const mrt::Ref<mrt::String>& key) const { return GetPlatformId(key); }
        mrt::Ref<mrt::String> ToGameId(const mrt::Ref<mrt::String>& platformId) const { return GetKey(platformId); }

        static void Bind(mrt::ClassBuilder<AchievementIdTable>& c);
    };
    using AchievementIdMap = AchievementIdTable;

    class Achievement final : public mrt::Object
    {
        MRT_CLASS(Achievement, mrt::Object)
    public:
        using Condition = mrt::Function<bool(Company*)>;
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> titleKey;
        mrt::Ref<mrt::String> descriptionKey;
        Condition condition;
        mrt::Ref<mrt::String> group;
        int32_t points = 0;
        bool isHidden = false;
        bool isSpecial = false;
        mrt::Function<void()> onUnlocked;
        // Unlock records only: the local time of the unlock, in ticks.
        int64_t unlockedAt = 0;

        // False without a condition.
        bool IsMet(Company* company) const { return condition ? condition(company) : false; }
        static void Bind(mrt::ClassBuilder<Achievement>& c);
    };
    using AchievementDefinition = Achievement;

    void RegisterAchievementIdTableClasses(mrt::Assembly& assembly);
}
