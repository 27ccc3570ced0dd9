/*
 * Turns the listeners stored with an event into callable objects and runs them alongside those
 * that scripts add. An invocation enters through VezozEventBase::PrepareInvoke, which rebuilds the
 * stored calls if they are marked dirty and then returns the merged list from InvokableCallList;
 * EndInvoke must follow each such call. To build a stored call, PersistentCall has the event look
 * up the method by name and exact parameter types, then wraps method, target and any fixed
 * argument. Loading marks the stored calls dirty again, while runtime calls are kept apart and
 * survive a rebuild. The last part registers the classes and their fields with the reflection
 * registry.
 */
#include "managed/engine/Events/VezozEvent.h"

#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"

#include <string_view>

namespace VezozEngine::Events
{
    namespace
    {
        constexpr std::string_view kCoreModuleAssembly = "VezozEngine.CoreModule";
        // Classes stored before the engine assembly was split name the old one.
        constexpr std::u16string_view kOldEngineAssembly = u", VezozEngine";
        // The leading comma and space belong to the suffix, because TidyAssemblyTypeName puts it
        // in place of the whole ", VezozEngine" ending. The assembly name in it has to stay equal
        // to kCoreModuleAssembly, or tidied names and names without an assembly would resolve in
        // different places.
        constexpr std::u16string_view kCoreModuleSuffix = u", VezozEngine.CoreModule";

        // Goes by the type code alone; a code outside this list, such as that of a class, counts
        // as not primitive.
        bool IsPrimitive(const mrt::ClassInfo* c)
        {
            switch (c->TypeCode())
            {
            case mrt::TypeCode::Boolean: case mrt::TypeCode::Char: case mrt::TypeCode::I1: case mrt::TypeCode::U1:
            case mrt::TypeCode::I2: case mrt::TypeCode::U2: case mrt::TypeCode::I4: case mrt::TypeCode::U4:
            case mrt::TypeCode::I8: case mrt::TypeCode::U8: case mrt::TypeCode::R4: case mrt::TypeCode::R8:
            case mrt::TypeCode::I: case mrt::TypeCode::U:
                return true;
            default:
                return false;
            }
        }

        // Strips spaces only, not tabs or line ends. The result is a view into the caller's text,
        // which has to outlive it; text of nothing but spaces gives an empty view.
        std::string_view Trim(std::string_view s)
        {
            while (!s.empty() && s.front() == ' ')
                s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ')
                s.remove_suffix(1);
            return s;
        }

        // "Namespace.Outer+Inner" in an assembly.
        mrt::ClassInfo* FindInAssembly(const mrt::Assembly* assembly, std::string_view typeName)
        {
            // Covers both an assembly that was not found and an empty type name, so
            // ResolveArgumentType can pass on a failed lookup untested.
            if (assembly == nullptr || typeName.empty())
                return nullptr;
            std::string name(typeName);
            // Stored names separate nested classes with '+', while the lookup takes '/'.
            for (char& ch : name)
                if (ch == '+')
                    ch = '/';
            const size_t slash = name.find('/');
            // The search for the namespace's last dot starts at the first slash and goes back, so
            // a dot inside a nested name is not taken for it. "A.B.Outer+Inner" becomes
            // "A.B.Outer/Inner", the slash is at 9, the dot found is at 3, and the lookup gets
            // "A.B" and "Outer/Inner".
            const size_t dot = name.rfind('.', slash == std::string::npos ? std::string::npos : slash);
            // A name without a dot belongs to the empty namespace.
            if (dot == std::string::npos)
                return assembly->FindClass("", name);
            return assembly->FindClass(std::string_view(name).substr(0, dot), std::string_view(name).substr(dot + 1));
        }
    }

    namespace detail
    {
        // The argument must not be null, as its class goes into the message; ThrowOnInvalidArg
        // lets null arguments pass before it gets here.
        void ThrowWrongArgumentType(const mrt::Object* argument, mrt::ClassInfo* expected)
        {
            mrt::Throw<mrt::ArgumentException>("The argument is of the type " + argument->GetClass()->FullName() + " where " +
                                               expected->FullName() + " is expected.");
        }

