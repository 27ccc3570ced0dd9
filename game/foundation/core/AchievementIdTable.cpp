/*
 * Looks achievement ids up in both directions by walking one list from the front, so the first
 * match wins and the order of entries matters. SetPlatformId follows the same rule, changing the
 * entry that GetPlatformId would find. The Bind methods expose the fields by name, and the
 * register function adds the three classes to the assembly.
 */
#include "game/foundation/core/AchievementIdTable.h"

namespace Game
{
    namespace
    {
        // Compares characters, not references. Two nulls count as equal, so a null key can match
        // an entry whose key is null.
        bool Same(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b)
        {
            if (!a || !b)
                return !a && !b;
            return a->View() == b->View();
        }
    }

    void AchievementIdEntry::Bind(mrt::ClassBuilder<AchievementIdEntry>& c)
    {
        c.Field("key", &AchievementIdEntry::key);
        c.Field("platformId", &AchievementIdEntry::platformId);
    }

    AchievementIdTable::AchievementIdTable() : entries(mrt::New<mrt::List<mrt::Ref<AchievementIdEntry>>>()) {}

    mrt::Ref<mrt::String> AchievementIdTable::GetPlatformId(const mrt::Ref<mrt::String>& key) const
    {
        for (const mrt::Ref<AchievementIdEntry>& e : *entries)
            if (e && Same(e->key, key))
                return e->platformId;
        // Reached only when no entry matches. A matching entry with a null id returns that null,
        // not this default.
        return mrt::Str(kUnknownPlatformId);
    }

    // Not a strict inverse of GetPlatformId: with entries (a, x) and (b, x), b gives x but x gives
    // a.
    mrt::Ref<mrt::String> AchievementIdTable::GetKey(const mrt::Ref<mrt::String>& platformId) const
    {
        for (const mrt::Ref<AchievementIdEntry>& e : *entries)
            if (e && Same(e->platformId, platformId))
                return e->key;
        return mrt::Str(kUnknownKey);
    }

    void AchievementIdTable::SetPlatformId(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& platformId)
    {
        for (const mrt::Ref<AchievementIdEntry>& e : *entries)
            if (e && Same(e->key, key))
            {
                // Later entries with the same key keep their old id, which GetKey can still match.
                e->platformId = platformId;
                return;
            }
        auto entry = mrt::New<AchievementIdEntry>();
        entry->key = key;
        entry->platformId = platformId;
        entries->Add(entry);
    }

    void AchievementIdTable::Bind(mrt::ClassBuilder<AchievementIdTable>& c) { c.Field("entries", &AchievementIdTable::entries); }

    void Achievement::Bind(mrt::ClassBuilder<Achievement>& c)
    {
        c.Field("id", &Achievement::id);
        c.Field("titleKey", &Achievement::titleKey);
        c.Field("descriptionKey", &Achievement::descriptionKey);
        c.Field("group", &Achievement::group);
        c.Field("points", &Achievement::points);
        c.Field("isHidden", &Achievement::isHidden);
        c.Field("isSpecial", &Achievement::isSpecial);
        c.Field("unlockedAt", &Achievement::unlockedAt);
    }

    void RegisterAchievementIdTableClasses(mrt::Assembly& a)
    {
        a.Register<AchievementIdEntry>("Game", "AchievementIdEntry");
        a.Register<AchievementIdTable>("Game", "AchievementIdTable");
        a.Register<Achievement>("Game", "Achievement");
    }
}
