/*
 * Builds sprite views that hold only data: clips, frame numbers, rates and an order, with nothing
 * drawn. The factory turns an animation asset into a view and keeps it in its list. The view's
 * constructor does the conversion once, and later lookups by clip name run against the view's own
 * clip list through a small cache. A missing asset still gives a usable view, one without clips.
 */
#include "game/ui/headless/HeadlessSprites.h"

#include <algorithm>
#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    HeadlessSpriteView::HeadlessSpriteView(SpriteAnimationAsset* asset, int32_t order)
        : sortingOrder(order), clips(mrt::New<mrt::List<mrt::Ref<SpriteViewClip>>>()), extraKey(mrt::Str(""))
    {
        if (!asset)
        {
            // Without an asset the clip list stays empty and assetId stays null, but the rates
            // still need an object of their own.
            frameRates = mrt::New<ClipFrameRates>();
            return;
        }
        assetId = asset->id;
        frameRates = asset->frameRates;
        value = asset->get_UiValue();
        mrt::Ref<mrt::String> key;
        if (asset->lookup && asset->lookup->TryGetValue(mrt::Str(std::u16string_view(kExtraKeyEntry)), key) && key)
            extraKey = key;
        // Starting at -1 makes the frame count 0 when no clip has a frame.
        int32_t highest = -1;
        for (int32_t i = 0; i < asset->clips->Count(); ++i)
        {
            const mrt::Ref<SpriteClip>& source = (*asset->clips)[i];
            mrt::Ref<SpriteViewClip> clip = mrt::New<SpriteViewClip>();
            clip->name = source->name;
            // The key names the clip's kind and the clip that follows it.
            clip->kindName = source->key.first ? source->key.first : source->name;
            // An empty follower name becomes null, so null alone means that no clip follows.
            clip->nextClipName = source->key.second && source->key.second->Length() > 0 ? source->key.second : nullptr;
            clip->frames = mrt::New<mrt::List<int32_t>>(source->frames->Count());
            for (int32_t f = 0; f < source->frames->Count(); ++f)
            {
                clip->frames->Add((*source->frames)[f]);
                highest = std::max(highest, (*source->frames)[f]);
            }
            clips->Add(clip);
        }
        // Frame numbers count from 0: clips with frames 0, 1, 2 and 5, 3 give a highest of 5 and a
        // count of 6.
        frameCount = highest + 1;
    }

    SpriteViewClip* HeadlessSpriteView::FindClip(const mrt::Ref<mrt::String>& name)
    {
        // A hit compares string objects, not their text, so an equal name in another object takes
        // the scan below. The list, its version, the clip at the index and the clip's name must
        // also be unchanged, or a replaced or renamed clip would still be returned.
        if (name)
            for (const FoundClip& f : m_Found)
                if (f.name.Get() == name.Get() && f.list == clips.Get() && f.version == clips->Version() && f.index < clips->Count() &&
                    (*clips)[f.index].Get() == f.clip && f.clip->name.Get() == f.clipName)
                    return f.clip;
        for (int32_t i = 0; i < clips->Count(); ++i)
            if (SpriteViewClip* c = (*clips)[i].Get(); mrt::String::Equals(c->name, name))
            {
                // A name no clip has is not remembered: one put in a place
                // of the list later would not be seen.
                if (name)
                    m_Found[m_NextFound++ % m_Found.size()] = {name, c, c->name.Get(), clips.Get(), i, clips->Version()};
                return c;
            }
        return nullptr;
    }

    mrt::Ref<mrt::String> HeadlessSpriteView::ToString() const { return mrt::Str("sprite view ") + (assetId ? assetId : mrt::Str("(no asset)")); }

    void HeadlessSpriteView::Bind(mrt::ClassBuilder<HeadlessSpriteView>& c)
    {
        c.Field("assetId", &HeadlessSpriteView::assetId);
        c.Field("sortingOrder", &HeadlessSpriteView::sortingOrder);
        c.Field("shownFrame", &HeadlessSpriteView::shownFrame);
        c.Field("speed", &HeadlessSpriteView::speed);
        c.Field("opacity", &HeadlessSpriteView::opacity);
        c.Field("localX", &HeadlessSpriteView::localX);
        c.Field("localY", &HeadlessSpriteView::localY);
        c.Field("value", &HeadlessSpriteView::value);
    }

    HeadlessSpriteViewFactory::HeadlessSpriteViewFactory() : made(mrt::New<mrt::List<mrt::Ref<HeadlessSpriteView>>>()) {}

    const mrt::Ref<TallowinCommonCore::Logger>& HeadlessSpriteViewFactory::Log()
    {
        // Made on first use and never deleted, so it outlives static destruction.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<HeadlessSpriteViewFactory>());
        return *s_Log;
    }

    mrt::Ref<ISpriteView> HeadlessSpriteViewFactory::Create(SpriteAnimationAsset* asset, int32_t sortingOrder)
    {
        if (!asset)
            Log()->Warning("A sprite view was asked for an animation asset that the registry does not hold; it shows nothing.");
        mrt::Ref<HeadlessSpriteView> view = mrt::New<HeadlessSpriteView>(asset, sortingOrder);
        // The list's reference keeps the view alive after the caller drops its own.
        made->Add(view);
        return view;
    }

    void RegisterHeadlessSpriteClasses(mrt::Assembly& a)
    {
        a.Register<HeadlessSpriteView>("Game", "HeadlessSpriteView");
        a.Register<HeadlessSpriteViewFactory>("Game", "HeadlessSpriteViewFactory");
    }
}
