#pragma once

// A screen of the application: a plain object with a name, the UI elements
// shown while it is current, the element types the application root wires
// into it, its timers and the hooks a concrete state overrides. The machine
// that owns it (AppStateMachine) drives it; every forwarder below needs that
// owner, which Initialize sets.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class AppStateMachine;
    class CommonUIElement;

    class AppState : public mrt::Object
    {
        MRT_CLASS(AppState, mrt::Object)
    public:
        mrt::Ref<AppStateMachine> get_Owner() const;
        void set_Owner(const mrt::Ref<AppStateMachine>& value);
        mrt::Ref<mrt::String> get_Name() const { return m_Name; }
        void set_Name(const mrt::Ref<mrt::String>& value) { m_Name = value; }
        mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>> get_Elements() const { return m_Elements; }
        void set_Elements(const mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>>& value) { m_Elements = value; }
        mrt::Ref<mrt::List<mrt::Ref<mrt::Type>>> get_RequiredElementTypes() const { return m_RequiredElementTypes; }
        void set_RequiredElementTypes(const mrt::Ref<mrt::List<mrt::Ref<mrt::Type>>>& value) { m_RequiredElementTypes = value; }
        float get_TimeInState() const { return m_TimeInState; }
        void set_TimeInState(float value) { m_TimeInState = value; }
        float get_EnterRealtime() const { return m_EnterRealtime; }
        bool get_UseGUILayout() const { return m_UseGUILayout; }
        void set_UseGUILayout(bool value) { m_UseGUILayout = value; }

        float get_RealTimeInState() const;
        bool get_IsCurrent() const;

        void Initialize(const mrt::Ref<AppStateMachine>& machine);
        void Enter(const mrt::Ref<mrt::Object>& data);
        void DoUpdate();
        void DoLateUpdate();
        void DoGUI();
        void Exit(const mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>>& nextElements);
        void ResetTime();

        void ChangeState(const mrt::Ref<mrt::String>& name);
        void ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data);
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name);
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition);
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition,
                                       const mrt::Ref<mrt::Object>& data);
        void NextState(const mrt::Ref<mrt::Object>& data);
        void PreviousState();
        mrt::Ref<VezozEngine::Coroutine> StartCoroutine(const mrt::Ref<mrt::IEnumerator>& routine);
        mrt::Ref<VezozEngine::Coroutine> StartCoroutine(const mrt::Ref<mrt::String>& methodName);
        void StopCoroutine(const mrt::Ref<mrt::String>& methodName);
        void StopCoroutine(const mrt::Ref<mrt::IEnumerator>& routine);
        void StopAllCoroutines();

        // The first element whose run-time type is exactly T (a subclass does
        // not match); null with an error when there is none.
        template<class T>
        mrt::Ref<T> GetElement()
        {
            return mrt::As<T>(FindElementOfExactType(mrt::TypeOf<T>::Get()));
        }
        mrt::Ref<CommonUIElement> FindElementOfExactType(mrt::ClassInfo* type);

        static void Bind(mrt::ClassBuilder<AppState>& c);

    protected:
        explicit AppState(const mrt::Ref<mrt::String>& name);

        virtual void OnInitialize() {}
        virtual void OnEnter(const mrt::Ref<mrt::Object>& data) = 0;
        virtual void OnUpdate() {}
        virtual void OnLateUpdate() {}
        virtual void OnGUI() {}
        virtual void OnExit() = 0;

    private:
        AppStateMachine& RequireOwner() const;
        // Calls f for each element as the list stands when the call begins;
        // elements added or removed meanwhile change nothing. Runs every
        // frame: a few elements are copied onto the stack, more into a list
        // whose storage is kept for the next call (a call made while one
        // runs takes its own).
        template <class F> void ForEachElementNow(F f);
        mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>> m_ElementsNow;
        bool m_ElementsNowInUse = false;

        // The machine holds its states; the way back is weak so that the two
        // do not keep each other alive.
        mrt::WeakRef<AppStateMachine> m_Owner;
        mrt::Ref<mrt::String> m_Name;
        mrt::Ref<mrt::List<mrt::Ref<CommonUIElement>>> m_Elements;
        mrt::Ref<mrt::List<mrt::Ref<mrt::Type>>> m_RequiredElementTypes;
        float m_TimeInState = 0.0f;
        float m_EnterRealtime = 0.0f;
        bool m_UseGUILayout = false;
    };
}
