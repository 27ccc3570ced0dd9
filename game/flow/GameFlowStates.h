/*
 * Declares the flow states on a common base that holds attached objects, a suppression test and a
 * logger. Views are attached beforehand; when the machine enters a state, OnEnter runs Entered,
 * where an override finds its view through Get and changes it, and OnExit runs Left on the way
 * out. The concrete states are final and differ in their names and in the hooks they override, and
 * many override none. A new state class also has to be added to CreateGameFlowStates and to
 * RegisterGameFlowStateClasses; GameFlowStateTypes follows from the former.
 */
#pragma once

// The screens of the game as named states of the framework's state machine.
// Each class carries one fixed name, so every instance of it answers to the
// same name; a few show, hide or switch their screen when entered or left.

#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"

namespace Game
{
    // The screen view a state shows or hides.
    class StateScreenView : public mrt::Object
    {
        MRT_CLASS(StateScreenView, mrt::Object)
    public:
        // Starts false, so a view counts as hidden until a state or other code shows it.
        bool Visible = false;
        // Virtual, so a derived view can do the actual showing; this base version only records the
        // wish.
        virtual void SetVisible(bool visible) { Visible = visible; }
        // The view's game object is switched off.
        bool Deactivated = false;
        // Separate from visibility: SetVisible(true) does not clear Deactivated, and nothing in
        // this class sets it back to false.
        virtual void Deactivate() { Deactivated = true; }
        static void Bind(mrt::ClassBuilder<StateScreenView>& c);
    };

    // A panel of the application root that a state switches on and off.
    class IStatePanel : public mrt::Object
    {
        MRT_CLASS(IStatePanel, mrt::Object)
    public:
        // Pure virtual: ReleaseState knows its panels only through this call, whatever object
        // stands behind them.
        virtual void SetActive(bool active) = 0;
    };

    // Base of the flow states. It splits the machine's protected OnEnter and OnExit from the
    // public Entered and Left, so a concrete state overrides only the hook it needs and inherits
    // an empty one otherwise.
    class GameFlowState : public TallowinCommonCore::AppState
    {
        MRT_CLASS(GameFlowState, TallowinCommonCore::AppState)
    public:
        // Objects attached to the state (screen views register themselves here).
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> Attached;
        // Whether presentation is suppressed now; the application root's answer by default.
        mrt::Function<bool()> PresentationSuppressed;
        // Optional logger of this state. ErrorState falls back to the application root's logger
        // while this is null.
        mrt::Ref<TallowinCommonCore::Logger> Log;

        // Appends without looking for duplicates or null. The order of the calls matters, since
        // Get takes the first match.
        void Attach(const mrt::Ref<mrt::Object>& item) { Attached->Add(item); }
        // The first attached object that is a T, or null.
        template <class T> mrt::Ref<T> Get() const
        {
            // Walks the list in the order of attachment and tests the runtime type, so an object
            // of a class derived from T matches too. With a plain object, view 1 and view 2
            // attached in that order, Get<StateScreenView> returns view 1 and view 2 is never
            // reached. A null entry fails the cast and is passed over.
            for (const mrt::Ref<mrt::Object>& o : *Attached)
                if (auto* t = dynamic_cast<T*>(o.Get()))
                    return mrt::Ref<T>(t);
            return nullptr;
        }
        // Asked anew on each call, so a change of the callback or of the root's answer takes
        // effect at the next hook.
        bool IsSuppressed() const;

        static void Bind(mrt::ClassBuilder<GameFlowState>& c);

        // The enter and leave hooks of the game's states, run by the machine's enter and exit.
        virtual void Entered(const mrt::Ref<mrt::Object>&) {}
        // Left gets no data object, unlike Entered. ReleaseState is the one state here that
        // overrides it.
        virtual void Left() {}

    protected:
        // Protected, so only derived classes can build a state; each passes its own kName.
        explicit GameFlowState(const char16_t* name);
        void OnEnter(const mrt::Ref<mrt::Object>& data) override;
        void OnExit() override;
        // Shared by the states that show or hide a view. It does not test suppression itself, so a
        // caller that must respect it asks IsSuppressed first.
        void ShowView(bool visible);
    };

    // A state with a name and no hook of its own: entering or leaving it runs the empty base
    // versions. Other classes below that declare no Entered behave the same way.
    class StartState final : public GameFlowState
    {
        MRT_CLASS(StartState, GameFlowState)
    public:
        // A compile-time constant, so the name can be read as StartState::kName without making an
        // instance.
        static constexpr const char16_t* kName = u"StartState";
        StartState() : GameFlowState(kName) {}
    };

    class GameOverState final : public GameFlowState
    {
        MRT_CLASS(GameOverState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"GameOverState";
        GameOverState() : GameFlowState(kName) {}
    };

