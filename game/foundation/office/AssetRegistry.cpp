/*
 * Starts with an empty list and finds entries by scanning their ids or directly by position.
 */
#include "game/foundation/office/AssetRegistry.h"

#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    AssetRegistry::AssetRegistry() : entries(mrt::New<mrt::List<mrt::Ref<SpriteAnimationAsset>>>()) {}

    mrt::Ref<SpriteAnimationAsset> AssetRegistry::FindById(const mrt::Ref<mrt::String>& id) const
    {
        if (!entries)
            mrt::ThrowNullReference();
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            // A null entry is skipped rather than ending the search, so a gap does not hide later
            // assets.
            const mrt::Ref<SpriteAnimationAsset>& e = (*entries)[i];
            if (e && mrt::String::Equals(e->id, id))
                return e;
        }
        return nullptr;
    }

    const mrt::Ref<SpriteAnimationAsset>& AssetRegistry::EntryAt(int32_t position) const
    {
        // The position is not compared with kEntryCount; the list's own bounds apply.
        return (*entries)[position];
    }

    void AssetRegistry::Bind(mrt::ClassBuilder<AssetRegistry>& c) { c.Field("entries", &AssetRegistry::entries); }

    void RegisterAssetRegistryClasses(mrt::Assembly& a) { a.Register<AssetRegistry>("Game", "AssetRegistry"); }
}