        // The given count comes first and both are plain integers, so swapped arguments would
        // compile. With 2 given and 3 expected the text reads "The call takes 3 arguments, not 2."
        void ThrowWrongArgumentCount(int32_t given, int32_t expected)
        {
            mrt::Throw<mrt::ArgumentException>("The call takes " + std::to_string(expected) + " arguments, not " +
                                               std::to_string(given) + ".");
        }
    }

    // Does not return null for an unknown name: callers can use the result untested, but they
    // cannot tell a failed lookup from a stored VezozEngine.Object.
    mrt::ClassInfo* ResolveArgumentType(const mrt::Ref<mrt::String>& assemblyTypeName)
    {
        mrt::ClassInfo* fallback = mrt::TypeOf<VezozEngine::Object>::Get();
        if (!assemblyTypeName || assemblyTypeName->Length() == 0)
            return fallback;
        // Has to stay alive to the end of the method, since typeName and assemblyName are views
        // into it.
        const std::string text = mrt::ToUtf8(assemblyTypeName);
        const size_t comma = text.find(',');
        // Without a comma the count is npos and the whole text is the type name. "Foo.Bar, Game,
        // Version=1.0" gives "Foo.Bar" here and "Game" as the assembly below.
        const std::string_view typeName = Trim(std::string_view(text).substr(0, comma));
        mrt::Registry& registry = mrt::Registry::Get();
        mrt::ClassInfo* found = nullptr;
        // A name with no assembly is looked up in the core module first and then in the core
        // library, so the core module wins where both have the class.
        if (comma == std::string::npos)
        {
            found = FindInAssembly(registry.FindAssembly(kCoreModuleAssembly), typeName);
            if (found == nullptr)
                found = FindInAssembly(&registry.CoreLibrary(), typeName);
        }
        else
        {
            // A named assembly is the only one searched. Cutting at the next comma drops a
            // version, culture or key that is still in the name.
            std::string_view assemblyName = std::string_view(text).substr(comma + 1);
            assemblyName = Trim(assemblyName.substr(0, assemblyName.find(',')));
            found = FindInAssembly(registry.FindAssembly(assemblyName), typeName);
        }
        return found != nullptr ? found : fallback;
    }

    // --- Calls ---

    BaseInvokableCall::BaseInvokableCall(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method)
    {
        if (!target)
            mrt::Throw<mrt::ArgumentNullException>("target", "The call needs a target.");
        if (method == nullptr)
            mrt::Throw<mrt::ArgumentNullException>("function", "The call needs a method.");
    }

    bool BaseInvokableCall::AllowInvoke(const mrt::MulticastDelegate* callback)
    {
        if (callback == nullptr)
            mrt::ThrowNullReference();
        // The last entry of a chain decides for the whole chain; targets of earlier entries are
        // not looked at.
        return AllowInvokeOn(callback->LastEntry().target);
    }

    bool BaseInvokableCall::AllowInvokeOn(const mrt::Object* target)
    {
        // A callback without a target has no native object that could be gone, so it may run.
        if (target == nullptr)
            return true;
        // The managed object can outlive its native one. A null m_CachedPtr marks that state, and
        // the listener is then skipped without an error. Objects of other classes have no such
        // state and pass.
        if (const auto* engineObject = dynamic_cast<const VezozEngine::Object*>(target))
            return engineObject->m_CachedPtr != nullptr;
        return true;
    }

    CachedObjectInvokableCall::CachedObjectInvokableCall(const mrt::Ref<mrt::Object>& target, const mrt::MethodInfo* method,
                                                         const mrt::Ref<VezozEngine::Object>& argument)
        : BaseInvokableCall(target, method), m_Target(target), m_Method(method), m_Arg1(argument)
    {
        // The base constructor has already rejected a null method, so it can be read here. Invoke
        // passes exactly one object pointer, so a static method, another parameter count, a by-ref
        // parameter or a value-type parameter would not fit that call. Whether the argument suits
        // the parameter's class is not tested here; GetObjectCall deals with that.
        if (method->IsStatic() || method->ParameterCount() != 1 || method->Parameter(0).isByRef ||
            !method->Parameter(0).GetType()->IsReferenceType())
            mrt::Throw<mrt::ArgumentException>("The method " + method->Signature() + " does not take one object argument.");
    }

