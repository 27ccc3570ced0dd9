#pragma once

// The serializable event of the engine API. Scenes and prefabs store its
// persistent listeners (a target object, a method name, an argument mode and
// perhaps a fixed argument); scripts add listeners at run time. Persistent
// listeners become calls on the first invocation after construction or
// loading, found through the reflection registry, so stored data can name
// only registered methods. They run first, in stored order, then the runtime
// listeners in the order they were added.
//
// `VezozEvent<>` is the parameterless event, `VezozEvent<T0>` to
// `VezozEvent<T0, T1, T2, T3>` the typed ones; `InvokableCall<>` likewise.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/CoreModulePeers.h"

namespace VezozEngine::Events
{
    enum class PersistentListenerMode : int32_t
    {
        EventDefined = 0,
        Void = 1,
        Object = 2,
        Int = 3,
        Float = 4,
        String = 5,
        Bool = 6,
    };

    enum class VezozEventCallState : int32_t
    {
        Off = 0,
        EditorAndRuntime = 1,
        RuntimeOnly = 2,
    };

    template <class... T> using EventCallback = mrt::Action<T...>;

    using ArgumentArray = mrt::Array<mrt::Ref<mrt::Object>>;

    namespace detail
    {
        // How an argument of type T travels as an object: boxed values, references as they are.
        template <class T> struct EventArgument
        {
            static bool Is(const mrt::Object* o) { return o != nullptr && o->GetClass() == mrt::TypeOf<T>::Get(); }
            static T From(const mrt::Ref<mrt::Object>& o) { return mrt::Unbox<T>(o); }
            static mrt::Ref<mrt::Object> To(const T& v) { return mrt::BoxValue(v); }
        };
        template <class U> struct EventArgument<mrt::Ref<U>>
        {
            static bool Is(const mrt::Object* o) { return mrt::TypeOf<U>::Get()->IsInstance(o); }
            static mrt::Ref<U> From(const mrt::Ref<mrt::Object>& o) { return mrt::Cast<U>(o); }
            static mrt::Ref<mrt::Object> To(const mrt::Ref<U>& v) { return mrt::Ref<mrt::Object>(v); }
        };

        [[noreturn]] void ThrowWrongArgumentType(const mrt::Object* argument, mrt::ClassInfo* expected);
        [[noreturn]] void ThrowWrongArgumentCount(int32_t given, int32_t expected);
    }

    // A callable wrapper of one listener.
    class BaseInvokableCall : public mrt::Object
    {
        MRT_CLASS(BaseInvokableCall, mrt::Object)
    public:
        virtual void Invoke(const mrt::Ref<ArgumentArray>& args) = 0;
        // Whether this call runs that method on that target.
        virtual bool Find(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method) const = 0;

        // False when the callback's target is an engine object whose native
        // object is gone; a null callback raises NullReferenceException.
        static bool AllowInvoke(const mrt::Ref<mrt::MulticastDelegate>& callback) { return AllowInvoke(callback.Get()); }
        static bool AllowInvoke(const mrt::MulticastDelegate* callback);
        static bool AllowInvokeOn(const mrt::Object* target);
        template <class T> static void ThrowOnInvalidArg(const mrt::Ref<mrt::Object>& arg)
        {
            if (arg && !detail::EventArgument<T>::Is(arg.Get()))
                detail::ThrowWrongArgumentType(arg.Get(), mrt::TypeOf<T>::Get());
        }

    protected:
        BaseInvokableCall() = default;
        // ArgumentNullException for a null target, then for a null method.
        BaseInvokableCall(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method);
    };

