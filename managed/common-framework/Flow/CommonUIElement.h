#pragma once

// The base of the application's screen elements. NamedObjectList keeps
// engine objects found by name; CommonUIElement adds the element side of the
// state protocol (bound to states of one machine, shown while one of them is
// current) and the tag filters that drop objects a build does not want.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"

namespace TallowinCommonCore
{
    class AppState;
    class AppStateMachine;

    // A place that holds one object reference, read and written by
    // NamedObjectList.Assign.
    class IObjectSlot
    {
    public:
        virtual ~IObjectSlot() = default;
        virtual mrt::Ref<VezozEngine::Object> get_Value() = 0;
        virtual void set_Value(mrt::Ref<VezozEngine::Object> value) = 0;
    };

    class NamedObjectList : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(NamedObjectList, VezozEngine::MonoBehaviour)
    public:
        NamedObjectList();

        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Object>>> objects;

        void AddUnique(const mrt::Ref<VezozEngine::Object>& object);
        mrt::Ref<VezozEngine::Object> FindByName(const mrt::Ref<mrt::String>& name, bool quiet);
        // Writes the object of that name into the slot; while it is not there
        // yet, a coroutine looks again every frame.
        void Assign(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& target);

        static void Bind(mrt::ClassBuilder<NamedObjectList>& c);

    private:
        mrt::Enumerator AssignWhenFound(mrt::Ref<mrt::String> name, mrt::Ref<mrt::Object> target);
    };

    // Tags (separated by ';' or ',') and the objects to destroy when the
    // application's current tag is, or is not, among them.
    class TaggedObjectFilter final : public mrt::Object
    {
        MRT_CLASS(TaggedObjectFilter, mrt::Object)
    public:
        mrt::Ref<mrt::String> tags;
        bool keepOnlyIfListed = false;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Object>>> objects;

        static void Bind(mrt::ClassBuilder<TaggedObjectFilter>& c);
    };

    class CommonUIElement : public NamedObjectList
    {
        MRT_CLASS(CommonUIElement, NamedObjectList)
    public:
        CommonUIElement();

        mrt::Ref<Logger> get_logger() const { return m_Logger; }
        mrt::Ref<AppStateMachine> get_StateMachine() const;
        void set_StateMachine(const mrt::Ref<AppStateMachine>& value);
        bool get_AutoActivate() const { return m_AutoActivate; }
        void set_AutoActivate(bool value) { m_AutoActivate = value; }
        mrt::Ref<AppState> get_CurrentState() const { return m_CurrentState; }
        void set_CurrentState(const mrt::Ref<AppState>& value) { m_CurrentState = value; }
        mrt::Ref<mrt::List<mrt::Ref<AppState>>> get_States() const { return m_States; }
        void set_States(const mrt::Ref<mrt::List<mrt::Ref<AppState>>>& value) { m_States = value; }
        bool get_SetupDone() const { return m_SetupDone; }
        void set_SetupDone(bool value) { m_SetupDone = value; }

        mrt::Ref<mrt::List<mrt::Ref<TaggedObjectFilter>>> objectFilters;

        // The element side of the state protocol.
        void BindToState(const mrt::Ref<AppStateMachine>& machine, bool autoActivate, const mrt::Ref<AppState>& state);
        void EnterState(const mrt::Ref<mrt::Object>& data);

        float get_TimeInState();
        float get_RealTimeInState();
        // Null while the element has no canvas (always so without the UI).
        mrt::Ref<VezozEngine::Canvas> get_Canvas();
        mrt::Ref<VezozEngine::RectTransform> get_RectTransform();
        // Real time since the element was last shown with its current state.
        float get_TimeSinceShown() { return get_RealTimeInState(); }

        void Awake();
        void Start();
        void OnDestroy();
        void SetGameObjectActive(bool active);
        bool IsTransitionPlaying();
        void ChangeState(const mrt::Ref<mrt::String>& name);
        void ChangeState(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& data);
        // The game's names for a change of the bound machine's state.
        void GoToState(const mrt::Ref<mrt::String>& name) { ChangeState(name); }
        void GoToStateWithArgument(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& argument) { ChangeState(name, argument); }
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name);
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition);
        void ChangeStateWithTransition(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& transition,
                                       const mrt::Ref<mrt::Object>& data);
        // The transition to the named screen through the bound machine; a
        // machine that cannot run coroutines warns and nothing happens.
        void RunScreenTransition(const mrt::Ref<mrt::String>& screenName);

        // Hooks, empty here.
        virtual void OnSetup() {}
        virtual void OnAddedToState(const mrt::Ref<AppState>&) {}
        virtual void OnElementAwake() {}
        virtual void OnElementStart() {}
        virtual void OnStateEnter(const mrt::Ref<mrt::Object>&) {}
        virtual void OnStateExit() {}
        virtual void OnStateUpdate() {}
        virtual void OnStateLateUpdate() {}
        virtual void OnStateGUI() {}
        // Shown and hidden with a state: called right after OnStateEnter and
        // OnStateExit.
        virtual void OnShown(const mrt::Ref<mrt::Object>&) {}
        virtual void OnHidden() {}

        // The tag text of the persistent application root, which the object
        // filters compare; it counts only while that root exists.
        static inline mrt::Ref<mrt::String> ApplicationTag;
        static mrt::Ref<mrt::String> CurrentApplicationTag();
        void ApplyObjectFilters();

        static void Bind(mrt::ClassBuilder<CommonUIElement>& c);

    private:
        AppStateMachine& RequireMachine() const;

        mrt::Ref<Logger> m_Logger;
        mrt::WeakRef<AppStateMachine> m_StateMachine;
        bool m_AutoActivate = false;
        mrt::Ref<AppState> m_CurrentState;
        mrt::Ref<mrt::List<mrt::Ref<AppState>>> m_States;
        mrt::Ref<VezozEngine::Canvas> m_CanvasCache;
        mrt::Ref<VezozEngine::RectTransform> m_RectTransformCache;
        bool m_SetupDone = false;
    };
}
