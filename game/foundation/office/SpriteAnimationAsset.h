#pragma once

// One frame-animation asset of the office scene: its id, its named clips
// and the frame rate of each clip kind. The prefab factory builds a sprite
// view from it; the view plays a clip at the rate of the clip's kind and
// then goes on to the clip its key names.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"
#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    class SpriteViewClip;

    // Frame rate per clip kind, addressed by the kind's name.
    class ClipFrameRates final : public mrt::Object
    {
        MRT_CLASS(ClipFrameRates, mrt::Object)
    public:
        static constexpr const char16_t* kIntro = u"intro";
        static constexpr const char16_t* kLoop = u"loop";
        static constexpr const char16_t* kOutro = u"outro";
        static constexpr const char16_t* kAfter = u"after";

        int32_t intro = 0;
        int32_t loop = 0;
        int32_t outro = 0;
        int32_t after = 0;

        // 0 with an error for a name that is none of the four kinds.
        int32_t Get(const mrt::Ref<mrt::String>& kindName) const;
        // The place of a kind's name among the four (intro, loop, outro,
        // after), -1 for any other name: a figure finds it once per clip
        // kind and reads the rate at that place every frame.
        static int32_t KindIndex(const mrt::Ref<mrt::String>& kindName);
        // The rate at a kind's place; for -1 the name's, as Get gives it.
        int32_t RateAt(int32_t index, const mrt::Ref<mrt::String>& kindName) const
        {
            switch (index)
            {
            case 0: return intro;
            case 1: return loop;
            case 2: return outro;
            case 3: return after;
            default: return Get(kindName);
            }
        }

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<ClipFrameRates>& c);
    };

    // A pair of texts naming a clip: its kind and the clip that follows it.
    struct ClipKey
    {
        mrt::Ref<mrt::String> first;
        mrt::Ref<mrt::String> second;

        friend bool operator==(const ClipKey& a, const ClipKey& b)
        {
            return mrt::String::Equals(a.first, b.first) && mrt::String::Equals(a.second, b.second);
        }
        mrt::Ref<mrt::String> ToString() const;
    };

    class SpriteClip final : public mrt::Object
    {
        MRT_CLASS(SpriteClip, mrt::Object)
    public:
        SpriteClip();
        ClipKey key;
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::List<int32_t>> frames;
        static void Bind(mrt::ClassBuilder<SpriteClip>& c);
    };

    // Further data of an asset.
    class SpriteAssetExtra final : public mrt::Object
    {
        MRT_CLASS(SpriteAssetExtra, mrt::Object)
    };

    class SpriteAssetLists final : public mrt::Object
    {
        MRT_CLASS(SpriteAssetLists, mrt::Object)
    public:
        SpriteAssetLists();
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> listA;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> listB;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> listC;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> listD;
        static void Bind(mrt::ClassBuilder<SpriteAssetLists>& c);
    };

    // The asset's one settable value, as the screens set it.
    class SpriteUiRecord final : public mrt::Object
    {
        MRT_CLASS(SpriteUiRecord, mrt::Object)
    public:
        double value = 0;
        static void Bind(mrt::ClassBuilder<SpriteUiRecord>& c);
    };

    class SpriteAnimationAsset final : public mrt::Object
    {
        MRT_CLASS(SpriteAnimationAsset, mrt::Object)
    public:
        SpriteAnimationAsset();

        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> lookup;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> textsA;
        mrt::Ref<SpriteAssetExtra> extra;
        mrt::Ref<SpriteAssetLists> fourLists;
        mrt::Ref<ClipFrameRates> frameRates;
        mrt::Ref<mrt::String> label;
        mrt::Ref<mrt::String> id;
        mrt::Ref<SpriteUiRecord> uiRecord;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> textsB;
        mrt::Ref<mrt::List<mrt::Ref<SpriteClip>>> clips;

        const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& get_TextsB() const { return textsB; }
        const mrt::Ref<mrt::List<mrt::Ref<SpriteClip>>>& get_Clips() const { return clips; }
        double get_UiValue() const { return uiRecord->value; }
        void set_UiValue(double v) { uiRecord->value = v; }
        void ResetUiRecord() { uiRecord = mrt::New<SpriteUiRecord>(); }
        void ClearAll();
        void ClearTextsB() { textsB->Clear(); }
        mrt::Ref<SpriteClip> GetOrAddClip(const mrt::Ref<mrt::String>& name);
        mrt::Ref<SpriteClip> GetOrAddClip();
        mrt::Ref<SpriteClip> GetOrAddClip(const mrt::Ref<mrt::String>& first, const mrt::Ref<mrt::String>& second);
        static mrt::Ref<mrt::List<mrt::Ref<SpriteViewClip>>> NewList();
        // Kept for the editor's validation pass; nothing to check at run time.
        void OnValidate() {}

        static void Bind(mrt::ClassBuilder<SpriteAnimationAsset>& c);
    };

    void RegisterSpriteAnimationAssetClasses(mrt::Assembly& assembly);
}
