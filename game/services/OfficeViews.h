#pragma once

// The office scene as the staff views see it: sprite views and their
// factory, the bubble widget, the points display, the office layout and its
// sounds. The headless office (game/ui/headless) implements them until the
// office scene exists; every member has a neutral default so that a partial
// implementation stays usable.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/services/GameServices.h"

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
    };

    // Builds a sprite view from an asset with a drawing order.
    class ISpriteViewFactory : public mrt::Object
    {
        MRT_CLASS(ISpriteViewFactory, mrt::Object)
    public:
        virtual mrt::Ref<ISpriteView> Create(SpriteAnimationAsset* /*asset*/, int32_t /*sortingOrder*/) { return nullptr; }
    };

    // The bubble widget above a staff member, beyond its symbol.
    class ISymbolBubbleWidget : public ISymbolBubble
    {
        MRT_CLASS(ISymbolBubbleWidget, ISymbolBubble)
    public:
        int32_t GetSymbol() override { return 0; }
        void SetSymbol(int32_t) override {}
        virtual void ShowSpeech(const mrt::Ref<mrt::String>& /*text*/, double /*seconds*/) {}
        virtual void SetAnchoredPosition(double /*x*/, double /*y*/) {}
        virtual void SetEfficiencyColor(double /*efficiency*/) {}
        // The two bars: opacity and value.
        virtual void SetProgressOpacity(double /*opacity*/) {}
        virtual double GetProgressOpacity() { return 0; }
        virtual void SetProgressValue(double /*value*/) {}
        virtual void SetEfficiencyOpacity(double /*opacity*/) {}
        virtual double GetEfficiencyOpacity() { return 0; }
        virtual void SetEfficiencyValue(double /*value*/) {}
        virtual void Destroy() {}
    };

    class ISymbolBubbleFactory : public mrt::Object
    {
        MRT_CLASS(ISymbolBubbleFactory, mrt::Object)
    public:
        virtual mrt::Ref<ISymbolBubbleWidget> Create(Character* /*character*/) { return nullptr; }
    };

    // The game's point counters on screen.
    class IPointsDisplay : public mrt::Object
    {
        MRT_CLASS(IPointsDisplay, mrt::Object)
    public:
        virtual double GetCounterX(const mrt::Ref<mrt::String>& /*kind*/) { return 0; }
        virtual double GetCounterY(const mrt::Ref<mrt::String>& /*kind*/) { return 0; }
        virtual void Bump(const mrt::Ref<mrt::String>& /*kind*/) {}
        virtual void Refresh() {}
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

    // A sound of a point kind, on emission or landing, and the office's
    // other sounds by name.
    // The lab rooms of the office scene, as the lab workers see them.
    class ILabOffice : public mrt::Object
    {
        MRT_CLASS(ILabOffice, mrt::Object)
    public:
        // Where a lab's workplace is.
        virtual void GetSlotPosition(int32_t /*labKind*/, int32_t slot, double& x, double& y)
        {
            x = slot;
            y = 0;
        }
        // A workplace's room element (a lamp, a screen) on or off.
        virtual void SetRoomElement(int32_t /*labKind*/, int32_t /*slot*/, bool /*on*/) {}
        // A point rising over a worker: its icon, start position and the draws of its flight.
        virtual void ShowPointSymbol(const mrt::Ref<mrt::String>& /*icon*/, double /*x*/, double /*y*/, double /*rise*/) {}
    };

    class IOfficeSound : public mrt::Object
    {
        MRT_CLASS(IOfficeSound, mrt::Object)
    public:
        virtual void PlayKindSound(const mrt::Ref<mrt::String>& /*kind*/, bool /*landing*/) {}
        virtual void Play(const mrt::Ref<mrt::String>& /*name*/, double /*volume*/) {}
    };

    void RegisterOfficeViewClasses(mrt::Assembly& assembly);
}
