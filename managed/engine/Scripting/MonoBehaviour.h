#pragma once

// VezozEngine.MonoBehaviour, the base of every script component, with the
// coroutine handle and the yield instructions the engine recognises. The
// behaviour's state lives in the native component; this side checks the
// arguments and forwards.
//
// A script declares its message methods as members and binds them by name:
//     class Mover : public VezozEngine::MonoBehaviour {
//         MRT_CLASS(Mover, VezozEngine::MonoBehaviour)
//         void Update();
//         static void Bind(mrt::ClassBuilder<Mover>& c) { c.Method("Update", &Mover::Update); }
//     };

#include <cstdint>

#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class YieldInstruction : public mrt::Object
    {
        MRT_CLASS(YieldInstruction, mrt::Object)
    };

    // The handle of a running coroutine; it owns a reference to the engine's
    // record, given back when the handle dies.
    class Coroutine final : public YieldInstruction
    {
        MRT_CLASS(Coroutine, YieldInstruction)
    public:
        ~Coroutine() override;
        // Must stay the first field: the engine stores its record here.
        void* m_Ptr = nullptr;
        static void Bind(mrt::ClassBuilder<Coroutine>& c);
    };

    class WaitForSeconds final : public YieldInstruction
    {
        MRT_CLASS(WaitForSeconds, YieldInstruction)
    public:
        explicit WaitForSeconds(float seconds = 0.0f) : m_Seconds(seconds) {}
        // Must stay the first field: the engine reads the delay here.
        float m_Seconds;
        static void Bind(mrt::ClassBuilder<WaitForSeconds>& c);
    };

    class WaitForFixedUpdate final : public YieldInstruction
    {
        MRT_CLASS(WaitForFixedUpdate, YieldInstruction)
    };

    class WaitForEndOfFrame final : public YieldInstruction
    {
        MRT_CLASS(WaitForEndOfFrame, YieldInstruction)
    };

    // The engine's helpers for stepping enumerators and for calls whose
    // argument needs a conversion by reflection.
    class SetupCoroutine final : public mrt::Object
    {
        MRT_CLASS(SetupCoroutine, mrt::Object)
    public:
        static void InvokeMoveNext(mrt::Ref<mrt::Object> enumerator, void* returnValueAddress);
        static mrt::Ref<mrt::Object> InvokeMember(mrt::Ref<mrt::Object> behaviour, mrt::Ref<mrt::String> name,
                                                  mrt::Ref<mrt::Object> variable);
        static void Bind(mrt::ClassBuilder<SetupCoroutine>& c);
    };

    class MonoBehaviour : public Behaviour
    {
        MRT_CLASS(MonoBehaviour, Behaviour)
    public:
        bool IsInvoking();
        void CancelInvoke();
        void Invoke(mrt::Ref<mrt::String> methodName, float time);
        void InvokeRepeating(mrt::Ref<mrt::String> methodName, float time, float repeatRate);
        void CancelInvoke(mrt::Ref<mrt::String> methodName);
        bool IsInvoking(mrt::Ref<mrt::String> methodName);

        mrt::Ref<Coroutine> StartCoroutine(mrt::Ref<mrt::String> methodName);
        mrt::Ref<Coroutine> StartCoroutine(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value);
        mrt::Ref<Coroutine> StartCoroutine(mrt::Ref<mrt::IEnumerator> routine);
        [[deprecated("StartCoroutine_Auto has been deprecated. Use StartCoroutine instead (VezozUpgradable) -> "
                     "StartCoroutine([mscorlib] System.Collections.IEnumerator)")]]
        mrt::Ref<Coroutine> StartCoroutine_Auto(mrt::Ref<mrt::IEnumerator> routine) { return StartCoroutine(routine); }
        void StopCoroutine(mrt::Ref<mrt::IEnumerator> routine);
        void StopCoroutine(mrt::Ref<Coroutine> routine);
        void StopCoroutine(mrt::Ref<mrt::String> methodName);
        void StopAllCoroutines();

        bool get_useGUILayout();
        void set_useGUILayout(bool value);

        // A plain log message (Debug.Log).
        static void print(mrt::Ref<mrt::Object> message);

        static void Bind(mrt::ClassBuilder<MonoBehaviour>& c);

    private:
        bool IsObjectMonoBehaviour(Object* object);
        mrt::Ref<mrt::String> GetScriptClassName();
    };

    class ScriptableObject : public Object
    {
        MRT_CLASS(ScriptableObject, Object)
    public:
        // Runs the engine side of the managed constructor: a scriptable object
        // made with new gets its native object here (with a warning).
        static void Construct(mrt::Ref<ScriptableObject> self);
        static mrt::Ref<ScriptableObject> CreateInstance(mrt::Ref<mrt::Type> type);
        template<class T>
        static mrt::Ref<T> CreateInstance()
        {
            return mrt::Cast<T>(CreateInstance(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        static void Bind(mrt::ClassBuilder<ScriptableObject>& c);
    };

    // Registers the classes above (after the GameObject classes).
    void RegisterMonoBehaviourClasses(mrt::Assembly& coreModule);
    // Object, the game-object classes, the script classes and the class
    // attributes with their helper, in order.
    void RegisterCoreModuleClasses(mrt::Assembly& coreModule);
}
