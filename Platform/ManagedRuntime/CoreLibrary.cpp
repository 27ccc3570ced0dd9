/*
 * Fills the registry's first assembly with the basic System classes and hands that assembly out.
 * The first CoreLibrary call registers everything under the registry's recursive mutex; a nested
 * call from the registering thread gets the half-filled assembly back, while other threads wait.
 * Later calls take a lock-free path through a pointer cached in the registry state. That pointer
 * and the process-wide ready flag are set only after registration has succeeded. The ClassEditor
 * functions at the end adjust class fields that registration by name or by C++ type leaves to be
 * set.
 */
#include "Platform/ManagedRuntime/CoreLibrary.h"

#include <mutex>

#include "Platform/ManagedRuntime/RegistryState.h"

#include "Platform/ManagedRuntime/AppDomain.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Compression.h"
#include "Platform/ManagedRuntime/Cryptography.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/IO.h"
#include "Platform/ManagedRuntime/Random.h"
#include "Platform/ManagedRuntime/Regex.h"
#include "Platform/ManagedRuntime/Uri.h"
#include "Platform/ManagedRuntime/Stopwatch.h"
#include "Platform/ManagedRuntime/Stack.h"
#include "Platform/ManagedRuntime/StringBuilder.h"
#include "Platform/ManagedRuntime/Stream.h"
#include "Platform/ManagedRuntime/SynchronizationContext.h"
#include "Platform/ManagedRuntime/TargetInvocationException.h"
#include "Platform/ManagedRuntime/Threading.h"

