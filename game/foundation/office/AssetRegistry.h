#pragma once

// The settings asset that lists the office scene's animation assets in a
// fixed order: office variants, effects, the parts staff figures are made
// of and the decorations. Code reaches an entry by its position or by its
// id; positions keep their meaning, so entries are never reordered.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/office/SpriteAnimationAsset.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class AssetRegistry final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(AssetRegistry, VezozEngine::ScriptableObject)
    public:
        static constexpr int32_t kEntryCount = 306;
        // The positions the game reads.
        static constexpr int32_t kOfficeVariantFirst = 0;
        static constexpr int32_t kEffectFirst = 6;
        static constexpr int32_t kEffectAlternativeFirst = 18;
        static constexpr int32_t kEffectLast = 32;
        static constexpr int32_t kForeground = 66;
        static constexpr int32_t kForegroundVariantDefault = 100;
        static constexpr int32_t kForegroundVariantOffice2 = 101;

        AssetRegistry();

        mrt::Ref<mrt::List<mrt::Ref<SpriteAnimationAsset>>> entries;

        const mrt::Ref<mrt::List<mrt::Ref<SpriteAnimationAsset>>>& get_Entries() const { return entries; }
        int32_t Count() const { return entries->Count(); }
        // The first entry whose id equals the text (ordinal; two nulls are
        // equal); null when none does.
        mrt::Ref<SpriteAnimationAsset> FindById(const mrt::Ref<mrt::String>& id) const;

        // The accessor family: one per position 0 .. 305, all alike. A
        // position at or past the entry count fails as the list does.
        template <int32_t K> const mrt::Ref<SpriteAnimationAsset>& Entry() const
        {
            static_assert(K >= 0 && K < kEntryCount, "the registry has 306 positions");
            return (*entries)[K];
        }
        // The same by a position known only at run time (the office level).
        const mrt::Ref<SpriteAnimationAsset>& EntryAt(int32_t position) const;

        static void Bind(mrt::ClassBuilder<AssetRegistry>& c);
    };

    void RegisterAssetRegistryClasses(mrt::Assembly& assembly);
}
