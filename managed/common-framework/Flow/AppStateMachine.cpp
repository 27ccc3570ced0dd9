/*
 * Runs a list of named states one at a time and splits a change into a request and its
 * application. The request methods lead to ChangeStateRoutine, which checks the name, plays the
 * effect if one is wanted and then writes the pending name and data. LateUpdate picks up both,
 * exits the old state and enters the new one, after the current state has had its own late update.
 * The state list has to be set before Start runs, because Start initializes the states and enters
 * the starting one.
 */
#include "managed/common-framework/Flow/AppStateMachine.h"

#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/CommonUIElement.h"
#include "managed/common-framework/Flow/EffectPlayer.h"

namespace TallowinCommonCore
{
    Logger& AppStateMachine::ClassLogger()
    {
        static const mrt::Ref<Logger> s_Logger = mrt::New<Logger>(mrt::TypeOf<AppStateMachine>::Get()->GetTypeObject());
        return *s_Logger;
    }

    mrt::Ref<AppStateMachine> AppStateMachine::Create(const mrt::Ref<mrt::String>& objectName, const mrt::Ref<StateList>& states,
                                                      const mrt::Ref<mrt::String>& startStateName, bool keepAcrossScenes)
    {
        if (!states || states->Count() == 0)
        {
            ClassLogger().Error(mrt::Format(u"Cannot create the state machine '{0}' without states.", objectName));
            return nullptr;
        }
        mrt::Ref<VezozEngine::GameObject> gameObject =
            VezozEngine::GameObject::New(mrt::String::Concat(mrt::Str(u"StateMachine "), objectName));
        gameObject->AddComponent<AppStateMachine>();
        mrt::Ref<AppStateMachine> machine = gameObject->GetComponent<AppStateMachine>();
        machine->m_States = states;
        // A start name that matches no state leaves m_CurrentState null here, and Start then falls
        // back to the first entry of the list. The state is only chosen now; it is entered in
        // Start.
        for (const mrt::Ref<AppState>& state : *states)
            if (state && mrt::String::Equals(state->get_Name(), startStateName))
            {
                machine->m_CurrentState = state;
                break;
            }
        if (keepAcrossScenes)
            VezozEngine::Object::DontDestroyOnLoad(gameObject);
        return machine;
    }

    mrt::Ref<mrt::String> AppStateMachine::get_CurrentStateName() const
    {
        return m_CurrentState ? m_CurrentState->get_Name() : mrt::String::Empty();
    }

    float AppStateMachine::get_TimeInCurrentState() const { return m_CurrentState ? m_CurrentState->get_TimeInState() : 0.0f; }

    mrt::Ref<AppState> AppStateMachine::FindState(const mrt::Ref<mrt::String>& name) const
    {
        if (m_States)
            for (const mrt::Ref<AppState>& state : *m_States)
                if (state && mrt::String::Equals(state->get_Name(), name))
                    return state;
        return nullptr;
    }

    void AppStateMachine::Start()
    {
        TransitionPlayer = VezozEngine::Object::FindObjectOfType<EffectPlayer>();
        m_PreviousStateName = mrt::String::Empty();
        if (!m_CurrentState)
            m_CurrentState = (*m_States)[0];
        const mrt::Ref<AppStateMachine> self = mrt::RefTo(this);
        // The loop walks a copy, so an Initialize that changes the list does not disturb it. All
        // states are initialized before the starting one is entered with null data.
        for (const auto items = m_States->ToArray(); const mrt::Ref<AppState>& state : *items)
            state->Initialize(self);
        m_CurrentState->Enter(nullptr);
    }

    void AppStateMachine::Update()
    {
        if (m_CurrentState)
            m_CurrentState->DoUpdate();
    }

    void AppStateMachine::OnGUI()
    {
        if (m_CurrentState)
            m_CurrentState->DoGUI();
    }

    void AppStateMachine::LateUpdate()
    {
        if (m_CurrentState)
            m_CurrentState->DoLateUpdate();
        if (mrt::String::IsNullOrEmpty(m_PendingStateName))
            return;
        const mrt::Ref<AppState> next = FindState(m_PendingStateName);
        if (!next)
        {
            // The list changed after the request: leaving into a missing
            // state would leave no current state at all.
            ClassLogger().Error(
                mrt::Format(u"The pending state '{0}' is no longer in the list; the change is dropped.", m_PendingStateName));
            m_PendingStateName = mrt::String::Empty();
            return;
        }
        // Read before m_CurrentState moves on, since the name comes from that field. With Menu
        // current and Shop pending, the previous name becomes Menu, Menu exits with Shop's
        // elements in hand, and Shop is then entered.
        m_PreviousStateName = get_CurrentStateName();
        if (m_CurrentState)
            m_CurrentState->Exit(next->get_Elements());
        // The new state must be current before its Enter, because an element's EnterState finds
        // its state by the machine's current name.
        m_CurrentState = next;
        // Cleared before the listeners and Enter run, so a name they set here survives until the
        // next late update.
        m_PendingStateName = mrt::String::Empty();
        StateChanged.Invoke(next->get_Name());
        next->Enter(m_PendingData);
        set_useGUILayout(next->get_UseGUILayout());
    }