    template <class... T> class InvokableCall : public BaseInvokableCall
    {
        MRT_CLASS(InvokableCall, BaseInvokableCall)
    public:
        using Callback = EventCallback<T...>;

        // Binds the method to the target; the runtime's delegate-binding
        // error when the method does not take the call's arguments.
        InvokableCall(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method) : BaseInvokableCall(target, method)
        {
            AddCallback(DelegateExtensions::CreateDelegate<Callback>(method, target));
        }
        explicit InvokableCall(const mrt::Ref<Callback>& callback) { AddCallback(callback); }

        void Invoke(const mrt::Ref<ArgumentArray>& args) override
        {
            if constexpr (sizeof...(T) == 0)
            {
                (void)args;
                Invoke();
            }
            else
            {
                constexpr int32_t count = static_cast<int32_t>(sizeof...(T));
                if (args->Length() != count)
                    detail::ThrowWrongArgumentCount(args->Length(), count);
                [&]<size_t... I>(std::index_sequence<I...>) {
                    (ThrowOnInvalidArg<T>((*args)[static_cast<int32_t>(I)]), ...);
                    const mrt::Ref<Callback> callback = GetCallback();
                    if (AllowInvoke(callback.Get()))
                        callback->Invoke(detail::EventArgument<T>::From((*args)[static_cast<int32_t>(I)])...);
                }(std::index_sequence_for<T...>{});
            }
        }
        ~InvokableCall() override
        {
            if (Callback* held = m_Delegate.LoadAcquire())
                mrt::detail::Release(held);
        }

        // Every callback of the chain, first added first.
        virtual void Invoke(T... args)
        {
            const mrt::Ref<Callback> callback = GetCallback();
            if (AllowInvoke(callback.Get()))
                callback->Invoke(args...);
        }
        bool Find(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method) const override
        {
            const mrt::Ref<Callback> callback = GetCallback();
            return callback->Target().Get() == targetObj.Get() && DelegateExtensions::GetMethodInfo(callback) == method;
        }
        // Runtime listeners given as a callable have no registered method:
        // they are told apart by their callback.
        bool HasCallback(const mrt::Ref<Callback>& callback) const
        {
            const mrt::Ref<Callback> held = GetCallback();
            return held && callback && held->Equals(callback.Get());
        }

        // Safe against each other from any thread: the new chain is made
        // from the value read and stored only if the field still holds it.
        void AddCallback(const mrt::Ref<Callback>& callback)
        {
            Exchange([&](const mrt::Ref<Callback>& current) { return Callback::Combine(current, callback); });
        }
        void RemoveCallback(const mrt::Ref<Callback>& callback)
        {
            Exchange([&](const mrt::Ref<Callback>& current) { return Callback::Remove(current, callback); });
        }

    protected:
        mrt::Ref<Callback> GetCallback() const
        {
            // The reader's window keeps a replaced chain alive until it holds its own count.
            LockReaders();
            Callback* current = m_Delegate.LoadAcquire();
            mrt::Ref<Callback> held(current);
            m_Reading.StoreRelease(false);
            return held;
        }

    private:
        template <class F> void Exchange(F combine)
        {
            for (;;)
            {
                const mrt::Ref<Callback> current = GetCallback();
                mrt::Ref<Callback> next = combine(current);
                Callback* expected = current.Get();
                if (m_Delegate.CompareExchangeStrong(expected, next.Get()))
                {
                    // The field's count moves to the new chain; the old one's
                    // goes once no reader is between its load and its count.
                    next.Detach();
                    LockReaders();
                    m_Reading.StoreRelease(false);
                    if (current)
                        mrt::detail::Release(current.Get());
                    return;
                }
            }
        }

        void LockReaders() const
        {
            bool expected = false;
            while (!m_Reading.CompareExchangeWeak(expected, true))
                expected = false;
        }

        mutable mrt::detail::Atomic<Callback*> m_Delegate{nullptr};
        mutable mrt::detail::Atomic<bool> m_Reading{false};
    };

    // A persistent call with a stored argument: whatever the event passes,
    // the method gets the stored one.
    template <class T> class CachedInvokableCall final : public InvokableCall<T>
    {
        MRT_CLASS(CachedInvokableCall, InvokableCall<T>)
    public:
        CachedInvokableCall(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method, T argument)
            : InvokableCall<T>(target, method), m_Arg1(std::move(argument))
        {
        }
        void Invoke(const mrt::Ref<ArgumentArray>&) override { InvokableCall<T>::Invoke(m_Arg1); }
        void Invoke(T) override { InvokableCall<T>::Invoke(m_Arg1); }

        T m_Arg1;
    };