    // The event's own arguments are ignored in favour of the stored one.
    void CachedObjectInvokableCall::Invoke(const mrt::Ref<ArgumentArray>&)
    {
        if (!AllowInvokeOn(m_Target.Get()))
            return;
        // A reference argument goes in as the object pointer itself. It is converted to
        // mrt::Object* first because void* keeps no type, and the address of another base could
        // differ.
        void* argv[] = {static_cast<mrt::Object*>(m_Arg1.Get())};
        // The reflected call hands an exception back through this reference. It is raised again
        // below, so the listener's failure ends the event's invocation as it does for a directly
        // bound call.
        mrt::Ref<mrt::Exception> exception;
        m_Method->Invoke(m_Target.Get(), argv, &exception);
        if (exception)
            mrt::Throw(exception);
    }

    bool CachedObjectInvokableCall::Find(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method) const
    {
        // Target and method are compared by identity, not by any equality the target's class may
        // define.
        return m_Target.Get() == targetObj.Get() && m_Method == method;
    }

    // --- Call list ---

    void InvokableCallList::AddPersistentInvokableCall(const mrt::Ref<BaseInvokableCall>& call)
    {
        m_PersistentCalls.push_back(call);
        Changed();
    }

    void InvokableCallList::AddListener(const mrt::Ref<BaseInvokableCall>& call)
    {
        // Duplicates are kept: a listener added twice runs twice, and one RemoveListener takes out
        // both.
        m_RuntimeCalls.push_back(call);
        Changed();
    }

    void InvokableCallList::RemoveListener(const mrt::Ref<mrt::Object>& targetObj, const mrt::MethodInfo* method)
    {
        // A null entry raises before anything is removed.
        std::vector<bool> matches;
        matches.reserve(m_RuntimeCalls.size());
        for (const mrt::Ref<BaseInvokableCall>& call : m_RuntimeCalls)
            matches.push_back(call->Find(targetObj, method));
        // RemoveWhere asks once for each entry, in list order, so a running index pairs every
        // answer with its call.
        size_t i = 0;
        RemoveWhere([&](BaseInvokableCall*) { return matches[i++]; });
    }

    void InvokableCallList::ClearPersistent()
    {
        m_PersistentCalls.clear();
        Changed();
    }

    void InvokableCallList::Clear()
    {
        m_RuntimeCalls.clear();
        Changed();
    }

    InvokableCallList::Calls& InvokableCallList::PrepareInvoke()
    {
        // The refill happens in the same vector, so a reference held by an outer invocation stays
        // valid, although its contents and size may change under that loop.
        if (m_NeedsUpdate)
        {
            m_ExecutingCalls.clear();
            // Stored calls go in before runtime calls, which sets the order in which listeners
            // run.
            m_ExecutingCalls.insert(m_ExecutingCalls.end(), m_PersistentCalls.begin(), m_PersistentCalls.end());
            m_ExecutingCalls.insert(m_ExecutingCalls.end(), m_RuntimeCalls.begin(), m_RuntimeCalls.end());
            m_NeedsUpdate = false;
        }
        // While this count is above zero, Changed leaves the prepared list alone. If listener A
        // removes listener B during an invocation, B still runs in that pass unless a nested
        // invocation refills the list.
        ++m_Invocations;
        return m_ExecutingCalls;
    }

    void InvokableCallList::EndInvoke()
    {
        // Only the outermost invocation may drop an outdated list. Nested, the count goes from 2
        // to 1 and the outer loop keeps its list; going from 1 to 0, the list is emptied, which
        // releases removed listeners, and the next PrepareInvoke fills it again.
        if (--m_Invocations == 0 && m_NeedsUpdate)
            m_ExecutingCalls.clear();
    }

    // --- Persistent calls ---