    void AppStateMachine::ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data)
    {
        if (IsTransitionPlaying())
        {
            ClassLogger().Warning(mrt::Str(u"A transition is playing; the state change is dropped."));
            return;
        }
        // When several requests get through, the one that writes the pending fields last before
        // LateUpdate is the one applied.
        StartCoroutine(ChangeStateRoutine(name, data, mrt::String::Empty(), false));
    }

    void AppStateMachine::ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition,
                                                    const mrt::Ref<mrt::Object>& data)
    {
        if (IsTransitionPlaying())
        {
            ClassLogger().Warning(mrt::Str(u"A transition is playing; the state change is dropped."));
            return;
        }
        StartCoroutine(ChangeStateRoutine(name, data, transition, true));
    }

    // The parameters are taken by value because the coroutine can outlive the call that starts it;
    // references could dangle once it is suspended.
    mrt::Enumerator AppStateMachine::ChangeStateRoutine(mrt::Ref<mrt::String> name, mrt::Ref<mrt::Object> data,
                                                        mrt::Ref<mrt::String> transition, bool useTransition)
    {
        const bool hasPlayer = VezozEngine::Object::op_Inequality(TransitionPlayer, nullptr);
        if (!hasPlayer)
        {
            ClassLogger().Error(mrt::Str(u"No effect player in the scene; the state changes without transition."));
            useTransition = false;
        }
        else if (useTransition && mrt::String::IsNullOrEmpty(transition))
        {
            transition = m_DefaultTransition;
            // A machine without a default transition changes at once: there
            // is no effect to play (the player would refuse the empty name
            // and the change would be lost).
            if (mrt::String::IsNullOrEmpty(transition))
                useTransition = false;
        }
        // Checked before the effect plays, so an unknown name costs no transition. LateUpdate
        // checks again, as the list can change during the wait.
        if (!FindState(name))
        {
            ClassLogger().Error(mrt::Format(u"There is no state named '{0}'; the change is dropped.", name));
            co_return;
        }
        if (useTransition)
        {
            // Reached only with a player present and a non-empty effect name. If Play returns 0.5,
            // the pending fields are written after WaitForRealSeconds(0.5), and a later LateUpdate
            // makes the switch.
            const float wait = TransitionPlayer->Play(transition);
            co_yield mrt::Ref<mrt::Object>(GUIHelper::WaitForRealSeconds(wait));
        }
        // No suspension lies between these two writes, so LateUpdate cannot meet the new name with
        // the old data.
        m_PendingStateName = name;
        m_PendingData = data;
    }

    // Plays an effect without touching the pending fields, so the state stays. A missing player
    // throws here, where ChangeStateRoutine goes on without the effect.
    mrt::Enumerator AppStateMachine::PlayTransition(mrt::Ref<mrt::String> effectName)
    {
        if (!TransitionPlayer)
            mrt::ThrowNullReference();
        const float wait = TransitionPlayer->Play(effectName);
        co_yield mrt::Ref<mrt::Object>(GUIHelper::WaitForRealSeconds(wait));
    }

    void AppStateMachine::NextState(const mrt::Ref<mrt::Object>& data)
    {
        // IndexOf gives -1 for a state outside the list, so index + 1 is 0 and the first state
        // follows. With three states, index 1 leads to index 2, while index 2 gives 3, which is
        // not below the count, and ends in the warning.
        const int32_t index = m_States ? m_States->IndexOf(m_CurrentState) : -1;
        if (m_States && index + 1 < m_States->Count())
        {
            ChangeState((*m_States)[index + 1]->get_Name(), data);
            return;
        }
        ClassLogger().Warning(mrt::Format(u"'{0}' is the last state; there is no next one.", get_CurrentStateName()));
    }

    bool AppStateMachine::IsTransitionPlaying()
    {
        return VezozEngine::Object::op_Inequality(TransitionPlayer, nullptr) && TransitionPlayer->get_IsPlaying();
    }

    // Reaches the elements of all states, not just the current one, whatever their AutoActivate
    // says; an element shared by two states is set twice to the same value.
    void AppStateMachine::SetAllElementsActive(bool active)
    {
        for (const mrt::Ref<AppState>& state : *m_States)
            for (const auto elements = state->get_Elements(); const mrt::Ref<CommonUIElement>& element : *elements)
                element->get_gameObject()->SetActive(active);
    }

    void AppStateMachine::Bind(mrt::ClassBuilder<AppStateMachine>& c)
    {
        // Reflected (never serialized) so that a destroyed machine lets its
        // states go, whose elements name their root, which names the machine.
        c.Field("m_States", &AppStateMachine::m_States).Private().NonSerialized();
        c.Field("m_CurrentState", &AppStateMachine::m_CurrentState).Private().NonSerialized();
        c.Field("m_PendingData", &AppStateMachine::m_PendingData).Private().NonSerialized();
        c.Method("Start", &AppStateMachine::Start);
        c.Method("Update", &AppStateMachine::Update);
        c.Method("LateUpdate", &AppStateMachine::LateUpdate);
        c.Method("OnGUI", &AppStateMachine::OnGUI);
        c.Method("ChangeStateRoutine", &AppStateMachine::ChangeStateRoutine);
        c.Method("PlayTransition", &AppStateMachine::PlayTransition);
    }
}
