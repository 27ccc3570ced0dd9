#pragma once

// The headless office's sprite views: built from an animation asset, they
// keep what a drawn view would show (frame, speed, colour, position, value)
// and draw nothing.

#include <array>

#include "Platform/ManagedRuntime/List.h"
#include "game/foundation/office/SpriteAnimationAsset.h"
#include "game/foundation/office/SpriteViews.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class HeadlessSpriteView final : public ISpriteView
    {
        MRT_CLASS(HeadlessSpriteView, ISpriteView)
    public:
        // The asset's lookup key of the extra key text.
        static constexpr const char16_t* kExtraKeyEntry = u"extra_key";

        // A null asset gives a view without clips or frames.
        HeadlessSpriteView(SpriteAnimationAsset* asset, int32_t sortingOrder);

        mrt::Ref<mrt::String> assetId;
        int32_t sortingOrder = 0;
        mrt::Ref<mrt::List<mrt::Ref<SpriteViewClip>>> clips;
        int32_t frameCount = 0;
        int32_t shownFrame = -1;
        int32_t showCount = 0;
        double speed = 0;
        float color[4] = {1, 1, 1, 1};
        double opacity = 1;
        double localX = 0;
        double localY = 0;
        double value = 0;
        mrt::Ref<ClipFrameRates> frameRates;
        mrt::Ref<mrt::String> extraKey;
        bool destroyed = false;

        SpriteViewClip* FindClip(const mrt::Ref<mrt::String>& name) override;
        int32_t GetFrameCount() override { return frameCount; }
        void ShowFrame(int32_t index) override
        {
            shownFrame = index;
            ++showCount;
        }
        void SetSpeed(double s) override { speed = s; }
        void SetColor(float r, float g, float b, float a) override
        {
            color[0] = r;
            color[1] = g;
            color[2] = b;
            color[3] = a;
        }
        void SetOpacity(double o) override { opacity = o; }
        void SetLocalPosition(double x, double y) override
        {
            localX = x;
            localY = y;
        }
        double GetLocalX() override { return localX; }
        double GetLocalY() override { return localY; }
        void SetValue(double v) override { value = v; }
        mrt::Ref<ClipFrameRates> GetFrameRates() override { return frameRates; }
        mrt::Ref<mrt::String> GetExtraKey() override { return extraKey; }
        void Destroy() override { destroyed = true; }
        // Kept for what a drawn view would show, but never on a screen.
        bool IsDrawn() override { return false; }
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<HeadlessSpriteView>& c);

    private:
        // The clips found last, by the name asked with: a figure asks for
        // the same few names (its sequence's, its clips' followers) again
        // and again. The names are held, so an address cannot come back as
        // another text; an entry holds while the list, its clip and the
        // clip's name stand.
        struct FoundClip
        {
            mrt::Ref<mrt::String> name;
            SpriteViewClip* clip = nullptr;
            // The clip's name when found: a clip renamed since is looked up again.
            const mrt::String* clipName = nullptr;
            const mrt::List<mrt::Ref<SpriteViewClip>>* list = nullptr;
            int32_t index = 0;
            int32_t version = -1;
        };
        std::array<FoundClip, 4> m_Found{};
        uint32_t m_NextFound = 0;
    };

    // Builds headless sprite views and keeps every view it made.
    class HeadlessSpriteViewFactory final : public ISpriteViewFactory
    {
        MRT_CLASS(HeadlessSpriteViewFactory, ISpriteViewFactory)
    public:
        HeadlessSpriteViewFactory();
        mrt::Ref<mrt::List<mrt::Ref<HeadlessSpriteView>>> made;
        mrt::Ref<ISpriteView> Create(SpriteAnimationAsset* asset, int32_t sortingOrder) override;
        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
    };

    void RegisterHeadlessSpriteClasses(mrt::Assembly& assembly);
}