    void ArgumentCache::TidyAssemblyTypeName()
    {
        if (!m_ObjectArgumentAssemblyTypeName || m_ObjectArgumentAssemblyTypeName->Length() == 0)
            return;
        std::u16string name(m_ObjectArgumentAssemblyTypeName->View());
        // Stands for "no marker found". The smallest position wins, so the markers may come in any
        // order.
        size_t cut = 0x7FFFFFFF;
        for (std::u16string_view part : {u", Version=", u", Culture=", u", PublicKeyToken="})
        {
            const size_t at = name.find(part);
            if (at != std::u16string::npos && at < cut)
                cut = at;
        }
        if (cut != 0x7FFFFFFF)
            name.resize(cut);
        const size_t p = name.find(kOldEngineAssembly);
        // The ending test keeps names such as "Foo.Bar, VezozEngine.UI" as they are. It also makes
        // a second pass harmless, which matters because the method runs both before saving and
        // after loading.
        if (p != std::u16string::npos && name.ends_with(kOldEngineAssembly))
            name = name.substr(0, p) + std::u16string(kCoreModuleSuffix);
        // An unchanged name keeps its string object and costs no new one.
        if (name != m_ObjectArgumentAssemblyTypeName->View())
            m_ObjectArgumentAssemblyTypeName = mrt::Str(std::u16string_view(name));
    }

    bool PersistentCall::IsValid() const
    {
        return VezozEngine::Object::op_Implicit(m_Target) && m_MethodName && m_MethodName->Length() > 0;
    }

    mrt::Ref<BaseInvokableCall> PersistentCall::GetRuntimeCall(const mrt::Ref<VezozEventBase>& theEvent)
    {
        // Off is the only state told apart here; EditorAndRuntime and RuntimeOnly both yield a
        // call.
        if (m_CallState == VezozEventCallState::Off || !theEvent)
            return nullptr;
        const mrt::MethodInfo* method = theEvent->FindMethod(*this);
        if (method == nullptr)
            return nullptr;
        const mrt::Ref<mrt::Object> target(m_Target);
        // The fixed argument is copied into the call here, so a later change to m_Arguments has no
        // effect until the event is marked dirty and the calls are built again.
        switch (m_Mode)
        {
        case PersistentListenerMode::EventDefined:
            // The event builds this call itself, since only it knows its argument types; this is
            // the mode in which the listener receives the values passed to Invoke.
            return theEvent->GetDelegate(target, method);
        case PersistentListenerMode::Void:
            return mrt::New<InvokableCall<>>(target, method);
        case PersistentListenerMode::Object:
            return GetObjectCall(m_Target, method, m_Arguments);
        case PersistentListenerMode::Int:
            // On an event with other argument types this call is reached through the argument
            // array, which it ignores. On a VezozEvent<int32_t> it is reached through the typed
            // Invoke, whose override also puts the stored value in place of the passed one.
            return mrt::New<CachedInvokableCall<int32_t>>(target, method, m_Arguments->m_IntArgument);
        case PersistentListenerMode::Float:
            return mrt::New<CachedInvokableCall<float>>(target, method, m_Arguments->m_FloatArgument);
        case PersistentListenerMode::String:
            return mrt::New<CachedInvokableCall<mrt::Ref<mrt::String>>>(target, method, m_Arguments->m_StringArgument);
        case PersistentListenerMode::Bool:
            return mrt::New<CachedInvokableCall<bool>>(target, method, m_Arguments->m_BoolArgument);
        }
        return nullptr;
    }

    mrt::Ref<BaseInvokableCall> PersistentCall::GetObjectCall(const mrt::Ref<VezozEngine::Object>& target, const mrt::MethodInfo* method,
                                                              const mrt::Ref<ArgumentCache>& arguments)
    {
        // FindMethod resolves the same stored name, so the class tested here is the one the
        // method's parameter was matched against.
        mrt::ClassInfo* type = ResolveArgumentType(arguments->m_ObjectArgumentAssemblyTypeName);
        mrt::Ref<VezozEngine::Object> argument = arguments->m_ObjectArgument;
        // A stored object of another class is passed as null.
        if (VezozEngine::Object::op_Implicit(argument) && !type->IsInstance(argument.Get()))
            argument = nullptr;
        return mrt::New<CachedObjectInvokableCall>(mrt::Ref<mrt::Object>(target), method, argument);
    }

    // Appends without looking at what the list already holds, so the list's persistent calls have
    // to be empty beforehand. Entries that are invalid, off or without a matching method are
    // skipped silently, and the rest keep their stored order.
    void PersistentCallGroup::Initialize(InvokableCallList& invokableList, const mrt::Ref<VezozEventBase>& theEvent)
    {
        mrt::List<mrt::Ref<PersistentCall>>& calls = *m_Calls;
        for (int32_t i = 0; i < calls.Count(); ++i)
        {
            PersistentCall& call = *calls[i];
            if (!call.IsValid())
                continue;
            mrt::Ref<BaseInvokableCall> runtimeCall = call.GetRuntimeCall(theEvent);
            if (runtimeCall)
                invokableList.AddPersistentInvokableCall(runtimeCall);
        }
    }

