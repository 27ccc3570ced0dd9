#pragma once

// The office scene as the staff model and its views see it: the view of one
// staff member, what that view reports back to the model, and the scene's
// widgets (sprite views and their factory, the bubble widget, the points
// display, the office layout). The headless office (game/ui/headless)
// implements them until the office scene exists; every member has a
// neutral default so that a partial implementation stays usable.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/services/GameServices.h"

namespace Game
{
    class Character;
    class ClipFrameRates;
    class SpriteAnimationAsset;
    class CharacterViewState;

    // One skill gain of a training step, flown to the staff member and
    // applied when it lands.
    class SkillGain final : public mrt::Object
    {
        MRT_CLASS(SkillGain, mrt::Object)
    public:
        // Display points (skill x 500).
        double amount = 0;
        // design, technology, research or speed.
        mrt::Ref<mrt::String> kind;
        // Display value of the skill before the gain; the view fills it.
        double displayBefore = 0;
        static void Bind(mrt::ClassBuilder<SkillGain>& c);
    };

    // A skill change as the bubble widget lists it.
    class SkillGainEvent final : public mrt::Object
    {
        MRT_CLASS(SkillGainEvent, mrt::Object)
    public:
        mrt::Ref<mrt::Object> style;
        double oldValue = 0;
        double newValue = 0;
        double delta = 0;
        static void Bind(mrt::ClassBuilder<SkillGainEvent>& c);
    };

    // A staff member's view, as the staff model drives it.
    class ICharacterView : public mrt::Object
    {
        MRT_CLASS(ICharacterView, mrt::Object)
    public:
        // Point bubbles: a point of a kind, or a fixed bug.
        virtual void ShowPointBubble(int32_t /*id*/, const mrt::Ref<mrt::String>& /*kind*/, double /*lifetime*/, double /*delay*/) {}
        virtual void ShowBugFixedBubble(int32_t /*id*/, double /*lifetime*/, double /*delay*/) {}
        virtual void ShowSkillGains(const mrt::Ref<mrt::List<mrt::Ref<SkillGain>>>& /*gains*/) {}

        // The activity poses: enter one ([Intro, Loop]), arrive, go on
        // working, leave one ([Outro, After]), un-pause one.
        virtual void StopAll() {}
        virtual void ShowWork() {}
        virtual void ShowBreak() {}
        virtual void ShowWorkAlt() {}
        virtual void ShowIdle() {}
        virtual void Arrival() {}
        virtual void ContinueWork() {}
        virtual void LeaveWork() {}
        virtual void LeaveBreak() {}
        virtual void LeaveWorkAlt() {}
        virtual void LeaveIdle() {}
        // Un-pauses the figure of the activity key (Idle, Break or WorkAlt).
        virtual void ResumeFigure(const mrt::Ref<mrt::String>& /*activityKey*/) {}

        virtual double GetIdleOpacity() { return 1.0; }
        virtual void SetIdleOpacity(double /*opacity*/) {}
        virtual void SetBoostMarks(bool /*on*/) {}

        virtual void ShowSpeech(const mrt::Ref<mrt::String>& /*text*/, double /*seconds*/) {}
        virtual void ShowItemProgress() {}
        virtual void HideItemProgress() {}
        virtual void ReshowTraining() {}
        virtual void PlayDevelopmentCue() {}

        virtual mrt::Ref<ISymbolBubble> GetBubble() { return nullptr; }
        // The figures' saved state; null when there is nothing to save.
        virtual mrt::Ref<CharacterViewState> GetViewState();
        virtual void ApplyViewState(const mrt::Ref<CharacterViewState>& state);
    };

    // What a view reports to the staff model: clip ends of its figures,
    // landed points and skill gains.
    class ICharacterViewEvents : public mrt::Object
    {
        MRT_CLASS(ICharacterViewEvents, mrt::Object)
    public:
        // The Loop clip of the current figure has ended.
        virtual void ChooseNextActivity(Character* /*character*/) {}
        // The Outro clip of the figure of that activity has ended.
        virtual void OnActivityEnded(Character* /*character*/, const mrt::Ref<mrt::String>& /*activityKey*/) {}
        virtual void RemovePendingPoint(Character* /*character*/, int32_t /*id*/) {}
        virtual void ApplySkillGain(Character* /*character*/, SkillGain* /*gain*/) {}
        // A research point landed during development (the tutorial hears of it).
        virtual void ResearchPointLanded(Character* /*character*/) {}
    };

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
        virtual void AddSkillGainEvent(const mrt::Ref<SkillGainEvent>& /*gain*/) {}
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
    class IOfficeSound : public mrt::Object
    {
        MRT_CLASS(IOfficeSound, mrt::Object)
    public:
        virtual void PlayKindSound(const mrt::Ref<mrt::String>& /*kind*/, bool /*landing*/) {}
        virtual void Play(const mrt::Ref<mrt::String>& /*name*/, double /*volume*/) {}
    };

    void RegisterOfficeViewClasses(mrt::Assembly& assembly);
}