namespace mrt {

// The base behaviour for streams that do not override Write; a writable stream such as GZipStream
// replaces it.
void Stream::Write(const Ref<Array<uint8_t>>&, int32_t, int32_t) { Throw<NotSupportedException>("Stream does not support writing."); }

namespace {

// Marks the thread that is inside RegisterCore, so its nested CoreLibrary calls return at once
// instead of registering again.
thread_local bool t_Registering = false;
// Process-wide, unlike the cached pointer, which belongs to the registry state.
std::atomic<bool> g_CoreReady{false};

template <class T> void Primitive(Assembly& a, const char* name, int32_t code)
{
    ClassInfo& c = a.Register<T>("System", name).Info();
    ClassEditor::SetTypeCode(c, code);
}

// The engine makes arrays by element class (a display list of handles, a
// byte buffer) before any C++ code has named their typed arrays; made as
// bare arrays, a method taking the typed array would read one as something
// it is not. Naming them here makes every such array the typed one.
template <class... T> void TypedArrays() { ((void)TypeOf<Array<T>>::Get(), ...); }

// The order of the lines matters: results of FindClass are dereferenced or stored as parents, so a
// class has to be added before the line that looks it up.
void RegisterCore(Assembly& a)
{
    a.Register<Object>("System", "Object");
    // ValueType and Enum are added by name, with no C++ type behind them, so their abstract flag
    // and the parent of Enum are set by hand.
    a.AddClass("System", "ValueType", ClassKind::Class);
    ClassEditor::MakeAbstract(*a.FindClass("System", "ValueType"));
    a.AddClass("System", "Enum", ClassKind::Class);
    ClassEditor::MakeAbstract(*a.FindClass("System", "Enum"));
    ClassEditor::SetParent(*a.FindClass("System", "Enum"), a.FindClass("System", "ValueType"));

    Primitive<bool>(a, "Boolean", TypeCode::Boolean);
    Primitive<char16_t>(a, "Char", TypeCode::Char);
    Primitive<int8_t>(a, "SByte", TypeCode::I1);
    Primitive<uint8_t>(a, "Byte", TypeCode::U1);
    Primitive<int16_t>(a, "Int16", TypeCode::I2);
    Primitive<uint16_t>(a, "UInt16", TypeCode::U2);
    Primitive<int32_t>(a, "Int32", TypeCode::I4);
    Primitive<uint32_t>(a, "UInt32", TypeCode::U4);
    Primitive<int64_t>(a, "Int64", TypeCode::I8);
    Primitive<uint64_t>(a, "UInt64", TypeCode::U8);
    Primitive<float>(a, "Single", TypeCode::R4);
    Primitive<double>(a, "Double", TypeCode::R8);
    // A raw pointer stands for IntPtr, which is why void* also appears in the typed array list at
    // the end.
    Primitive<void*>(a, "IntPtr", TypeCode::I);

    ClassEditor::SetTypeCode(a.Register<String>("System", "String").Info(), TypeCode::String);
    ClassEditor::SetTypeCode(*a.FindClass("System", "Object"), TypeCode::Object);
    // The untyped base serves as System.Array; typed arrays get classes of their own through
    // TypeOf<Array<T>>.
    a.Register<ArrayBase>("System", "Array").Abstract();
    a.Register<Type>("System", "Type");
    a.Register<Attribute>("System", "Attribute").Abstract();
    a.Register<ObsoleteAttribute>("System", "ObsoleteAttribute");
    a.Register<FlagsAttribute>("System", "FlagsAttribute");
    a.Register<FixedBufferAttribute>("System.Runtime.CompilerServices", "FixedBufferAttribute");

    a.Register<Exception>("System", "Exception").Serializable();
    a.Register<SystemException>("System", "SystemException");
    a.Register<ArgumentException>("System", "ArgumentException");
    a.Register<ArgumentNullException>("System", "ArgumentNullException");
    a.Register<ArgumentOutOfRangeException>("System", "ArgumentOutOfRangeException");
    a.Register<ArithmeticException>("System", "ArithmeticException");
    a.Register<OverflowException>("System", "OverflowException");
    a.Register<DivideByZeroException>("System", "DivideByZeroException");
    a.Register<FormatException>("System", "FormatException");
    a.Register<IndexOutOfRangeException>("System", "IndexOutOfRangeException");
    a.Register<InvalidCastException>("System", "InvalidCastException");
    a.Register<InvalidOperationException>("System", "InvalidOperationException");
    a.Register<ObjectDisposedException>("System", "ObjectDisposedException");
    a.Register<KeyNotFoundException>("System.Collections.Generic", "KeyNotFoundException");
    a.Register<MemberAccessException>("System", "MemberAccessException");
    a.Register<MissingMemberException>("System", "MissingMemberException");
    a.Register<MissingMethodException>("System", "MissingMethodException");
    a.Register<MissingFieldException>("System", "MissingFieldException");
    a.Register<NotImplementedException>("System", "NotImplementedException");
    a.Register<NotSupportedException>("System", "NotSupportedException");
    a.Register<NullReferenceException>("System", "NullReferenceException");
    a.Register<OutOfMemoryException>("System", "OutOfMemoryException");
    a.Register<TargetInvocationException>("System.Reflection", "TargetInvocationException");
    Security::Cryptography::RegisterCryptographyClasses(a);

    a.Register<MulticastDelegate>("System", "MulticastDelegate").Abstract();
    a.Register<IDisposable>("System", "IDisposable").Method("Dispose", &IDisposable::Dispose);
    {
        ClassBuilder<IEnumerator> e = a.Register<IEnumerator>("System.Collections", "IEnumerator");
        e.Method("MoveNext", &IEnumerator::MoveNext);
        e.Method("get_Current", &IEnumerator::get_Current);
        e.Method("Reset", &IEnumerator::Reset);
    }
    // Comes after IEnumerator, the interface it names, has been registered with its methods.
    a.Register<CoroutineIterator>("System.Runtime.CompilerServices", "CoroutineIterator").Implements<IEnumerator>();
    // The engine's common class table holds these; nothing here uses their
    // members, so they are registered bare.
    {
        // AddClass is given no parent, so the link to Attribute, registered further up, is made
        // separately.
        ClassInfo& usage = a.AddClass("System", "AttributeUsageAttribute", ClassKind::Class);
        ClassEditor::SetParent(usage, a.FindClass("System", "Attribute"));
        a.AddClass("System.Collections", "IList", ClassKind::Interface);
        a.AddClass("System.Collections", "IDictionary", ClassKind::Interface);
        a.AddClass("System.Collections", "Hashtable", ClassKind::Class);
        a.AddClass("System.Collections", "ArrayList", ClassKind::Class);
    }
    {
        ClassBuilder<Stack> stack = a.Register<Stack>("System.Collections", "Stack");
        // Methods are registered under their managed names, so Count becomes get_Count, the name
        // .NET gives the getter of a Count property.
        stack.Method("get_Count", &Stack::Count);
        stack.Method("Push", &Stack::Push);
        stack.Method("Pop", &Stack::Pop);
        stack.Method("Peek", &Stack::Peek);
        stack.Method("Clear", &Stack::Clear);
        stack.Method("Contains", &Stack::Contains);
    }
    // The number after the backtick is .NET's count of generic parameters: one for List, two for
    // Dictionary. Both are bare definitions, marked as such below.
    a.AddClass("System.Collections.Generic", "List`1", ClassKind::Class);
    a.AddClass("System.Collections.Generic", "Dictionary`2", ClassKind::Class);
    ClassEditor::MakeGenericDefinition(*a.FindClass("System.Collections.Generic", "List`1"));
    ClassEditor::MakeGenericDefinition(*a.FindClass("System.Collections.Generic", "Dictionary`2"));

    a.Register<Encoding>("System.Text", "Encoding");
    a.Register<UTF8Encoding>("System.Text", "UTF8Encoding");
    a.Register<UnicodeEncoding>("System.Text", "UnicodeEncoding");
    a.Register<Latin1Encoding>("System.Text", "Latin1Encoding");
    a.Register<ASCIIEncoding>("System.Text", "ASCIIEncoding");
    a.Register<SynchronizationContext>("System.Threading", "SynchronizationContext");
    a.Register<ManualResetEvent>("System.Threading", "ManualResetEvent");
    // GZipStream, registered by the next call, derives from this class.
    a.Register<Stream>("System.IO", "Stream");
    IO::Compression::RegisterCompressionClasses(a);
    a.Register<AppDomain>("System", "AppDomain");
    a.Register<DateTime>("System", "DateTime");
    a.Register<UnhandledExceptionEventArgs>("System", "UnhandledExceptionEventArgs");
    IO::RegisterIOClasses(a);
    RegisterRandomClasses(a);
    RegisterRegexClasses(a);
    RegisterUriClasses(a);
    RegisterStopwatchClasses(a);
    Text::RegisterStringBuilderClasses(a);
    // Covers the thirteen primitives registered above plus String and Object references. A
    // primitive added above needs its type here too, or arrays the engine makes of it may stay
    // bare.
    TypedArrays<bool, char16_t, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double, void*,
                Ref<String>, Ref<Object>>();
}

} // namespace

Assembly& Registry::CoreLibrary()
{
    // Acquire pairs with the release stores below, so a caller that sees the pointer also sees the
    // finished registrations and needs no lock.
    if (Assembly* registered = m_State->registeredCore.load(std::memory_order_acquire))
        return *registered;
    Assembly* core = nullptr;
    {
        // The mutex has to be recursive, because registration can come back here on the same
        // thread and would otherwise deadlock.
        std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
        // Whichever assembly stands first is the core, so an empty registry gets mscorlib.dll
        // before anything else.
        core = m_State->order.empty() ? &AddAssembly("mscorlib.dll") : m_State->order.front();
        // Ends the wait of a thread that blocked on the mutex while another one registered. It
        // also fills the cached pointer of a registry state that has none although the flag is
        // set.
        if (g_CoreReady.load(std::memory_order_acquire))
        {
            m_State->registeredCore.store(core, std::memory_order_release);
            return *core;
        }
        // Only a nested call on the registering thread gets here with the flag set, since the
        // mutex holds back the others. It returns without storing the pointer, so no other thread
        // can reach the half-filled assembly by the fast path.
        if (t_Registering)
            return *core;
        t_Registering = true;
        try
        {
            RegisterCore(*core);
        }
        catch (...)
        {
            // Clearing the flag lets a later call try again; left set, this thread would keep
            // getting the half-filled assembly from the check above.
            t_Registering = false;
            throw;
        }
        t_Registering = false;
        // Stored only after RegisterCore has returned, so a failed attempt leaves both the flag
        // and the pointer unset.
        g_CoreReady.store(true, std::memory_order_release);
        m_State->registeredCore.store(core, std::memory_order_release);
    }
    return *core;
}

Assembly& CoreLibrary() { return Registry::Get().CoreLibrary(); }

void ClassEditor::SetTypeCode(ClassInfo& c, int32_t code) { c.m_TypeCode = code; }
void ClassEditor::MakeAbstract(ClassInfo& c)
{
    c.m_TypeAttributes |= TypeAttributes::Abstract;
    // The attribute alone would leave a factory set by an earlier registration in place, so
    // MakeAbstract has to run after that registration.
    c.m_Factory = nullptr;
}
// Stores the pointer as given, without a check, so the parent must exist before the caller looks
// it up.
void ClassEditor::SetParent(ClassInfo& c, ClassInfo* parent) { c.m_Parent = parent; }
void ClassEditor::MakeGenericDefinition(ClassInfo& c)
{
    c.m_IsGenericDefinition = true;
    // Each generic definition also becomes serializable, as .NET's own List and Dictionary are;
    // one that should not be needs its attributes changed afterwards.
    c.m_TypeAttributes |= TypeAttributes::Serializable;
}

} // namespace mrt