    // --- Event base ---

    VezozEventBase::VezozEventBase() : m_Calls(mrt::New<InvokableCallList>()), m_PersistentCalls(mrt::New<PersistentCallGroup>()) {}

    InvokableCallList::Calls& VezozEventBase::PrepareInvoke()
    {
        // Has to come first: new persistent calls mark the call list as changed, and the list's
        // own PrepareInvoke then merges them in this same invocation.
        RebuildPersistentCallsIfNeeded();
        return m_Calls->PrepareInvoke();
    }

    void VezozEventBase::RebuildPersistentCallsIfNeeded()
    {
        // The flag starts out true, so a new event builds its stored calls on the first invocation
        // and later ones skip the reflection lookups.
        if (!m_CallsDirty)
            return;
        m_PersistentCalls->Initialize(*m_Calls, mrt::RefTo(this));
        m_CallsDirty = false;
    }

    void VezozEventBase::DirtyPersistentCalls()
    {
        // Emptying and marking belong together. Marking alone would add every stored call a second
        // time at the next rebuild; emptying alone would leave the stored listeners out. Runtime
        // listeners are untouched.
        m_Calls->ClearPersistent();
        m_CallsDirty = true;
    }

    const mrt::MethodInfo* VezozEventBase::FindMethod(const PersistentCall& call)
    {
        // Resolved whatever the mode is, though only the Object mode uses it.
        mrt::ClassInfo* argumentType = ResolveArgumentType(call.m_Arguments->m_ObjectArgumentAssemblyTypeName);
        return FindMethod(call.m_MethodName, mrt::Ref<mrt::Object>(call.m_Target), call.m_Mode, argumentType);
    }

    const mrt::MethodInfo* VezozEventBase::FindMethod(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::Object>& listener,
                                                      PersistentListenerMode mode, mrt::ClassInfo* argumentType)
    {
        // The array lives just for the duration of the lookup, which is enough because
        // GetValidMethodInfo reads the span and does not keep it.
        auto one = [&](mrt::ClassInfo* type) {
            mrt::ClassInfo* const types[] = {type};
            return GetValidMethodInfo(listener, name, types);
        };
        switch (mode)
        {
        case PersistentListenerMode::EventDefined:
            // The parameter types are the event's own here: a VezozEvent<float> looks for a method
            // that takes one float.
            return FindMethod_Impl(name, listener);
        case PersistentListenerMode::Void:
            return GetValidMethodInfo(listener, name, {});
        case PersistentListenerMode::Object:
            return one(argumentType != nullptr ? argumentType : mrt::TypeOf<VezozEngine::Object>::Get());
        case PersistentListenerMode::Int:
            return one(mrt::TypeOf<int32_t>::Get());
        case PersistentListenerMode::Float:
            return one(mrt::TypeOf<float>::Get());
        case PersistentListenerMode::String:
            return one(mrt::TypeOf<mrt::String>::Get());
        case PersistentListenerMode::Bool:
            return one(mrt::TypeOf<bool>::Get());
        }
        return nullptr;
    }

