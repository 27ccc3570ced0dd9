#pragma once

// The office's sprite views as the figures drive them: a view's clips, the view, its
// factory and the office furniture the views hang on.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Character;
    class ClipFrameRates;
    class SpriteAnimationAsset;

    // A clip of a sprite view: the kind whose frame rate it plays at, its
    // frames and the clip that follows it (null: none).
    class SpriteViewClip final : public mrt::Object
    {
        MRT_CLASS(SpriteViewClip, mrt::Object)
    public:
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> kindName;
        mrt::Ref<mrt::List<int32_t>> frames;
        mrt::Ref<mrt::String> nextClipName;
        // The last frame; -1 for a clip without frames.
        int32_t LastFrame() const { return frames && frames->Count() > 0 ? (*frames)[frames->Count() - 1] : -1; }
        static void Bind(mrt::ClassBuilder<SpriteViewClip>& c);
    };

    // The component drawn for an animation asset.
    class ISpriteView : public mrt::Object
    {
        MRT_CLASS(ISpriteView, mrt::Object)
    public:
        // Null when the view has no clip of that name.
        virtual SpriteViewClip* FindClip(const mrt::Ref<mrt::String>& /*name*/) { return nullptr; }
        virtual int32_t GetFrameCount() { return 0; }
        virtual void ShowFrame(int32_t /*index*/) {}
        virtual void SetSpeed(double /*speed*/) {}
        virtual void SetColor(float /*r*/, float /*g*/, float /*b*/, float /*a*/) {}
        virtual void SetOpacity(double /*opacity*/) {}
        virtual void SetLocalPosition(double /*x*/, double /*y*/) {}
        virtual double GetLocalX() { return 0; }
        virtual double GetLocalY() { return 0; }
        virtual void SetValue(double /*value*/) {}
        virtual mrt::Ref<ClipFrameRates> GetFrameRates();
        // Empty when the asset carries none.
        virtual mrt::Ref<mrt::String> GetExtraKey() { return nullptr; }
        virtual void Destroy() {}
        // Whether the frames shown on the view reach a screen.
        virtual bool IsDrawn() { return true; }
    };

    // Builds a sprite view from an asset with a drawing order.
    class ISpriteViewFactory : public mrt::Object
    {
        MRT_CLASS(ISpriteViewFactory, mrt::Object)
    public:
        virtual mrt::Ref<ISpriteView> Create(SpriteAnimationAsset* /*asset*/, int32_t /*sortingOrder*/) { return nullptr; }
    };

    // The office furniture the views hang on.
    class IOfficeLayout : public mrt::Object
    {
        MRT_CLASS(IOfficeLayout, mrt::Object)
    public:
        virtual void AttachDeskFigure(Character* /*character*/, mrt::Object* /*figure*/, bool /*firstStaff*/) {}
        virtual void PlayDevelopmentCue() {}
        virtual void ApplyAppearance(Character* /*character*/) {}
    };
}
