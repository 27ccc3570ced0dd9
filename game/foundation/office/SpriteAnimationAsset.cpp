/*
 * Keeps an asset's clips in one list, where they are found or created on demand, and looks up
 * frame rates by kind name. A rate request runs from Get through KindIndex, which turns the name
 * into 0 to 3, to RateAt, which reads the matching field. The asset's constructor fills all its
 * reference fields with empty objects, and the methods rely on that by using the lists without
 * null checks. The Bind functions describe the fields, and the registration at the end adds the
 * types to the assembly.
 */
#include "game/foundation/office/SpriteAnimationAsset.h"

#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    // The logger is fetched on first use and its holder is never deleted, so the returned
    // reference stays valid during shutdown too.
    const mrt::Ref<TallowinCommonCore::Logger>& ClipFrameRates::Log()
    {
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<ClipFrameRates>());
        return *s_Log;
    }

    // The match is exact, case included: "loop" gives 1, while "Loop" and a null name give -1. The
    // order of the names must agree with the cases in RateAt, or one kind would play at the rate
    // of another.
    int32_t ClipFrameRates::KindIndex(const mrt::Ref<mrt::String>& kindName)
    {
        // The names' lengths are known here, so most comparisons end at the length.
        static constexpr std::u16string_view kNames[] = {kIntro, kLoop, kOutro, kAfter};
        if (kindName)
        {
            const std::u16string_view k = kindName->View();
            // The bound is the number of names, so a fifth kind means changing it together with
            // the array and RateAt.
            for (int32_t i = 0; i < 4; ++i)
                if (k == kNames[i])
                    return i;
        }
        return -1;
    }

    int32_t ClipFrameRates::Get(const mrt::Ref<mrt::String>& kindName) const
    {
        // Only an index that was found goes on to RateAt. RateAt sends any other index back to
        // this method, so passing -1 along would make the two call each other without end.
        if (const int32_t index = KindIndex(kindName); index >= 0)
            return RateAt(index, kindName);
        Log()->Error(mrt::Str("No frame rate for the clip kind '") + (kindName ? kindName : mrt::Str("null")) + mrt::Str("'; the clip stands still."));
        return 0;
    }

    void ClipFrameRates::Bind(mrt::ClassBuilder<ClipFrameRates>& c)
    {
        c.Serializable();
        c.Field("intro", &ClipFrameRates::intro);
        c.Field("loop", &ClipFrameRates::loop);
        c.Field("outro", &ClipFrameRates::outro);
        c.Field("after", &ClipFrameRates::after);
    }

    mrt::Ref<mrt::String> ClipKey::ToString() const
    {
        // A null part prints as empty: the key of "loop" and null gives "loop/".
        return (first ? first : mrt::Str("")) + mrt::Str("/") + (second ? second : mrt::Str(""));
    }

    // The name starts as an empty text, while both texts of the key start as null.
    SpriteClip::SpriteClip() : name(mrt::Str("")), frames(mrt::New<mrt::List<int32_t>>()) {}

    void SpriteClip::Bind(mrt::ClassBuilder<SpriteClip>& c)
    {
        c.Serializable();
        c.Field("name", &SpriteClip::name);
        c.Field("frames", &SpriteClip::frames);
    }

    SpriteAssetLists::SpriteAssetLists()
        : listA(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), listB(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          listC(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), listD(mrt::New<mrt::List<mrt::Ref<mrt::String>>>())
    {
    }

    void SpriteAssetLists::Bind(mrt::ClassBuilder<SpriteAssetLists>& c)
    {
        c.Serializable();
        c.Field("listA", &SpriteAssetLists::listA);
        c.Field("listB", &SpriteAssetLists::listB);
        c.Field("listC", &SpriteAssetLists::listC);
        c.Field("listD", &SpriteAssetLists::listD);
    }

    void SpriteUiRecord::Bind(mrt::ClassBuilder<SpriteUiRecord>& c)
    {
        c.Serializable();
        c.Field("value", &SpriteUiRecord::value);
    }

    SpriteAnimationAsset::SpriteAnimationAsset()
        : lookup(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>()),
          textsA(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), extra(mrt::New<SpriteAssetExtra>()), fourLists(mrt::New<SpriteAssetLists>()),
          frameRates(mrt::New<ClipFrameRates>()), label(mrt::Str("")), id(mrt::Str("")), uiRecord(mrt::New<SpriteUiRecord>()),
          textsB(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), clips(mrt::New<mrt::List<mrt::Ref<SpriteClip>>>())
    {
    }

    // Empties only textsB and the clips; id, label, frame rates and the other lists stay. The
    // lists are cleared in place, so code that holds one of them sees it become empty.
    void SpriteAnimationAsset::ClearAll()
    {
        textsB->Clear();
        clips->Clear();
    }

    // A linear search in which the first match wins. A missing clip is appended with its name set
    // and its key left null, so a second call with the same name returns the same object along
    // with the frames added meanwhile.
    mrt::Ref<SpriteClip> SpriteAnimationAsset::GetOrAddClip(const mrt::Ref<mrt::String>& name)
    {
        for (int32_t i = 0; i < clips->Count(); ++i)
            if (mrt::String::Equals((*clips)[i]->name, name))
                return (*clips)[i];
        mrt::Ref<SpriteClip> clip = mrt::New<SpriteClip>();
        clip->name = name;
        clips->Add(clip);
        return clip;
    }

    mrt::Ref<SpriteClip> SpriteAnimationAsset::GetOrAddClip() { return GetOrAddClip(mrt::Str("")); }

    // Searches by the pair of texts and ignores the name. Both must match: ("loop", "x") and
    // ("loop", "y") are two clips. A clip added here keeps the empty name from its constructor.
    mrt::Ref<SpriteClip> SpriteAnimationAsset::GetOrAddClip(const mrt::Ref<mrt::String>& first, const mrt::Ref<mrt::String>& second)
    {
        ClipKey key{first, second};
        for (int32_t i = 0; i < clips->Count(); ++i)
            if ((*clips)[i]->key == key)
                return (*clips)[i];
        mrt::Ref<SpriteClip> clip = mrt::New<SpriteClip>();
        clip->key = key;
        clips->Add(clip);
        return clip;
    }

    // Each call makes a new list for the caller to fill; it has no tie to the asset's own clips.
    mrt::Ref<mrt::List<mrt::Ref<SpriteViewClip>>> SpriteAnimationAsset::NewList() { return mrt::New<mrt::List<mrt::Ref<SpriteViewClip>>>(); }

    void SpriteAnimationAsset::Bind(mrt::ClassBuilder<SpriteAnimationAsset>& c)
    {
        // Written in the registry asset with the rest of the entry.
        c.Serializable();
        c.Field("lookup", &SpriteAnimationAsset::lookup);
        c.Field("textsA", &SpriteAnimationAsset::textsA);
        c.Field("extra", &SpriteAnimationAsset::extra);
        c.Field("fourLists", &SpriteAnimationAsset::fourLists);
        c.Field("frameRates", &SpriteAnimationAsset::frameRates);
        c.Field("label", &SpriteAnimationAsset::label);
        c.Field("id", &SpriteAnimationAsset::id);
        c.Field("uiRecord", &SpriteAnimationAsset::uiRecord);
        c.Field("textsB", &SpriteAnimationAsset::textsB);
        c.Field("clips", &SpriteAnimationAsset::clips);
    }

    // The types the asset is made of come before the asset itself. ClipKey is not among them,
    // being a plain struct.
    void RegisterSpriteAnimationAssetClasses(mrt::Assembly& a)
    {
        a.Register<ClipFrameRates>("Game", "ClipFrameRates");
        a.Register<SpriteClip>("Game", "SpriteClip");
        a.Register<SpriteAssetExtra>("Game", "SpriteAssetExtra");
        a.Register<SpriteAssetLists>("Game", "SpriteAssetLists");
        a.Register<SpriteUiRecord>("Game", "SpriteUiRecord");
        a.Register<SpriteAnimationAsset>("Game", "SpriteAnimationAsset");
    }
}