    const mrt::MethodInfo* VezozEventBase::GetValidMethodInfo(const mrt::Ref<mrt::Object>& obj, const mrt::Ref<mrt::String>& functionName,
                                                              std::span<mrt::ClassInfo* const> argumentTypes)
    {
        if (!obj)
            mrt::ThrowNullReference();
        const std::string name = functionName ? mrt::ToUtf8(functionName) : std::string();
        const mrt::ClassInfo* root = mrt::TypeOf<mrt::Object>::Get();
        // Starts at the object's actual class and goes up, so a method of a derived class is found
        // before one of the same name and types above it. The walk stops short of mrt::Object,
        // whose own methods therefore cannot be stored listeners.
        for (const mrt::ClassInfo* type = obj->GetClass(); type != nullptr && type != root; type = type->Parent())
        {
            for (const mrt::MethodInfo* method : type->Methods())
            {
                if (method->IsStatic() || method->Name() != name ||
                    method->ParameterCount() != static_cast<int32_t>(argumentTypes.size()))
                    continue;
                bool exact = true;
                for (size_t i = 0; i < argumentTypes.size() && exact; ++i)
                {
                    const mrt::ParameterInfo& parameter = method->Parameter(static_cast<int32_t>(i));
                    // Types must be identical, with no conversion or base class accepted: a stored
                    // int does not find a float parameter, and an argument type of
                    // VezozEngine.Object does not find a parameter of a class derived from it.
                    exact = !parameter.isByRef && parameter.GetType() == argumentTypes[i];
                }
                if (!exact)
                    continue;
                // Kept from the lookup by exact types: a primitive argument
                // must meet a primitive parameter.
                bool primitivesMatch = true;
                for (size_t i = 0; i < argumentTypes.size() && primitivesMatch; ++i)
                    primitivesMatch = IsPrimitive(argumentTypes[i]) == IsPrimitive(method->Parameter(static_cast<int32_t>(i)).GetType());
                if (primitivesMatch)
                    return method;
            }
        }
        return nullptr;
    }

    mrt::Ref<mrt::String> VezozEventBase::ToString() const
    {
        return mrt::Object::ToString() + mrt::Str(" ") + mrt::Str(GetClass()->FullName());
    }

    // --- Registration ---

    void ArgumentCache::Bind(mrt::ClassBuilder<ArgumentCache>& c)
    {
        c.Serializable().Implements<ISerializationCallbackReceiver>();
        // The registry sees the string, not the C++ member, and the two differ in these classes.
        // The member can be renamed freely; the string is the field's name to everything that
        // works through reflection.
        c.Field("objectArgument", &ArgumentCache::m_ObjectArgument).Private().Attr<SerializeField>();
        c.Field("objectArgumentAssemblyTypeName", &ArgumentCache::m_ObjectArgumentAssemblyTypeName).Private().Attr<SerializeField>();
        c.Field("intArgument", &ArgumentCache::m_IntArgument).Private().Attr<SerializeField>();
        c.Field("floatArgument", &ArgumentCache::m_FloatArgument).Private().Attr<SerializeField>();
        c.Field("stringArgument", &ArgumentCache::m_StringArgument).Private().Attr<SerializeField>();
        c.Field("boolArgument", &ArgumentCache::m_BoolArgument).Private().Attr<SerializeField>();
        c.Method("OnBeforeSerialize", &ArgumentCache::OnBeforeSerialize);
        c.Method("OnAfterDeserialize", &ArgumentCache::OnAfterDeserialize);
        c.Method("TidyAssemblyTypeName", &ArgumentCache::TidyAssemblyTypeName).Private();
    }

    void PersistentCall::Bind(mrt::ClassBuilder<PersistentCall>& c)
    {
        c.Serializable();
        // Two names here are easy to mistake: "instance" is the target and "enabled" is the call
        // state, which has three values and is not a bool.
        c.Field("instance", &PersistentCall::m_Target).Private().Attr<SerializeField>();
        c.Field("methodName", &PersistentCall::m_MethodName).Private().Attr<SerializeField>();
        c.Field("mode", &PersistentCall::m_Mode).Private().Attr<SerializeField>();
        c.Field("arguments", &PersistentCall::m_Arguments).Private().Attr<SerializeField>();
        c.Field("enabled", &PersistentCall::m_CallState).Private().Attr<SerializeField>();
        c.Method("IsValid", &PersistentCall::IsValid);
    }

    void PersistentCallGroup::Bind(mrt::ClassBuilder<PersistentCallGroup>& c)
    {
        c.Serializable();
        c.Field("m_Listeners", &PersistentCallGroup::m_Calls).Private().Attr<SerializeField>();
    }

