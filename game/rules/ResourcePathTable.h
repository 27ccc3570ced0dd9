#pragma once

// A settings asset that maps keys to resource paths and to assets that are
// referenced directly. Screens ask it for the path of a key and load the
// asset by that path's file name; others ask for the asset of a path or the
// path of an asset. Texts compare ordinally; the first match in list order wins.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class ResourcePathEntry final : public mrt::Object
    {
        MRT_CLASS(ResourcePathEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> Key;
        // Folder and file name, with extension.
        mrt::Ref<mrt::String> Path;
        mrt::Ref<VezozEngine::Object> Asset;
        // Stands in when Asset is missing or destroyed.
        mrt::Ref<VezozEngine::Object> FallbackAsset;
        static void Bind(mrt::ClassBuilder<ResourcePathEntry>& c);
    };

    class ResourcePathTable final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(ResourcePathTable, VezozEngine::ScriptableObject)
    public:
        using Entries_t = mrt::List<mrt::Ref<ResourcePathEntry>>;

        static constexpr const char* kNoPathOfAssetError = "ResourcePathTable: no entry holds the asset ";
        static constexpr const char* kNoAssetOfPathError = "ResourcePathTable: no entry has the path ";
        static constexpr const char* kNoPathOfKeyError = "ResourcePathTable: no entry has the key ";
        // The keys the screens build from a prefix and a number.
        static constexpr const char* kDefaultPairs[10][2] = {
            {"office_level_1", "Office/Backdrops/office_level_1.png"},
            {"office_level_2", "Office/Backdrops/office_level_2.png"},
            {"office_level_3", "Office/Backdrops/office_level_3.png"},
            {"office_level_4", "Office/Backdrops/office_level_4.png"},
            {"platform_icon_0", "Icons/Platforms/platform_icon_0.png"},
            {"genre_icon_0", "Icons/Genres/genre_icon_0.png"},
            {"topic_icon_0", "Icons/Topics/topic_icon_0.png"},
            {"award_0", "Icons/Awards/award_0.png"},
            {"staff_portrait_0", "Staff/Portraits/staff_portrait_0.png"},
            {"company_logo_0", "Company/Logos/company_logo_0.png"},
        };

        ResourcePathTable();

        mrt::Ref<Entries_t> Entries;
        int32_t Marker = 0;

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();

        void Clear();
        mrt::Ref<ResourcePathEntry> FindEntry(const mrt::Ref<mrt::String>& text) const;
        mrt::Ref<ResourcePathEntry> GetOrAddByPath(const mrt::Ref<mrt::String>& path);
        mrt::Ref<mrt::String> GetPathOfAsset(const mrt::Ref<VezozEngine::Object>& asset) const;
        mrt::Ref<VezozEngine::Object> GetAssetOfPath(const mrt::Ref<mrt::String>& path) const;
        mrt::Ref<mrt::String> GetPathOfKey(const mrt::Ref<mrt::String>& key) const;
        // By key, then by path, ordinally; entries without a key first.
        void Sort();
        void AddDefaults();
        void AddIfMissing(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& path);
        void ResetMarker() { Marker = 0; }

        static void Bind(mrt::ClassBuilder<ResourcePathTable>& c);

    private:
        mrt::Ref<ResourcePathEntry> FirstWithPath(const mrt::Ref<mrt::String>& path) const;
        mrt::Ref<ResourcePathEntry> FirstWithKey(const mrt::Ref<mrt::String>& key) const;
    };

    void RegisterResourcePathTableClasses(mrt::Assembly& a);
}
