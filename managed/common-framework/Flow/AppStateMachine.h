#pragma once

// The behaviour that runs the application's states: it starts them all,
// forwards the frame messages to the current one and applies at most one
// requested change per late update. A request may first play a transition
// effect of the scene's EffectPlayer; the switch then falls in the middle of
// the effect.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class AppState;
    class Logger;

    class AppStateMachine final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(AppStateMachine, VezozEngine::MonoBehaviour)
    public:
        using StateList = mrt::List<mrt::Ref<AppState>>;

        // Null, with an error and no game object, for a null or empty list.
        static mrt::Ref<AppStateMachine> Create(const mrt::Ref<mrt::String>& objectName, const mrt::Ref<StateList>& states,
                                                const mrt::Ref<mrt::String>& startStateName, bool keepAcrossScenes);
        static mrt::Ref<AppStateMachine> Create(const mrt::Ref<mrt::String>& objectName, const mrt::Ref<StateList>& states,
                                                const mrt::Ref<mrt::String>& startStateName)
        {
            return Create(objectName, states, startStateName, false);
        }

        mrt::Ref<EffectPlayer> get_TransitionPlayer() const { return TransitionPlayer; }
        mrt::Ref<mrt::String> get_DefaultTransition() const { return m_DefaultTransition; }
        void set_DefaultTransition(const mrt::Ref<mrt::String>& value) { m_DefaultTransition = value; }
        mrt::Ref<mrt::String> get_PreviousStateName() const { return m_PreviousStateName; }
        void set_PreviousStateName(const mrt::Ref<mrt::String>& value) { m_PreviousStateName = value; }
        mrt::Ref<StateList> get_States() const { return m_States; }
        void set_States(const mrt::Ref<StateList>& value) { m_States = value; }
        mrt::Ref<AppState> get_CurrentState() const { return m_CurrentState; }
        void set_CurrentState(const mrt::Ref<AppState>& value) { m_CurrentState = value; }
        mrt::Ref<mrt::String> get_PendingStateName() const { return m_PendingStateName; }
        void set_PendingStateName(const mrt::Ref<mrt::String>& value) { m_PendingStateName = value; }
        mrt::Ref<mrt::Object> get_PendingData() const { return m_PendingData; }
        void set_PendingData(const mrt::Ref<mrt::Object>& value) { m_PendingData = value; }

        // Raised with the new state's name after every completed change.
        mrt::Event<void(mrt::Ref<mrt::String>)> StateChanged;

        mrt::Ref<mrt::String> get_CurrentStateName() const;
        float get_TimeInCurrentState() const;
        bool get_Running() { return get_enabled(); }
        void set_Running(bool value) { set_enabled(value); }

        void Start();
        void Update();
        void LateUpdate();
        void OnGUI();

        void ChangeState(const mrt::Ref<mrt::String>& name) { ChangeState(name, nullptr); }
        void ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data);
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name)
        {
            ChangeStateWithTransition(name, m_DefaultTransition, nullptr);
        }
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition)
        {
            ChangeStateWithTransition(name, transition, nullptr);
        }
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition,
                                       const mrt::Ref<mrt::Object>& data);
        void NextState(const mrt::Ref<mrt::Object>& data);
        bool IsTransitionPlaying();
        void SetAllElementsActive(bool active);

        mrt::Enumerator ChangeStateRoutine(mrt::Ref<mrt::String> name, mrt::Ref<mrt::Object> data, mrt::Ref<mrt::String> transition,
                                           bool useTransition);
        mrt::Enumerator PlayTransition(mrt::Ref<mrt::String> effectName);

        static void Bind(mrt::ClassBuilder<AppStateMachine>& c);
        // The class's channel, also used for the warnings of its elements.
        static Logger& ClassLogger();

        mrt::Ref<EffectPlayer> TransitionPlayer;

    private:
        mrt::Ref<AppState> FindState(const mrt::Ref<mrt::String>& name) const;

        mrt::Ref<mrt::String> m_DefaultTransition;
        mrt::Ref<mrt::String> m_PreviousStateName;
        mrt::Ref<StateList> m_States;
        mrt::Ref<AppState> m_CurrentState;
        mrt::Ref<mrt::String> m_PendingStateName;
        mrt::Ref<mrt::Object> m_PendingData;
    };
}
