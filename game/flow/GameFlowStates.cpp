/*
 * Gives the flow states their behaviour, builds one instance of each and registers their classes
 * for reflection. The machine's OnEnter and OnExit are turned into the game's own Entered and
 * Left, where some states show, hide or deactivate an attached view, switch two panels or log an
 * error. Several of them ask IsSuppressed first and do nothing while presentation is off. The type
 * list is derived from the factory's list, so those two agree by themselves, while the
 * registration names each class again and needs its own line for a new state.
 */
#include "game/flow/GameFlowStates.h"

#include "game/flow/AppRoot.h"

namespace Game
{
    // Attached starts as an empty list instead of null, because Attach and Get dereference it
    // without a test.
    GameFlowState::GameFlowState(const char16_t* name)
        : TallowinCommonCore::AppState(mrt::Str(name)), Attached(mrt::New<mrt::List<mrt::Ref<mrt::Object>>>())
    {
    }

    // A callback set on the state replaces the application root's answer entirely: if it returns
    // false, the state presents even while the root reports suppression. The root is asked only
    // when no callback is set.
    bool GameFlowState::IsSuppressed() const { return PresentationSuppressed ? PresentationSuppressed() : AppRoot::IsPresentationSuppressed(); }

    // The machine's data object goes on to Entered unchanged. The states below override Entered
    // and Left, not these two.
    void GameFlowState::OnEnter(const mrt::Ref<mrt::Object>& data) { Entered(data); }
    void GameFlowState::OnExit() { Left(); }

    // Acts on the first attached view alone; a state with no view attached passes through
    // silently.
    void GameFlowState::ShowView(bool visible)
    {
        if (mrt::Ref<StateScreenView> view = Get<StateScreenView>())
            view->SetVisible(visible);
    }

    void NoticeState11::Entered(const mrt::Ref<mrt::Object>&)
    {
        if (!IsSuppressed())
            ShowView(true);
    }

    void NoticeState02::Entered(const mrt::Ref<mrt::Object>&)
    {
        if (!IsSuppressed())
            ShowView(true);
    }

    void ReleaseState::Entered(const mrt::Ref<mrt::Object>&)
    {
        if (!IsSuppressed())
            SetPanelsActive(false);
    }

    // Reverses what Entered did to the panels. Suppression is asked afresh here, not remembered
    // from the entry.
    void ReleaseState::Left()
    {
        if (!IsSuppressed())
            SetPanelsActive(true);
    }

    // Each panel is tested on its own, so a missing one does not keep the other from switching.
    void ReleaseState::SetPanelsActive(bool active)
    {
        if (PanelA)
            PanelA->SetActive(active);
        if (PanelB)
            PanelB->SetActive(active);
    }

    // Does not ask IsSuppressed, so the view is shown even while presentation is suppressed.
    // NoticeState07 and NoticeState08 do the same.
    void ScreenState15::Entered(const mrt::Ref<mrt::Object>&) { ShowView(true); }

    void ErrorState::Entered(const mrt::Ref<mrt::Object>&)
    {
        // The state's own logger wins. AppRoot::Get is called only when there is none, so a state
        // given a Log can report without the root.
        const mrt::Ref<TallowinCommonCore::Logger> log = Log ? Log : AppRoot::Get()->logger;
        if (log)
            log->ErrorMessage(TallowinCommonCore::LogCategory::General, mrt::Str(kErrorText));
    }

    // Entering this state hides its view, the reverse of the notice states.
    void CoverState::Entered(const mrt::Ref<mrt::Object>&)
    {
        if (!IsSuppressed())
            ShowView(false);
    }

    void ProgressState::Entered(const mrt::Ref<mrt::Object>&)
    {
        if (!IsSuppressed())
            ShowView(true);
    }

    void NoticeState07::Entered(const mrt::Ref<mrt::Object>&) { ShowView(true); }

    void ReviewState::Entered(const mrt::Ref<mrt::Object>&)
    {
        // Calls Deactivate, not ShowView(false): the base view then sets Deactivated and leaves
        // Visible as it was. Suppression is not asked.
        if (mrt::Ref<StateScreenView> view = Get<StateScreenView>())
            view->Deactivate();
    }

    void NoticeState08::Entered(const mrt::Ref<mrt::Object>&) { ShowView(true); }

