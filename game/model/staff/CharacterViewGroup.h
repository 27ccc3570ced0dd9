#pragma once

// A staff member's figure made of several parts (base, body, clothing,
// head, details) that play as one: every figure operation goes to all
// parts in order, and the first part leads (its state is the group's).

#include "game/model/staff/ActivityFigure.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    // A text the group's callers attach to it.
    class CharacterViewGroupTag final : public mrt::Object
    {
        MRT_CLASS(CharacterViewGroupTag, mrt::Object)
    public:
        mrt::Ref<mrt::String> text = mrt::Str("");
        static void Bind(mrt::ClassBuilder<CharacterViewGroupTag>& c);
    };

    class CharacterViewGroup final : public CharacterViewBase
    {
        MRT_CLASS(CharacterViewGroup, CharacterViewBase)
    public:
        CharacterViewGroup();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<mrt::List<mrt::Ref<ActivityFigure>>> parts;
        // The base factors the figure factory sets on a composed figure.
        double baseFactorA = 0;
        double baseFactorB = 0;

        void AddPart(const mrt::Ref<ActivityFigure>& figure);
        // Brings every part onto the leader's frame and clip, then shows it.
        void SyncToLeader(double value);

        void PlayClip(const mrt::Ref<mrt::String>& name) override;
        void Play(const mrt::Ref<mrt::String>& name) override;
        void Prepare(const mrt::Ref<mrt::String>& name) override;
        void PlaySequence(const mrt::Ref<ClipNameList>& names) override;
        void SetSpeed(double x) override;
        void Stop() override;
        void Resume() override;
        void SetStopped(bool flag) override;
        void ShowFrame(int32_t index) override;
        void SetFrame(int32_t index) override;
        void ShowLastFrame() override;
        void Step() override;
        // A group has no single view to show a frame on.
        void AdvanceAndShow() override;
        void Update() override;
        void SetPosition(double x, double y) override;
        void SetTint(float r, float g, float b, float a) override;
        void SetViewValue(double v) override;
        void SetOpacity(double value) override;
        mrt::Ref<ActivityFigureState> GetState() override;
        void SetState(const mrt::Ref<ActivityFigureState>& state) override;
        bool IsGroup() const override { return true; }
        double GetRateFactor() const override;
        double GetLocalX() override;
        double GetLocalY() override;
        void Destroy() override;

        static void Bind(mrt::ClassBuilder<CharacterViewGroup>& c);

    private:
        void OnPartClipsDone(CharacterViewBase* figure, const mrt::Ref<mrt::String>& clipName);
        void OnPartClipEvent(CharacterViewBase* figure, const mrt::Ref<mrt::String>& kind, bool complete, const mrt::Ref<ClipNameList>& queue,
                             const mrt::Ref<mrt::String>& clipName);
        template <class F> void ForEach(F f)
        {
            for (int32_t i = 0; i < parts->Count(); ++i)
                f((*parts)[i].Get());
        }
        // The parts whose playing reaches anyone: a part neither drawn nor
        // listened to (a headless office's body parts behind their leader)
        // is never stepped, so the clips it is told to play would only be
        // looked up and queued for no one.
        template <class F> void ForEachStepped(F f)
        {
            for (int32_t i = 0; i < parts->Count(); ++i)
                if (ActivityFigure* p = (*parts)[i].Get(); p->StepsMatter())
                    f(p);
        }
    };

    void RegisterCharacterViewGroupClasses(mrt::Assembly& assembly);
}
