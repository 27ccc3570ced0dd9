#pragma once

// The release report's moving parts: a point total that counts up with a
// new-record mark, an experience bar that fades in and fills through level
// marks, and a staff member's bar with a portrait. Each runs on the time its
// owner gives it (the report's time, which fast-forwards and freezes), so
// they are advanced by the owner rather than by their own frame.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/FadingWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Sprite;
}

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class Character;
    class ExperienceAward;
    class ISoundService;
    class PortraitWidget;

    class StatCounterWidget final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StatCounterWidget, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kRecordSound = u"release_record";
        static constexpr double kRecordVolume = 0.7;

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> countText;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<VezozEngine::GameObject> recordMark;
        // The root's sound when unset.
        mrt::Ref<ISoundService> sound;

        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        // Counts from 0 to the total over the duration; the mark and its
        // sound come as the count ends.
        void AnimateTo(double total, bool mark, float duration);
        // Moves the count on by this much of its owner's time (infinite: to the end).
        void Advance(float seconds);
        bool get_IsRunning() const { return running; }
        double get_Shown() const { return shown; }

        static void Bind(mrt::ClassBuilder<StatCounterWidget>& c);

    private:
        void Show(double value);

        double target = 0;
        double shown = 0;
        bool withMark = false;
        bool running = false;
        float elapsed = 0;
        float duration = 0;
    };

    // A FadeGroupWidget showing one experience award.
    class ExperienceBarView : public FadingWidget
    {
        MRT_CLASS(ExperienceBarView, FadingWidget)
    public:
        static constexpr float kFadeSeconds = 0.3f;
        static constexpr float kFillSeconds = 1.0f;

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> levelText;
        mrt::Ref<VezozEngine::UI::Image> fillImage;

        // Name, level and where the bar starts.
        virtual void SetUp(const mrt::Ref<ExperienceAward>& award);
        void SetAlphaNow(float alpha);
        void FadeTo(float from, float to);
        // To a fraction of the bar; above 1 the bar runs through level marks
        // and the level shown goes up with each.
        void AnimateFillTo(double fraction);
        void Advance(float seconds);
        bool get_IsRunning() const { return fading || filling; }
        float get_Alpha() const { return alpha; }
        double get_Fill() const { return fill; }
        int32_t get_LevelShown() const { return levelShown; }

        static void Bind(mrt::ClassBuilder<ExperienceBarView>& c);

    protected:
        void ShowFill(double value);

        float alpha = 1;
        float fadeFrom = 0, fadeTo = 1, fadeElapsed = 0;
        bool fading = false;
        double fill = 0, fillFrom = 0, fillTarget = 0;
        float fillElapsed = 0;
        bool filling = false;
        int32_t levelBase = 1;
        int32_t levelShown = 1;
    };

    // A staff member's bar: its name and portrait come from the member.
    class StaffAwardView final : public ExperienceBarView
    {
        MRT_CLASS(StaffAwardView, ExperienceBarView)
    public:
        mrt::Ref<PortraitWidget> portrait;
        mrt::Ref<Character> member;

        mrt::Ref<PortraitWidget> get_Portrait() const { return portrait; }
        void SetCharacter(const mrt::Ref<Character>& character);
        void SetUp(const mrt::Ref<ExperienceAward>& award) override;

        static void Bind(mrt::ClassBuilder<StaffAwardView>& c);
    };

    void RegisterReleaseWidgetClasses(mrt::Assembly& assembly);
}