    // The persistent call with an engine-object argument: one class for every
    // argument class, holding the argument and calling the method through
    // reflection (the parameter may be any engine-object class).
    class CachedObjectInvokableCall final : public BaseInvokableCall
    {
        MRT_CLASS(CachedObjectInvokableCall, BaseInvokableCall)
    public:
        // ArgumentException unless the method is an instance method of one parameter.
        CachedObjectInvokableCall(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method,
                                  const mrt::Ref<VezozEngine::Object>& argument);
        void Invoke(const mrt::Ref<ArgumentArray>& args) override;
        bool Find(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method) const override;

    private:
        mrt::Ref<mrt::Object> m_Target;
        const mrt::MethodInfo* m_Method;
        mrt::Ref<VezozEngine::Object> m_Arg1;
    };

    // The persistent calls built from data, the runtime calls added by
    // scripts and the prepared list of both that an invocation walks.
    class InvokableCallList final : public mrt::Object
    {
        MRT_CLASS(InvokableCallList, mrt::Object)
    public:
        using Calls = std::vector<mrt::Ref<BaseInvokableCall>>;

        void AddPersistentInvokableCall(const mrt::Ref<BaseInvokableCall>& call);
        void AddListener(const mrt::Ref<BaseInvokableCall>& call);
        // Every runtime call of that target and method; never a persistent one.
        void RemoveListener(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method);
        // Every runtime call holding that callback (for callbacks with no registered method).
        template <class... T> void RemoveCallback(const mrt::Ref<EventCallback<T...>>& callback)
        {
            RemoveWhere([&](BaseInvokableCall* call) {
                auto* typed = dynamic_cast<InvokableCall<T...>*>(call);
                return typed != nullptr && typed->HasCallback(callback);
            });
        }
        void ClearPersistent();
        void Clear();
        // The same list object each time, refilled only after a change. Each
        // call is paired with EndInvoke.
        Calls& PrepareInvoke();
        void EndInvoke();

        int32_t PersistentCount() const { return static_cast<int32_t>(m_PersistentCalls.size()); }
        int32_t RuntimeCount() const { return static_cast<int32_t>(m_RuntimeCalls.size()); }

    private:
        template <class F> void RemoveWhere(F matches)
        {
            Calls kept;
            for (const mrt::Ref<BaseInvokableCall>& call : m_RuntimeCalls)
                if (!matches(call.Get()))
                    kept.push_back(call);
            m_RuntimeCalls.swap(kept);
            Changed();
        }
        // Outside an invocation the prepared list is dropped at once: it would
        // keep removed listeners, and their targets, alive until the next one.
        void Changed()
        {
            m_NeedsUpdate = true;
            if (m_Invocations == 0)
                m_ExecutingCalls.clear();
        }

        Calls m_PersistentCalls;
        Calls m_RuntimeCalls;
        Calls m_ExecutingCalls;
        bool m_NeedsUpdate = true;
        int32_t m_Invocations = 0;
    };

    // The fixed argument of a persistent call.
    class ArgumentCache final : public mrt::Object, public ISerializationCallbackReceiver
    {
        MRT_CLASS(ArgumentCache, mrt::Object)
    public:
        mrt::Ref<VezozEngine::Object> get_objectArgument() const { return m_ObjectArgument; }
        mrt::Ref<mrt::String> get_objectArgumentAssemblyTypeName() const { return m_ObjectArgumentAssemblyTypeName; }
        int32_t get_intArgument() const { return m_IntArgument; }
        float get_floatArgument() const { return m_FloatArgument; }
        mrt::Ref<mrt::String> get_stringArgument() const { return m_StringArgument; }
        bool get_boolArgument() const { return m_BoolArgument; }

        // Drops the version, culture and key of the argument's assembly name,
        // and names the core module for classes stored under the old engine
        // assembly.
        void TidyAssemblyTypeName();
        void OnBeforeSerialize() override { TidyAssemblyTypeName(); }
        void OnAfterDeserialize() override { TidyAssemblyTypeName(); }

        mrt::Ref<VezozEngine::Object> m_ObjectArgument;
        mrt::Ref<mrt::String> m_ObjectArgumentAssemblyTypeName;
        int32_t m_IntArgument = 0;
        float m_FloatArgument = 0.0f;
        mrt::Ref<mrt::String> m_StringArgument;
        bool m_BoolArgument = false;

