/*
 * Keeps an ordered list of entries tying a key, a path and an asset together, and looks one up
 * from another by walking it from the front. The first match wins, so the order of Entries affects
 * the result when a key or path occurs twice. GetOrAddByPath avoids repeating a path, while
 * AddIfMissing avoids repeating a key. Null entries are passed over in lookups.
 */
#include "game/rules/ResourcePathTable.h"

#include <string>

namespace Game
{
    namespace
    {
        bool SameText(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return mrt::String::Equals(a, b); }

        mrt::Ref<mrt::String> Described(const mrt::Ref<VezozEngine::Object>& asset)
        {
            if (!asset)
                return mrt::Str("null");
            mrt::Ref<mrt::String> text = asset->ToString();
            return text ? text : mrt::Str("null");
        }
    }

    void ResourcePathEntry::Bind(mrt::ClassBuilder<ResourcePathEntry>& c)
    {
        c.Field("Key", &ResourcePathEntry::Key);
        c.Field("Path", &ResourcePathEntry::Path);
        c.Field("Asset", &ResourcePathEntry::Asset);
        c.Field("FallbackAsset", &ResourcePathEntry::FallbackAsset);
    }

    ResourcePathTable::ResourcePathTable() : Entries(mrt::New<Entries_t>()) {}

    const mrt::Ref<TallowinCommonCore::Logger>& ResourcePathTable::Log()
    {
        // Made on the first call and shared by all tables; the language guarantees one
        // initialisation even with several threads.
        static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<ResourcePathTable>();
        return s_Log;
    }

    void ResourcePathTable::Clear() { Entries->Clear(); }

    mrt::Ref<ResourcePathEntry> ResourcePathTable::FirstWithPath(const mrt::Ref<mrt::String>& path) const
    {
        for (const mrt::Ref<ResourcePathEntry>& e : *Entries)
            if (e && SameText(e->Path, path))
                return e;
        return nullptr;
    }

    mrt::Ref<ResourcePathEntry> ResourcePathTable::FirstWithKey(const mrt::Ref<mrt::String>& key) const
    {
        for (const mrt::Ref<ResourcePathEntry>& e : *Entries)
            if (e && SameText(e->Key, key))
                return e;
        return nullptr;
    }

    // A path match beats a key match, wherever the entries stand. With key "a", path "b" and key
    // "b", path "c", the text "b" gives the first entry. A miss returns null without logging.
    mrt::Ref<ResourcePathEntry> ResourcePathTable::FindEntry(const mrt::Ref<mrt::String>& text) const
    {
        mrt::Ref<ResourcePathEntry> byPath = FirstWithPath(text);
        return byPath ? byPath : FirstWithKey(text);
    }

    // A new entry gets its path only, leaving the other fields to the caller, and goes to the end
    // whatever order Sort had made.
    mrt::Ref<ResourcePathEntry> ResourcePathTable::GetOrAddByPath(const mrt::Ref<mrt::String>& path)
    {
        if (mrt::Ref<ResourcePathEntry> found = FirstWithPath(path))
            return found;
        mrt::Ref<ResourcePathEntry> entry = mrt::New<ResourcePathEntry>();
        entry->Path = path;
        Entries->Add(entry);
        return entry;
    }

    // Compares with the engine's equality and looks at Asset only, so a fallback asset is not
    // found here. A miss gives empty text, whereas GetPathOfKey gives null.
    mrt::Ref<mrt::String> ResourcePathTable::GetPathOfAsset(const mrt::Ref<VezozEngine::Object>& asset) const
    {
        for (const mrt::Ref<ResourcePathEntry>& e : *Entries)
            if (e && VezozEngine::Object::op_Equality(e->Asset, asset))
                return e->Path;
        Log()->Error(mrt::Str(kNoPathOfAssetError) + Described(asset));
        return mrt::String::Empty();
    }

    mrt::Ref<VezozEngine::Object> ResourcePathTable::GetAssetOfPath(const mrt::Ref<mrt::String>& path) const
    {
        // The fallback is returned untested, so null can come back without a log line when the
        // path is known.
        if (mrt::Ref<ResourcePathEntry> e = FirstWithPath(path))
            return VezozEngine::Object::op_Implicit(e->Asset) ? e->Asset : e->FallbackAsset;
        Log()->Error(mrt::Str(kNoAssetOfPathError) + (path ? path : mrt::Str("null")));
        return nullptr;
    }

    mrt::Ref<mrt::String> ResourcePathTable::GetPathOfKey(const mrt::Ref<mrt::String>& key) const
    {
        if (mrt::Ref<ResourcePathEntry> e = FirstWithKey(key))
            return e->Path;
        Log()->Error(mrt::Str(kNoPathOfKeyError) + (key ? key : mrt::Str("null")));
        return nullptr;
    }

    // Orders by key and then by path, so a/z, b/x, a/y becomes a/y, a/z, b/x. Ordinal comparison
    // keeps the result independent of the language setting. A null entry is compared as one with
    // null key and path.
    void ResourcePathTable::Sort()
    {
        Entries->Sort([](const mrt::Ref<ResourcePathEntry>& a, const mrt::Ref<ResourcePathEntry>& b) {
            const mrt::Ref<mrt::String> ka = a ? a->Key : nullptr;
            const mrt::Ref<mrt::String> kb = b ? b->Key : nullptr;
            const int32_t byKey = mrt::String::CompareOrdinal(ka, kb);
            if (byKey != 0)
                return byKey < 0;
            return mrt::String::CompareOrdinal(a ? a->Path : nullptr, b ? b->Path : nullptr) < 0;
        });
    }

    // Existing keys keep their paths, so calling this again adds nothing.
    void ResourcePathTable::AddDefaults()
    {
        for (const auto& pair : kDefaultPairs)
            AddIfMissing(mrt::Str(pair[0]), mrt::Str(pair[1]));
    }

    // Only the key is checked: a path already present under another key gets a second entry, and
    // path lookups then return whichever stands first.
    void ResourcePathTable::AddIfMissing(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& path)
    {
        if (FirstWithKey(key))
            return;
        mrt::Ref<ResourcePathEntry> entry = mrt::New<ResourcePathEntry>();
        entry->Key = key;
        entry->Path = path;
        Entries->Add(entry);
    }

    void ResourcePathTable::Bind(mrt::ClassBuilder<ResourcePathTable>& c)
    {
        c.Field("Entries", &ResourcePathTable::Entries);
        c.Field("Marker", &ResourcePathTable::Marker);
        c.Method("FindEntry", &ResourcePathTable::FindEntry);
        c.Method("GetPathOfKey", &ResourcePathTable::GetPathOfKey);
        c.Method("GetAssetOfPath", &ResourcePathTable::GetAssetOfPath);
        c.Method("ResetMarker", &ResourcePathTable::ResetMarker);
    }

    void RegisterResourcePathTableClasses(mrt::Assembly& a)
    {
        a.Register<ResourcePathEntry>("Game", "ResourcePathEntry");
        a.Register<ResourcePathTable>("Game", "ResourcePathTable");
    }
}