    // Every call builds fresh objects, so two callers never share attached views, callbacks or
    // panels.
    mrt::Ref<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>> CreateGameFlowStates()
    {
        auto list = mrt::New<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>>();

        list->Add(mrt::New<StartState>());
        list->Add(mrt::New<GameOverState>());
        list->Add(mrt::New<NoticeState11>());
        list->Add(mrt::New<NoticeState10>());
        list->Add(mrt::New<NoticeState09>());
        list->Add(mrt::New<NoticeState14>());
        list->Add(mrt::New<NoticeState02>());
        list->Add(mrt::New<ChoicesState>());
        list->Add(mrt::New<StaffSearchState>());
        list->Add(mrt::New<ObjectState>());
        list->Add(mrt::New<ReleaseState>());
        list->Add(mrt::New<MidYearEventState>());
        list->Add(mrt::New<NoticeState01>());
        list->Add(mrt::New<NoticeState12>());
        list->Add(mrt::New<ScreenState15>());
        list->Add(mrt::New<NoticeState15>());
        list->Add(mrt::New<ErrorState>());
        list->Add(mrt::New<CoverState>());
        list->Add(mrt::New<PanelState>());
        list->Add(mrt::New<NoticeState04>());
        list->Add(mrt::New<ProgressState>());
        list->Add(mrt::New<NoticeState07>());
        list->Add(mrt::New<ReviewState>());
        list->Add(mrt::New<SpareState24>());
        list->Add(mrt::New<CallbackState>());
        list->Add(mrt::New<NoticeState08>());
        list->Add(mrt::New<SpareState27>());
        list->Add(mrt::New<ScreenState28>());
        return list;
    }

    const std::vector<mrt::ClassInfo*>& GameFlowStateTypes()
    {
        // Filled on the first call, and C++ makes concurrent first callers wait until it is done.
        // The states built for it are only asked for their class; the list keeps the class
        // pointers, not the instances.
        static const std::vector<mrt::ClassInfo*> s_Types = [] {
            std::vector<mrt::ClassInfo*> types;
            // Held: the loop walks the list, which a temporary would free first.
            const mrt::Ref<mrt::List<mrt::Ref<TallowinCommonCore::AppState>>> states = CreateGameFlowStates();
            for (const mrt::Ref<TallowinCommonCore::AppState>& state : *states)
                types.push_back(state->GetClass());
            return types;
        }();
        return s_Types;
    }

    // Only Visible is bound by name; Deactivated stays reachable from C++ alone.
    void StateScreenView::Bind(mrt::ClassBuilder<StateScreenView>& c) { c.Field("Visible", &StateScreenView::Visible); }
    void GameFlowState::Bind(mrt::ClassBuilder<GameFlowState>&) {}

    // The states follow the factory's order. IStatePanel has a pure virtual method and
    // GameFlowState only a protected constructor, which matches their abstract mark.
    void RegisterGameFlowStateClasses(mrt::Assembly& a)
    {
        a.Register<StateScreenView>("Game", "StateScreenView");
        a.Register<IStatePanel>("Game", "IStatePanel").Abstract();
        a.Register<GameFlowState>("Game", "GameFlowState").Abstract();
        a.Register<StartState>("Game", "StartState");
        a.Register<GameOverState>("Game", "GameOverState");
        a.Register<NoticeState11>("Game", "NoticeState11");
        a.Register<NoticeState10>("Game", "NoticeState10");
        a.Register<NoticeState09>("Game", "NoticeState09");
        a.Register<NoticeState14>("Game", "NoticeState14");
        a.Register<NoticeState02>("Game", "NoticeState02");
        a.Register<ChoicesState>("Game", "ChoicesState");
        a.Register<StaffSearchState>("Game", "StaffSearchState");
        a.Register<ObjectState>("Game", "ObjectState");
        a.Register<ReleaseState>("Game", "ReleaseState");
        a.Register<MidYearEventState>("Game", "MidYearEventState");
        a.Register<NoticeState01>("Game", "NoticeState01");
        a.Register<NoticeState12>("Game", "NoticeState12");
        a.Register<ScreenState15>("Game", "ScreenState15");
        a.Register<NoticeState15>("Game", "NoticeState15");
        a.Register<ErrorState>("Game", "ErrorState");
        a.Register<CoverState>("Game", "CoverState");
        a.Register<PanelState>("Game", "PanelState");
        a.Register<NoticeState04>("Game", "NoticeState04");
        a.Register<ProgressState>("Game", "ProgressState");
        a.Register<NoticeState07>("Game", "NoticeState07");
        a.Register<ReviewState>("Game", "ReviewState");
        a.Register<SpareState24>("Game", "SpareState24");
        a.Register<CallbackState>("Game", "CallbackState");
        a.Register<NoticeState08>("Game", "NoticeState08");
        a.Register<SpareState27>("Game", "SpareState27");
        a.Register<ScreenState28>("Game", "ScreenState28");
    }
}