        static void Bind(mrt::ClassBuilder<ArgumentCache>& c);
    };

    class VezozEventBase;

    // One stored listener.
    class PersistentCall final : public mrt::Object
    {
        MRT_CLASS(PersistentCall, mrt::Object)
    public:
        PersistentCall() : m_Arguments(mrt::New<ArgumentCache>()) {}

        mrt::Ref<VezozEngine::Object> get_target() const { return m_Target; }
        mrt::Ref<mrt::String> get_methodName() const { return m_MethodName; }
        PersistentListenerMode get_mode() const { return m_Mode; }
        mrt::Ref<ArgumentCache> get_arguments() const { return m_Arguments; }

        // A live target and a method name.
        bool IsValid() const;
        // Null when off, when the method is not found or the mode is unknown.
        mrt::Ref<BaseInvokableCall> GetRuntimeCall(const mrt::Ref<VezozEventBase>& theEvent);
        static mrt::Ref<BaseInvokableCall> GetObjectCall(const mrt::Ref<VezozEngine::Object>& target,
                                                         const mrt::MethodInfo* method, const mrt::Ref<ArgumentCache>& arguments);

        mrt::Ref<VezozEngine::Object> m_Target;
        mrt::Ref<mrt::String> m_MethodName;
        PersistentListenerMode m_Mode = PersistentListenerMode::EventDefined;
        mrt::Ref<ArgumentCache> m_Arguments;
        VezozEventCallState m_CallState = VezozEventCallState::RuntimeOnly;

        static void Bind(mrt::ClassBuilder<PersistentCall>& c);
    };

    class PersistentCallGroup final : public mrt::Object
    {
        MRT_CLASS(PersistentCallGroup, mrt::Object)
    public:
        PersistentCallGroup() : m_Calls(mrt::New<mrt::List<mrt::Ref<PersistentCall>>>()) {}
        // Adds a call of every valid stored listener that yields one.
        void Initialize(InvokableCallList& invokableList, const mrt::Ref<VezozEventBase>& theEvent);

        mrt::Ref<mrt::List<mrt::Ref<PersistentCall>>> m_Calls;

        static void Bind(mrt::ClassBuilder<PersistentCallGroup>& c);
    };

    // The class a stored assembly-qualified name stands for; VezozEngine.Object
    // when it names none.
    mrt::ClassInfo* ResolveArgumentType(const mrt::Ref<mrt::String>& assemblyTypeName);

    class VezozEventBase : public mrt::Object, public ISerializationCallbackReceiver
    {
        MRT_CLASS(VezozEventBase, mrt::Object)
    public:
        VezozEventBase();

        virtual const mrt::MethodInfo* FindMethod_Impl(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& targetObj) = 0;
        virtual mrt::Ref<BaseInvokableCall> GetDelegate(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method) = 0;

        void AddCall(const mrt::Ref<BaseInvokableCall>& call) { m_Calls->AddListener(call); }
        void RemoveListener(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method) { m_Calls->RemoveListener(targetObj, method); }
        // The runtime listeners only.
        void RemoveAllListeners() { m_Calls->Clear(); }
        InvokableCallList::Calls& PrepareInvoke();
        void EndInvoke() { m_Calls->EndInvoke(); }
        void RebuildPersistentCallsIfNeeded();
        void DirtyPersistentCalls();

        void OnBeforeSerialize() override {}
        void OnAfterDeserialize() override { DirtyPersistentCalls(); }

        const mrt::MethodInfo* FindMethod(const PersistentCall& call);
        const mrt::MethodInfo* FindMethod(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& listener,
                                          PersistentListenerMode mode, mrt::ClassInfo* argumentType);
        // An instance method of the object's class or of a class above it
        // (private ones too) with exactly these parameter types; never static.
        static const mrt::MethodInfo* GetValidMethodInfo(const mrt::Ref<mrt::Object>& obj, const mrt::Ref<mrt::String>& functionName,
                                                         std::span<mrt::ClassInfo* const> argumentTypes);

        mrt::Ref<mrt::String> ToString() const override;

