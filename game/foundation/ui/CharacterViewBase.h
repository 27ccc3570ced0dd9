#pragma once

// The abstract figure of the office: one animated part (an activity figure)
// or a group of parts that play as one. Everything a view does with a
// figure goes through here.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class CharacterViewBase;
    class ActivityFigureState;

    using ClipNameList = mrt::List<mrt::Ref<mrt::String>>;
    // The queued clips have run out: the figure and the kind of the clip that
    // ended. The texts and the queue are handed on by reference (every clip
    // end of every figure passes them along): the figure hands over copies
    // of its own, which nothing the listeners do can change.
    using ClipsDoneCallback = mrt::Delegate<void(CharacterViewBase*, const mrt::Ref<mrt::String>&)>;
    // Every clip end: the figure, the ended clip's kind (null when the
    // frame range wrapped without a clip), whether the sequence is complete,
    // the queue left and the clip that was playing.
    using ClipEventCallback = mrt::Delegate<void(CharacterViewBase*, const mrt::Ref<mrt::String>&, bool, const mrt::Ref<ClipNameList>&,
                                                 const mrt::Ref<mrt::String>&)>;

    class CharacterViewBase : public mrt::Object
    {
        MRT_CLASS(CharacterViewBase, mrt::Object)
    public:
        CharacterViewBase() = default;

        double viewSpeed = 0;
        bool stopped = false;
        mrt::Ref<ClipsDoneCallback> onClipsDone;
        mrt::Ref<ClipEventCallback> onClipEvent;
        // What the view keeps per figure.
        double opacity = 1;
        bool boostMarks = false;
        // False for a figure whose frames no screen shows (its sprite view draws nothing).
        bool drawn = true;

        // The office scene's regular refresh: lets the figure step itself.
        void Refresh() { Update(); }

        // Whether the figure's frame by frame stepping reaches anyone: it is
        // drawn, or its clip ends are listened to. The per-frame refresh of a
        // view leaves a figure that is neither where it stands.
        bool StepsMatter() const { return drawn || onClipEvent || onClipsDone; }

        virtual void PlayClip(const mrt::Ref<mrt::String>& name) = 0;
        virtual void Play(const mrt::Ref<mrt::String>& name) = 0;
        virtual void Prepare(const mrt::Ref<mrt::String>& name) = 0;
        virtual void PlaySequence(const mrt::Ref<ClipNameList>& names) = 0;
        virtual void SetSpeed(double x) = 0;
        virtual void Stop() = 0;
        virtual void Resume() = 0;
        virtual void SetStopped(bool flag) = 0;
        virtual void ShowFrame(int32_t index) = 0;
        virtual void SetFrame(int32_t index) = 0;
        virtual void ShowLastFrame() = 0;
        virtual void Step() = 0;
        virtual void AdvanceAndShow() = 0;
        virtual void Update() = 0;
        virtual void SetPosition(double x, double y) = 0;
        virtual void SetTint(float r, float g, float b, float a) = 0;
        virtual void SetViewValue(double v) = 0;
        virtual void SetOpacity(double value) = 0;
        virtual mrt::Ref<ActivityFigureState> GetState() = 0;
        virtual void SetState(const mrt::Ref<ActivityFigureState>& state) = 0;
        virtual bool IsGroup() const = 0;
        virtual double GetRateFactor() const = 0;
        // The figure's position as placed; the bubbles start from it.
        virtual double GetLocalX() = 0;
        virtual double GetLocalY() = 0;
        virtual void Destroy() = 0;
    };

    void RegisterCharacterViewBaseClasses(mrt::Assembly& assembly);
}