    void VezozEventBase::Bind(mrt::ClassBuilder<VezozEventBase>& c)
    {
        c.Serializable().Implements<ISerializationCallbackReceiver>();
        // The call list and the dirty flag are derived state, kept out of the stored data. After
        // loading, OnAfterDeserialize marks the event dirty and the calls are built anew from
        // m_PersistentListeners.
        c.Field("m_Calls", &VezozEventBase::m_Calls).Private().NonSerialized();
        c.Field("m_PersistentListeners", &VezozEventBase::m_PersistentCalls).Private().Attr<SerializeField>();
        c.Field("m_CallsDirty", &VezozEventBase::m_CallsDirty).Private().NonSerialized();
        c.Method("OnBeforeSerialize", &VezozEventBase::OnBeforeSerialize);
        c.Method("OnAfterDeserialize", &VezozEventBase::OnAfterDeserialize);
        c.Method("RemoveAllListeners", &VezozEventBase::RemoveAllListeners);
        c.Method("DirtyPersistentCalls", &VezozEventBase::DirtyPersistentCalls).Private();
        c.Method("RebuildPersistentCallsIfNeeded", &VezozEventBase::RebuildPersistentCallsIfNeeded).Private();
    }

    void RegisterEventClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<PersistentListenerMode>("VezozEngine.Events", "PersistentListenerMode")
            .Value("EventDefined", PersistentListenerMode::EventDefined)
            .Value("Void", PersistentListenerMode::Void)
            .Value("Object", PersistentListenerMode::Object)
            .Value("Int", PersistentListenerMode::Int)
            .Value("Float", PersistentListenerMode::Float)
            .Value("String", PersistentListenerMode::String)
            .Value("Bool", PersistentListenerMode::Bool);
        coreModule.Register<VezozEventCallState>("VezozEngine.Events", "VezozEventCallState")
            .Value("Off", VezozEventCallState::Off)
            .Value("EditorAndRuntime", VezozEventCallState::EditorAndRuntime)
            .Value("RuntimeOnly", VezozEventCallState::RuntimeOnly);
        coreModule.Register<ArgumentCache>("VezozEngine.Events", "ArgumentCache");
        coreModule.Register<PersistentCall>("VezozEngine.Events", "PersistentCall");
        coreModule.Register<PersistentCallGroup>("VezozEngine.Events", "PersistentCallGroup");
        coreModule.Register<InvokableCallList>("VezozEngine.Events", "InvokableCallList");
        coreModule.Register<BaseInvokableCall>("VezozEngine.Events", "BaseInvokableCall");
        coreModule.Register<CachedObjectInvokableCall>("VezozEngine.Events", "CachedObjectInvokableCall");
        coreModule.Register<VezozEventBase>("VezozEngine.Events", "VezozEventBase");
        // Each of these lines registers an InvokableCall and a VezozEvent for one set of argument
        // types, skipping a class that is known already. The string and two integers, for
        // instance, give "InvokableCall`3" and "VezozEvent`3". Forms with equally many arguments
        // share a name and differ in their generic arguments.
        RegisterVezozEventClasses<>(coreModule);
        RegisterVezozEventClasses<int32_t>(coreModule);
        RegisterVezozEventClasses<float>(coreModule);
        RegisterVezozEventClasses<mrt::Ref<mrt::String>>(coreModule);
        RegisterVezozEventClasses<bool>(coreModule);
        RegisterVezozEventClasses<double>(coreModule);
        RegisterVezozEventClasses<Color>(coreModule);
        RegisterVezozEventClasses<Vector2>(coreModule);
        RegisterVezozEventClasses<mrt::Ref<mrt::Object>>(coreModule);
        RegisterVezozEventClasses<mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>>(coreModule);
        RegisterVezozEventClasses<mrt::Ref<mrt::String>, int32_t, int32_t>(coreModule);
        RegisterVezozEventClasses<mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>>(coreModule);
        RegisterVezozEventClasses<mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>>(coreModule);
        // These four match the Int, Float, String and Bool modes that
        // PersistentCall::GetRuntimeCall builds; a new mode with a cached value needs its class
        // added here as well. The Object mode uses CachedObjectInvokableCall, registered above.
        coreModule.Register<CachedInvokableCall<int32_t>>("VezozEngine.Events", "CachedInvokableCall`1").GenericArguments<int32_t>();
        coreModule.Register<CachedInvokableCall<float>>("VezozEngine.Events", "CachedInvokableCall`1").GenericArguments<float>();
        coreModule.Register<CachedInvokableCall<mrt::Ref<mrt::String>>>("VezozEngine.Events", "CachedInvokableCall`1")
            .GenericArguments<mrt::Ref<mrt::String>>();
        coreModule.Register<CachedInvokableCall<bool>>("VezozEngine.Events", "CachedInvokableCall`1").GenericArguments<bool>();
    }
}