        const mrt::Ref<PersistentCallGroup>& GetPersistentCalls() const { return m_PersistentCalls; }
        const mrt::Ref<InvokableCallList>& GetCallList() const { return m_Calls; }

        static void Bind(mrt::ClassBuilder<VezozEventBase>& c);

    protected:
        mrt::Ref<InvokableCallList> m_Calls;
        mrt::Ref<PersistentCallGroup> m_PersistentCalls;
        bool m_CallsDirty = true;
    };

    template <class... T> class VezozEvent : public VezozEventBase
    {
        MRT_CLASS(VezozEvent, VezozEventBase)
    public:
        using Callback = EventCallback<T...>;

        VezozEvent() = default;

        void AddListener(const mrt::Ref<Callback>& call) { AddCall(mrt::New<InvokableCall<T...>>(call)); }
        using VezozEventBase::RemoveListener;
        // Every runtime listener with the callback's target and method; a
        // callback with no registered method removes the listeners holding it.
        void RemoveListener(const mrt::Ref<Callback>& call)
        {
            const mrt::MethodInfo* method = DelegateExtensions::GetMethodInfo(call);
            if (method == nullptr)
                m_Calls->RemoveCallback<T...>(call);
            else
                VezozEventBase::RemoveListener(call->Target(), method);
        }

        const mrt::MethodInfo* FindMethod_Impl(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& targetObj) override
        {
            const std::array<mrt::ClassInfo*, sizeof...(T)> types{mrt::TypeOf<T>::Get()...};
            return GetValidMethodInfo(targetObj, name, types);
        }
        mrt::Ref<BaseInvokableCall> GetDelegate(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method) override
        {
            return mrt::New<InvokableCall<T...>>(target, method);
        }

        // Runs every listener in order; an exception of one leaves at once.
        void Invoke(T... args)
        {
            InvokableCallList::Calls& calls = PrepareInvoke();
            struct Ending
            {
                VezozEventBase& event;
                ~Ending() { event.EndInvoke(); }
            } ending{*this};
            // The count is read again each time: a listener may invoke this
            // event again, which may refill the prepared list.
            for (size_t i = 0; i < calls.size(); ++i)
            {
                const mrt::Ref<BaseInvokableCall> call = calls[i];
                if (auto* typed = dynamic_cast<InvokableCall<T...>*>(call.Get()))
                {
                    typed->Invoke(args...);
                    continue;
                }
                if constexpr (sizeof...(T) > 0)
                {
                    if (auto* plain = dynamic_cast<InvokableCall<>*>(call.Get()))
                    {
                        plain->Invoke();
                        continue;
                    }
                }
                if (!m_InvokeArray)
                    m_InvokeArray = ArgumentArray::New(static_cast<int32_t>(sizeof...(T)));
                [&]<size_t... I>(std::index_sequence<I...>) {
                    (((*m_InvokeArray)[static_cast<int32_t>(I)] = detail::EventArgument<T>::To(args)), ...);
                }(std::index_sequence_for<T...>{});
                call->Invoke(m_InvokeArray);
            }
        }

        // Tests only: null until an invocation needed the argument array.
        const mrt::Ref<ArgumentArray>& InvokeArgumentsForTests() const { return m_InvokeArray; }

    private:
        mrt::Ref<ArgumentArray> m_InvokeArray;
    };

    // Registers the event and call classes of these argument types in the
    // assembly unless they are registered already; a program registers the
    // forms it uses beyond those of the core module.
    template <class... T> void RegisterVezozEventClasses(mrt::Assembly& assembly)
    {
        using Call = InvokableCall<T...>;
        using Event = VezozEvent<T...>;
        const std::string suffix = sizeof...(T) == 0 ? std::string() : "`" + std::to_string(sizeof...(T));
        if (mrt::TypeOf<Call>::Find() == nullptr)
            assembly.Register<Call>("VezozEngine.Events", "InvokableCall" + suffix).template GenericArguments<T...>();
        if (mrt::TypeOf<Event>::Find() == nullptr)
            assembly.Register<Event>("VezozEngine.Events", "VezozEvent" + suffix).Serializable().template GenericArguments<T...>();
    }

    void RegisterEventClasses(mrt::Assembly& coreModule);
}