    // Shows its view on entry unless presentation is suppressed. No Left is declared, so leaving
    // does not hide the view again.
    class NoticeState11 final : public GameFlowState
    {
        MRT_CLASS(NoticeState11, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState11";
        NoticeState11() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    class NoticeState10 final : public GameFlowState
    {
        MRT_CLASS(NoticeState10, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState10";
        NoticeState10() : GameFlowState(kName) {}
    };

    class NoticeState09 final : public GameFlowState
    {
        MRT_CLASS(NoticeState09, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState09";
        NoticeState09() : GameFlowState(kName) {}
    };

    class NoticeState14 final : public GameFlowState
    {
        MRT_CLASS(NoticeState14, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState14";
        NoticeState14() : GameFlowState(kName) {}
    };

    // Same entry rule as NoticeState11: the view appears only when presentation is not suppressed.
    class NoticeState02 final : public GameFlowState
    {
        MRT_CLASS(NoticeState02, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState02";
        NoticeState02() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    class ChoicesState final : public GameFlowState
    {
        MRT_CLASS(ChoicesState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ChoicesState";
        ChoicesState() : GameFlowState(kName) {}
    };

    class StaffSearchState final : public GameFlowState
    {
        MRT_CLASS(StaffSearchState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"StaffSearchState";
        StaffSearchState() : GameFlowState(kName) {}
    };

    class ObjectState final : public GameFlowState
    {
        MRT_CLASS(ObjectState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ObjectState";
        ObjectState() : GameFlowState(kName) {}
    };

    // Switches both panels off on entry and on again on leaving, each time only when presentation
    // is not suppressed. It uses no attached view.
    class ReleaseState final : public GameFlowState
    {
        MRT_CLASS(ReleaseState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ReleaseState";
        ReleaseState() : GameFlowState(kName) {}
        // The two panels of the application root that the release screen covers.
        mrt::Ref<IStatePanel> PanelA;
        // Either panel may be null; SetPanelsActive then skips it.
        mrt::Ref<IStatePanel> PanelB;
        // Public and without a suppression test of its own; that test sits in Entered and Left.
        void SetPanelsActive(bool active);
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
        void Left() override;
    };

    class MidYearEventState final : public GameFlowState
    {
        MRT_CLASS(MidYearEventState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"MidYearEventState";
        MidYearEventState() : GameFlowState(kName) {}
    };

    class NoticeState01 final : public GameFlowState
    {
        MRT_CLASS(NoticeState01, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState01";
        NoticeState01() : GameFlowState(kName) {}
    };

    class NoticeState12 final : public GameFlowState
    {
        MRT_CLASS(NoticeState12, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState12";
        NoticeState12() : GameFlowState(kName) {}
    };

    // Shows its view on entry regardless of suppression. It is a class apart from NoticeState15,
    // which shares the number but has no hook.
    class ScreenState15 final : public GameFlowState
    {
        MRT_CLASS(ScreenState15, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ScreenState15";
        ScreenState15() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    class NoticeState15 final : public GameFlowState
    {
        MRT_CLASS(NoticeState15, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState15";
        NoticeState15() : GameFlowState(kName) {}
    };

    // Entering it only writes an error to the log; no view or panel changes, and the machine is
    // not sent elsewhere from here.
    class ErrorState final : public GameFlowState
    {
        MRT_CLASS(ErrorState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ErrorState";
        ErrorState() : GameFlowState(kName) {}
        // Narrow text, unlike the char16_t names; it becomes a managed string only when it is
        // logged.
        static constexpr const char* kErrorText = "ErrorState: this state is not meant to be entered";
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    // Hides its attached view on entry unless presentation is suppressed. It does not show the
    // view again on leaving.
    class CoverState final : public GameFlowState
    {
        MRT_CLASS(CoverState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"CoverState";
        CoverState() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    // Holds no IStatePanel despite its name; the panels belong to ReleaseState.
    class PanelState final : public GameFlowState
    {
        MRT_CLASS(PanelState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"PanelState";
        PanelState() : GameFlowState(kName) {}
    };

    class NoticeState04 final : public GameFlowState
    {
        MRT_CLASS(NoticeState04, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState04";
        NoticeState04() : GameFlowState(kName) {}
    };

    // Shows its view on entry, subject to suppression.
    class ProgressState final : public GameFlowState
    {
        MRT_CLASS(ProgressState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ProgressState";
        ProgressState() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    // Shows its view on entry without asking about suppression, unlike NoticeState11 and
    // NoticeState02.
    class NoticeState07 final : public GameFlowState
    {
        MRT_CLASS(NoticeState07, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState07";
        NoticeState07() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    // Deactivates its view on entry instead of changing its visibility, and does so under
    // suppression too.
    class ReviewState final : public GameFlowState
    {
        MRT_CLASS(ReviewState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ReviewState";
        ReviewState() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    class SpareState24 final : public GameFlowState
    {
        MRT_CLASS(SpareState24, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"SpareState24";
        SpareState24() : GameFlowState(kName) {}
    };

    // Adds no callback of its own; the inherited PresentationSuppressed is the only one it
    // carries.
    class CallbackState final : public GameFlowState
    {
        MRT_CLASS(CallbackState, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"CallbackState";
        CallbackState() : GameFlowState(kName) {}
    };

    // Like NoticeState07, shows its view on entry even under suppression.
    class NoticeState08 final : public GameFlowState
    {
        MRT_CLASS(NoticeState08, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"NoticeState08";
        NoticeState08() : GameFlowState(kName) {}
    public:
        void Entered(const mrt::Ref<mrt::Object>& data) override;
    };

    class SpareState27 final : public GameFlowState
    {
        MRT_CLASS(SpareState27, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"SpareState27";
        SpareState27() : GameFlowState(kName) {}
    };

    // Unlike ScreenState15, declares no entry hook, so it does not show an attached view by
    // itself.
    class ScreenState28 final : public GameFlowState
    {
        MRT_CLASS(ScreenState28, GameFlowState)
    public:
        static constexpr const char16_t* kName = u"ScreenState28";
        ScreenState28() : GameFlowState(kName) {}
    };

    // A new instance of each of the 28 states, in declaration order.
    mrt::Ref<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>> CreateGameFlowStates();
    // The classes of those states, in the same order; made once.
    const std::vector<mrt::ClassInfo*>& GameFlowStateTypes();

    // Covers the view and panel types and the abstract base as well as the concrete states.
    void RegisterGameFlowStateClasses(mrt::Assembly& assembly);
}
