// The reflection registry: assemblies, classes, fields and methods.
//
// A class binds its members in one static function next to its declaration:
//
//     static void Bind(mrt::ClassBuilder<Company>& c)
//     {
//         c.Field("m_Cash", &Company::m_Cash);
//         c.Field("m_Secret", &Company::m_Secret).Private().Attr<SerializeField>();
//         c.Method("AdjustCash", &Company::AdjustCash, {"delta", "reason"});
//     }
//
// and an assembly's registration function, called in a fixed order at start,
// registers its classes: `assembly.Register<Company>("Game", "Company");`.
// Nothing registers itself from a static initialiser.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Assembly;
class ArrayBase;
class ClassInfo;
class FieldInfo;
class MethodInfo;
class Registry;
struct ClassEditor;
template <class T> class ClassBuilder;

// ECMA-335 element-type codes, as the serializers test them.
namespace TypeCode {
constexpr int32_t Void = 0x01, Boolean = 0x02, Char = 0x03, I1 = 0x04, U1 = 0x05, I2 = 0x06, U2 = 0x07, I4 = 0x08,
                  U4 = 0x09, I8 = 0x0a, U8 = 0x0b, R4 = 0x0c, R8 = 0x0d, String = 0x0e, Ptr = 0x0f, ByRef = 0x10,
                  ValueType = 0x11, Class = 0x12, GenericInst = 0x15, I = 0x18, U = 0x19, Object = 0x1c, SzArray = 0x1d;
}
// ECMA-335 type attribute bits.
namespace TypeAttributes {
constexpr uint32_t Public = 0x1, NestedPublic = 0x2, Interface = 0x20, Abstract = 0x80, Sealed = 0x100,
                   Serializable = 0x2000;
}
// ECMA-335 field attribute bits.
namespace FieldAttributes {
constexpr uint32_t AccessMask = 0x7, Private = 0x1, Family = 0x4, Public = 0x6, Static = 0x10, InitOnly = 0x20,
                   Literal = 0x40, NotSerialized = 0x80;
}
// ECMA-335 method attribute bits.
namespace MethodAttributes {
constexpr uint32_t AccessMask = 0x7, Private = 0x1, Public = 0x6, Static = 0x10, Virtual = 0x40, Abstract = 0x400;
}
// Filters of ClassInfo::FindMethod.
namespace MethodFilter {
constexpr uint32_t NoStatic = 1, NoInstance = 2, NoParameters = 4, DeclaredOnly = 8;
}

enum class ClassKind : uint8_t { Class, ValueType, Enum, Interface };

// System.Attribute: base of attribute classes.
class Attribute : public Object
{
    MRT_CLASS(Attribute, Object)
};

// System.Type: the managed face of a class.
class Type final : public Object
{
    MRT_CLASS(Type, Object)
    explicit Type(ClassInfo* c) : m_Class(c) {}
    ClassInfo* GetClassInfo() const noexcept { return m_Class; }
    Ref<String> ToString() const override;

private:
    ClassInfo* m_Class;
};

using TypeResolver = ClassInfo* (*)();

namespace detail {
// Owns its elements one by one, so that each keeps its address while more
// are added: the class's field and method lists point into it.
template <class T> class StableStore
{
public:
    StableStore() = default;
    StableStore(const StableStore&) = delete;
    StableStore& operator=(const StableStore&) = delete;
    ~StableStore()
    {
        for (T* item : m_Items)
            delete item;
    }
    T& emplace_back()
    {
        m_Items.reserve(m_Items.size() + 1);
        T* item = new T();
        m_Items.push_back(item);
        return *item;
    }

private:
    std::vector<T*> m_Items;
};

// The parameter types of a bound function, and the I-th of them.
template <class... T> struct ArgList
{
    static constexpr size_t size = sizeof...(T);
};
template <size_t I, class L> struct ArgAt;
template <size_t I, class H, class... T> struct ArgAt<I, ArgList<H, T...>> : ArgAt<I - 1, ArgList<T...>> {};
template <class H, class... T> struct ArgAt<0, ArgList<H, T...>>
{
    using type = H;
};
} // namespace detail

// Attributes attached to a class, field or method: managed attribute objects.
class AttributeHolder
{
public:
    const std::vector<Ref<Object>>& Attributes() const noexcept { return m_Attributes; }
    // The first attribute of that class or a subclass; null when none.
    Ref<Object> GetAttribute(const ClassInfo* attributeClass) const;
    bool HasAttribute(const ClassInfo* attributeClass) const { return GetAttribute(attributeClass) != nullptr; }
    template <class A> Ref<A> GetAttribute() const { return As<A>(GetAttribute(TypeOf<A>::Get())); }
    template <class A> bool HasAttribute() const { return HasAttribute(TypeOf<A>::Get()); }
    void AddAttribute(Ref<Object> a) { m_Attributes.push_back(std::move(a)); }

private:
    std::vector<Ref<Object>> m_Attributes;
};

class FieldInfo : public AttributeHolder
{
public:
    const std::string& Name() const noexcept { return m_Name; }
    ClassInfo* DeclaringType() const noexcept { return m_DeclaringType; }
    ClassInfo* GetType() const;
    int32_t TypeCode() const;
    // Byte offset inside the object, the 16-byte header included (also for
    // fields of value types, as the runtime counts them); -1 for statics.
    int32_t Offset() const noexcept { return m_Offset; }
    uint32_t Flags() const noexcept { return m_Flags; }
    bool IsStatic() const noexcept { return (m_Flags & FieldAttributes::Static) != 0; }
    bool IsPublic() const noexcept { return (m_Flags & FieldAttributes::AccessMask) == FieldAttributes::Public; }
    void* StaticAddress() const noexcept { return m_StaticAddress; }
    // Address of the field in an object (or a boxed value); the static's
    // address for statics.
    void* AddressIn(Object* obj) const noexcept
    {
        return IsStatic() ? m_StaticAddress : static_cast<void*>(reinterpret_cast<char*>(obj) + m_Offset);
    }

private:
    friend class ClassInfo;
    friend struct ClassEditor;
    template <class T> friend class ClassBuilder;
    friend class FieldBuilder;
    std::string m_Name;
    ClassInfo* m_DeclaringType = nullptr;
    TypeResolver m_Type = nullptr;
    int32_t m_Offset = -1;
    uint32_t m_Flags = FieldAttributes::Public;
    void* m_StaticAddress = nullptr;
    ClassInfo* m_FixedType = nullptr;
};

struct ParameterInfo
{
    std::string name;
    TypeResolver type = nullptr;
    bool isByRef = false;
    bool isOut = false;
    ClassInfo* GetType() const { return type ? type() : nullptr; }
};

// Raw call of a bound member: may throw; only mrt::Invoke calls it.
using MethodInvoker = void (*)(const MethodInfo& method, void* target, void* const* args, Ref<Object>& result);

class MethodInfo : public AttributeHolder
{
public:
    const std::string& Name() const noexcept { return m_Name; }
    ClassInfo* DeclaringType() const noexcept { return m_DeclaringType; }
    int32_t ParameterCount() const noexcept { return static_cast<int32_t>(m_Parameters.size()); }
    const ParameterInfo& Parameter(int32_t i) const { return m_Parameters.at(static_cast<size_t>(i)); }
    const std::vector<ParameterInfo>& Parameters() const noexcept { return m_Parameters; }
    // Null for void.
    ClassInfo* ReturnType() const { return m_ReturnType ? m_ReturnType() : nullptr; }
    uint32_t Flags() const noexcept { return m_Flags; }
    bool IsStatic() const noexcept { return (m_Flags & MethodAttributes::Static) != 0; }
    // "Name(System.Int32,System.String&)".
    std::string Signature() const;

    // Calls through mrt::Invoke: arguments are pointers (a value's address,
    // or for a reference the object itself, or for ref/out the address of a
    // Ref slot); a value-type target is the address 16 bytes before its data.
    Ref<Object> Invoke(void* target, void* const* args, Ref<Exception>* exception) const;

    MethodInvoker Invoker() const noexcept { return m_Invoker; }
    const void* Storage() const noexcept { return m_Storage; }

private:
    friend class ClassInfo;
    friend struct ClassEditor;
    template <class T> friend class ClassBuilder;
    friend class MethodBuilder;
    std::string m_Name;
    ClassInfo* m_DeclaringType = nullptr;
    std::vector<ParameterInfo> m_Parameters;
    TypeResolver m_ReturnType = nullptr;
    uint32_t m_Flags = MethodAttributes::Public;
    MethodInvoker m_Invoker = nullptr;
    alignas(16) unsigned char m_Storage[32] = {};
};

class ClassInfo : public AttributeHolder
{
public:
    const std::string& Name() const noexcept { return m_Name; }
    // Empty for nested classes; their outer class holds the namespace.
    const std::string& Namespace() const noexcept { return m_Namespace; }
    // "Namespace.Outer/Inner", "System.Int32[]".
    std::string FullName() const;
    Assembly* GetAssembly() const noexcept { return m_Assembly; }
    ClassInfo* Parent() const noexcept { return m_Parent; }
    ClassInfo* DeclaringType() const noexcept { return m_DeclaringType; }
    const std::vector<ClassInfo*>& Interfaces() const noexcept { return m_Interfaces; }
    const std::vector<ClassInfo*>& NestedTypes() const noexcept { return m_Nested; }
    ClassInfo* FindNestedType(std::string_view name) const;

    ClassKind Kind() const noexcept { return m_Kind; }
    uint32_t TypeAttributeFlags() const noexcept { return m_TypeAttributes; }
    bool IsValueType() const noexcept { return m_Kind == ClassKind::ValueType || m_Kind == ClassKind::Enum; }
    bool IsEnum() const noexcept { return m_Kind == ClassKind::Enum; }
    bool IsInterface() const noexcept { return m_Kind == ClassKind::Interface; }
    bool IsAbstract() const noexcept { return (m_TypeAttributes & TypeAttributes::Abstract) != 0; }
    bool IsSealed() const noexcept { return (m_TypeAttributes & TypeAttributes::Sealed) != 0; }
    bool IsSerializable() const noexcept { return (m_TypeAttributes & TypeAttributes::Serializable) != 0; }
    // A generic definition such as "List`1"; instances are IsGenericInstance.
    bool IsGeneric() const noexcept { return m_IsGenericDefinition; }
    bool IsGenericInstance() const noexcept { return m_GenericDefinition != nullptr; }
    bool IsArray() const noexcept { return m_ElementClass != nullptr; }
    // Holds a reference (class, interface, array, string) rather than a value.
    bool IsReferenceType() const noexcept { return !IsValueType(); }
    // A value type whose data holds managed references: copied and freed by
    // its own C++ operations, never by bytes.
    bool HoldsReferences() const noexcept { return m_HoldsReferences; }

    int32_t TypeCode() const noexcept { return m_TypeCode; }
    // Size of an instance with its 16-byte header (a boxed value for value types).
    int32_t InstanceSize() const noexcept { return m_InstanceSize; }
    // Size of the data of a value type; 8 for reference types.
    int32_t ValueSize() const noexcept { return m_ValueSize; }
    ClassInfo* ElementClass() const noexcept { return m_ElementClass; }
    // Size of one element of an array of this class.
    int32_t ElementSize() const noexcept { return m_ElementClass ? m_ElementClass->ValueSize() : 0; }
    int32_t Rank() const noexcept { return m_Rank; }
    ClassInfo* UnderlyingType() const noexcept { return m_UnderlyingType; }
    ClassInfo* GenericDefinition() const noexcept { return m_GenericDefinition; }
    const std::vector<ClassInfo*>& GenericArguments() const noexcept { return m_GenericArguments; }
    const std::vector<std::pair<std::string, int64_t>>& EnumValues() const noexcept { return m_EnumValues; }

    // Declared members, in declaration order.
    const std::vector<FieldInfo*>& Fields() const noexcept { return m_Fields; }
    const std::vector<MethodInfo*>& Methods() const noexcept { return m_Methods; }
    // This class first, then its parents.
    FieldInfo* FindField(std::string_view name) const;
    // The first method of that name and parameter count (-1: any count)
    // passing the MethodFilter flags, here and then in the parents unless
    // DeclaredOnly.
    MethodInfo* FindMethod(std::string_view name, int32_t parameterCount = -1, uint32_t filter = 0) const;
    // The override that an object of this class runs for a method.
    MethodInfo* FindOverride(const MethodInfo* method) const;

    // True for the class itself, its parents and (unless told not to) the
    // interfaces any of them implement.
    bool IsSubclassOf(const ClassInfo* other, bool includeInterfaces = true) const noexcept;
    // Through the parent chain only, the class itself included.
    bool HasParent(const ClassInfo* other) const noexcept;
    // The object's own class and its parent answer most checks (a method's
    // receiver, at every reflective call) in line; an interface is never
    // either, and goes to the full search.
    bool IsInstance(const Object* obj) const noexcept
    {
        if (!obj)
            return false;
        const ClassInfo* c = obj->GetClass();
        return c == this || c->m_Parent == this || c->IsSubclassOf(this);
    }

    // A new instance with its default constructor run (a zeroed box for value
    // types). MissingMethodException when the class has none.
    Ref<Object> CreateInstance() const;
    bool CanCreateInstance() const noexcept { return m_Factory != nullptr; }
    // The System.Type object, one per class.
    Ref<Type> GetTypeObject() const;
    static ClassInfo* FromTypeObject(const Ref<Type>& t) noexcept { return t ? t->GetClassInfo() : nullptr; }

    const std::type_info* CppType() const noexcept { return m_CppType; }
    // For reference classes: the object behind a stored element reference
    // (interfaces store their interface pointer).
    Object* ReferenceToObject(void* stored) const noexcept { return m_RefToObject ? m_RefToObject(stored) : static_cast<Object*>(stored); }
    // The reverse: what an element slot of this class stores for an object
    // (null when the object is not of this class).
    void* ObjectToReference(Object* obj) const noexcept;

private:
    friend class Assembly;
    friend class Registry;
    friend struct ClassEditor;
    template <class T> friend class ClassBuilder;
    template <class T> friend struct ClassSetup;
    std::string m_Name;
    std::string m_Namespace;
    Assembly* m_Assembly = nullptr;
    ClassInfo* m_Parent = nullptr;
    ClassInfo* m_DeclaringType = nullptr;
    std::vector<ClassInfo*> m_Interfaces;
    std::vector<ClassInfo*> m_Nested;
    ClassKind m_Kind = ClassKind::Class;
    uint32_t m_TypeAttributes = TypeAttributes::Public;
    bool m_IsGenericDefinition = false;
    bool m_HoldsReferences = false;
    int32_t m_TypeCode = TypeCode::Class;
    int32_t m_InstanceSize = 16;
    int32_t m_ValueSize = 8;
    ClassInfo* m_ElementClass = nullptr;
    int32_t m_Rank = 0;
    ClassInfo* m_UnderlyingType = nullptr;
    ClassInfo* m_GenericDefinition = nullptr;
    std::vector<ClassInfo*> m_GenericArguments;
    std::vector<std::pair<std::string, int64_t>> m_EnumValues;
    std::vector<FieldInfo*> m_Fields;
    std::vector<MethodInfo*> m_Methods;
    detail::StableStore<FieldInfo> m_FieldStore;
    detail::StableStore<MethodInfo> m_MethodStore;
    Ref<Object> (*m_Factory)() = nullptr;
    Object* (*m_RefToObject)(void*) = nullptr;
    void* (*m_ObjectToRef)(Object*) = nullptr;
    const std::type_info* m_CppType = nullptr;
    mutable detail::Atomic<Type*> m_TypeObject{nullptr};
    // For array classes: makes arrays of the C++ type that views them, so
    // arrays made by class are the same objects as arrays made in C++.
    detail::Atomic<Ref<ArrayBase> (*)(int64_t)> m_ArrayMaker{nullptr};
    friend void detail_SetArrayMaker(ClassInfo* arrayClass, Ref<ArrayBase> (*maker)(int64_t));
    friend class ArrayBase;
};

class Assembly
{
public:
    // The file name, such as "Game.dll".
    const std::string& Name() const noexcept { return m_Name; }
    const std::vector<ClassInfo*>& Classes() const noexcept { return m_Classes; }
    // By namespace and name; "Outer/Inner" walks nested classes; generic
    // definitions by their arity name ("List`1").
    ClassInfo* FindClass(std::string_view ns, std::string_view name) const;

    // Registers C++ type T under that namespace and name ("Outer/Inner" for
    // a nested class, whose outer class must be registered first) and runs
    // T::Bind when T has one. Its managed parent (T::Super) must already be
    // registered.
    template <class T> ClassBuilder<T> Register(std::string_view ns, std::string_view name);

    // A class with no C++ type of its own (a generic definition, say).
    ClassInfo& AddClass(std::string_view ns, std::string_view name, ClassKind kind);

private:
    friend class Registry;
    friend struct ClassEditor;
    struct Index;
    ClassInfo& NewClass(std::string_view ns, std::string_view name);
    std::string m_Name;
    std::vector<ClassInfo*> m_Classes;
    // Classes by namespace and name, owned by the registry (RegistryState.h).
    Index* m_ByName = nullptr;
};

class Registry
{
public:
    static Registry& Get();

    // The assembly of that file name, created when new. Registration order
    // is the list order.
    Assembly& AddAssembly(std::string_view fileName);
    // By file name, or by that name without its ".dll".
    Assembly* FindAssembly(std::string_view name) const;
    std::vector<Assembly*> Assemblies() const;
    Assembly& CoreLibrary();
    ClassInfo* FindClass(std::string_view assembly, std::string_view ns, std::string_view name) const;

    // The array class of an element class (rank 1 only is created from C++).
    ClassInfo* ArrayClass(ClassInfo* element, int32_t rank = 1);
    // A generic instance of a definition; made once per argument list.
    ClassInfo* GenericInstance(ClassInfo* definition, const std::vector<ClassInfo*>& arguments);

    // Runs `make` once for a lazily made class slot, under the registry lock.
    ClassInfo* CreateOnce(detail::Atomic<ClassInfo*>& slot, ClassInfo* (*make)());

private:
    Registry();
    friend class Assembly;
    friend struct ClassEditor;
    ClassInfo& NewDetachedClass();
    // The lock, the assemblies and the lookup tables live in
    // RegistryState.h, so that the lock's and the hash tables' headers stay
    // out of every file that names a class.
    struct State;
    State* const m_State;
};

// Parameters of reference type that a method fills (the managed "out").
template <class T> class Out
{
public:
    explicit Out(T* slot) noexcept : m_Slot(slot) {}
    Out& operator=(T value)
    {
        *m_Slot = std::move(value);
        return *this;
    }
    T& operator*() const noexcept { return *m_Slot; }
    T* operator->() const noexcept { return m_Slot; }

private:
    T* m_Slot;
};

namespace detail {

template <class T> struct IsOut : std::false_type {};
template <class T> struct IsOut<Out<T>> : std::true_type {};

template <class T> ClassInfo* ResolveType() { return TypeOf<T>::Get(); }

template <class P> ParameterInfo MakeParameter()
{
    using D = std::remove_cvref_t<P>;
    ParameterInfo p;
    if constexpr (IsOut<D>::value)
    {
        p.type = &ResolveType<typename std::remove_cvref_t<decltype(*std::declval<D>())>>;
        p.isByRef = p.isOut = true;
    }
    else
    {
        p.type = &ResolveType<D>;
        p.isByRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
    }
    return p;
}

[[noreturn]] void ThrowBadTarget(const MethodInfo& m, const Object* target);
[[noreturn]] void ThrowBadArgument(const MethodInfo& m, size_t index, const Object* arg);
[[noreturn]] void ThrowMissingArgument(const MethodInfo& m, size_t index);

// The pointer behind an argument, per parameter type.
template <class P> struct ArgFrom
{
    using D = std::remove_cvref_t<P>;
    static decltype(auto) Get(const MethodInfo& m, size_t index, void* p)
    {
        // Only a reference passed by value may be null; any other argument
        // pointer names storage.
        if constexpr (!IsRef<D>::value || (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>))
            if (!p)
                ThrowMissingArgument(m, index);
        if constexpr (IsOut<D>::value)
            return D(static_cast<std::remove_reference_t<decltype(*std::declval<D>())>*>(p));
        else if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
            return *static_cast<D*>(p);
        else if constexpr (IsRef<D>::value)
        {
            using T = typename D::element_type;
            Object* o = static_cast<Object*>(p);
            if (!o)
                return D();
            if constexpr (std::is_base_of_v<Object, T>)
            {
                if (!TypeOf<T>::Get()->IsInstance(o))
                    ThrowBadArgument(m, index, o);
                return D(static_cast<T*>(o));
            }
            else
            {
                T* t = dynamic_cast<T*>(o);
                if (!t)
                    ThrowBadArgument(m, index, o);
                return D(t);
            }
        }
        else
            return D(*static_cast<const D*>(p));
    }
};

template <class R> Ref<Object> ToResult(R&& value)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_convertible_v<D, Ref<Object>> || IsRef<D>::value)
        return Ref<Object>(value);
    else
        return BoxValue<D>(value);
}

template <class C> C* ReceiverFrom(const MethodInfo& m, void* target)
{
    if constexpr (std::is_base_of_v<Object, C>)
    {
        Object* o = static_cast<Object*>(target);
        if (!o)
            ThrowNullReference();
        if (!TypeOf<C>::Get()->IsInstance(o))
            ThrowBadTarget(m, o);
        return static_cast<C*>(o);
    }
    else if constexpr (std::is_polymorphic_v<C>)
    {
        Object* o = static_cast<Object*>(target);
        if (!o)
            ThrowNullReference();
        C* c = dynamic_cast<C*>(o);
        if (!c)
            ThrowBadTarget(m, o);
        return c;
    }
    else
    {
        // A value type: the target is 16 bytes before the value's data.
        if (!target)
            ThrowNullReference();
        return reinterpret_cast<C*>(static_cast<char*>(target) + sizeof(Object));
    }
}

template <class F> struct Callable;
template <class R, class... A> struct Callable<R (*)(A...)>
{
    using Class = void;
    using Ret = R;
    using Args = ArgList<A...>;
    static constexpr bool isStatic = true;
};
template <class R, class... A> struct Callable<R (*)(A...) noexcept> : Callable<R (*)(A...)> {};
template <class C, class R, class... A> struct Callable<R (C::*)(A...)>
{
    using Class = C;
    using Ret = R;
    using Args = ArgList<A...>;
    static constexpr bool isStatic = false;
};
template <class C, class R, class... A> struct Callable<R (C::*)(A...) const> : Callable<R (C::*)(A...)> {};
template <class C, class R, class... A> struct Callable<R (C::*)(A...) noexcept> : Callable<R (C::*)(A...)> {};
template <class C, class R, class... A> struct Callable<R (C::*)(A...) const noexcept> : Callable<R (C::*)(A...)> {};

template <class F> void InvokeThunk(const MethodInfo& m, void* target, void* const* args, Ref<Object>& result)
{
    using Tr = Callable<F>;
    F fn;
    std::memcpy(&fn, m.Storage(), sizeof(F));
    constexpr size_t n = Tr::Args::size;
    [&]<size_t... I>(std::index_sequence<I...>) {
        auto call = [&]() -> decltype(auto) {
            if constexpr (Tr::isStatic)
                return fn(ArgFrom<typename ArgAt<I, typename Tr::Args>::type>::Get(m, I, args[I])...);
            else
                return (ReceiverFrom<typename Tr::Class>(m, target)->*fn)(
                    ArgFrom<typename ArgAt<I, typename Tr::Args>::type>::Get(m, I, args[I])...);
        };
        if constexpr (std::is_void_v<typename Tr::Ret>)
            call();
        else
            result = ToResult<typename Tr::Ret>(call());
    }(std::make_index_sequence<n>{});
}

template <class T> Object* InterfaceToObject(void* stored) { return ObjectOf(static_cast<T*>(stored)); }
template <class T> void* ObjectToInterface(Object* o) { return dynamic_cast<T*>(o); }
template <class T> Ref<Object> DefaultFactory()
{
    if constexpr (std::is_base_of_v<Object, T>)
        return New<T>();
    else
        return BoxValue(T{});
}

template <class T, class = void> struct HasBind : std::false_type {};
template <class T> struct HasBind<T, std::void_t<decltype(&T::Bind)>> : std::true_type {};
template <class T, class = void> struct HasSuper : std::false_type {};
template <class T> struct HasSuper<T, std::void_t<typename T::Super>> : std::true_type {};

template <class M, class C> int32_t MemberOffset(M C::*member)
{
    // A data-member pointer holds the member's offset (Itanium C++ ABI).
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t));
    std::ptrdiff_t off;
    std::memcpy(&off, &member, sizeof off);
    return static_cast<int32_t>(off);
}

} // namespace detail

class FieldBuilder
{
public:
    explicit FieldBuilder(FieldInfo& f) : m_Field(f) {}
    FieldBuilder& Private()
    {
        m_Field.m_Flags = (m_Field.m_Flags & ~FieldAttributes::AccessMask) | FieldAttributes::Private;
        return *this;
    }
    FieldBuilder& Protected()
    {
        m_Field.m_Flags = (m_Field.m_Flags & ~FieldAttributes::AccessMask) | FieldAttributes::Family;
        return *this;
    }
    FieldBuilder& ReadOnly()
    {
        m_Field.m_Flags |= FieldAttributes::InitOnly;
        return *this;
    }
    FieldBuilder& NonSerialized()
    {
        m_Field.m_Flags |= FieldAttributes::NotSerialized;
        return *this;
    }
    FieldBuilder& Attribute(Ref<Object> a)
    {
        m_Field.AddAttribute(std::move(a));
        return *this;
    }
    template <class A, class... Args> FieldBuilder& Attr(Args&&... args) { return Attribute(New<A>(std::forward<Args>(args)...)); }
    FieldInfo& Info() { return m_Field; }

private:
    FieldInfo& m_Field;
};

class MethodBuilder
{
public:
    explicit MethodBuilder(MethodInfo& m) : m_Method(m) {}
    MethodBuilder& Private()
    {
        m_Method.m_Flags = (m_Method.m_Flags & ~MethodAttributes::AccessMask) | MethodAttributes::Private;
        return *this;
    }
    MethodBuilder& Virtual()
    {
        m_Method.m_Flags |= MethodAttributes::Virtual;
        return *this;
    }
    MethodBuilder& Attribute(Ref<Object> a)
    {
        m_Method.AddAttribute(std::move(a));
        return *this;
    }
    template <class A, class... Args> MethodBuilder& Attr(Args&&... args) { return Attribute(New<A>(std::forward<Args>(args)...)); }
    MethodInfo& Info() { return m_Method; }

private:
    MethodInfo& m_Method;
};

// Fixed-size buffer support: the generated struct class of a buffer field.
struct ClassEditor;
void MakeFixedBuffer(ClassInfo& owner, FieldInfo& field, ClassInfo* (*element)(), int32_t length, int32_t size);

template <class T> class ClassBuilder
{
public:
    explicit ClassBuilder(ClassInfo& c) : m_Class(c) {}
    ClassInfo& Info() { return m_Class; }

    // An instance field of T (or of a base of T).
    template <class M, class C> FieldBuilder Field(std::string_view name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        FieldInfo& f = AddField(name, &detail::ResolveType<M>);
        f.m_Offset = detail::MemberOffset(static_cast<M T::*>(member)) + (std::is_base_of_v<Object, T> ? 0 : 16);
        return FieldBuilder(f);
    }
    template <class V> FieldBuilder StaticField(std::string_view name, V* address)
    {
        FieldInfo& f = AddField(name, &detail::ResolveType<V>);
        f.m_Flags |= FieldAttributes::Static;
        f.m_StaticAddress = address;
        return FieldBuilder(f);
    }
    // A fixed-size buffer (the managed `fixed E name[N]`): typed by its
    // generated struct, marked with FixedBufferAttribute.
    template <class E, size_t N, class C> FieldBuilder FixedBuffer(std::string_view name, E (C::*member)[N])
    {
        FieldInfo& f = AddField(name, nullptr);
        MakeFixedBuffer(m_Class, f, &detail::ResolveType<E>, static_cast<int32_t>(N), static_cast<int32_t>(sizeof(E) * N));
        f.m_Offset = detail::MemberOffset(static_cast<E (T::*)[N]>(member)) + (std::is_base_of_v<Object, T> ? 0 : 16);
        return FieldBuilder(f);
    }

    // A method: a member function pointer (instance) or a plain function
    // pointer (static). Parameter names are optional.
    template <class F> MethodBuilder Method(std::string_view name, F fn, std::initializer_list<const char*> paramNames = {})
    {
        using Tr = detail::Callable<F>;
        static_assert(sizeof(F) <= sizeof(MethodInfo::m_Storage));
        MethodInfo& m = m_Class.m_MethodStore.emplace_back();
        m.m_Name = std::string(name);
        m.m_DeclaringType = &m_Class;
        if constexpr (Tr::isStatic)
            m.m_Flags |= MethodAttributes::Static;
        [&]<size_t... I>(std::index_sequence<I...>) {
            (m.m_Parameters.push_back(detail::MakeParameter<typename detail::ArgAt<I, typename Tr::Args>::type>()), ...);
        }(std::make_index_sequence<Tr::Args::size>{});
        size_t i = 0;
        for (const char* pn : paramNames)
            if (i < m.m_Parameters.size())
                m.m_Parameters[i++].name = pn;
        if constexpr (!std::is_void_v<typename Tr::Ret>)
            m.m_ReturnType = &detail::ResolveType<std::remove_cvref_t<typename Tr::Ret>>;
        std::memcpy(m.m_Storage, &fn, sizeof(F));
        m.m_Invoker = &detail::InvokeThunk<F>;
        m_Class.m_Methods.push_back(&m);
        return MethodBuilder(m);
    }

    template <class I> ClassBuilder& Implements()
    {
        static_assert(std::is_base_of_v<I, T>, "a class implements only the interfaces it derives from");
        m_Class.m_Interfaces.push_back(TypeOf<I>::Get());
        return *this;
    }
    ClassBuilder& Attribute(Ref<Object> a)
    {
        m_Class.AddAttribute(std::move(a));
        return *this;
    }
    template <class A, class... Args> ClassBuilder& Attr(Args&&... args) { return Attribute(New<A>(std::forward<Args>(args)...)); }
    ClassBuilder& Serializable()
    {
        m_Class.m_TypeAttributes |= TypeAttributes::Serializable;
        return *this;
    }
    ClassBuilder& Abstract()
    {
        m_Class.m_TypeAttributes |= TypeAttributes::Abstract;
        m_Class.m_Factory = nullptr;
        return *this;
    }
    ClassBuilder& Sealed()
    {
        m_Class.m_TypeAttributes |= TypeAttributes::Sealed;
        return *this;
    }
    // A named value of an enum class.
    ClassBuilder& Value(std::string_view name, T value)
    {
        static_assert(std::is_enum_v<T>);
        m_Class.m_EnumValues.emplace_back(std::string(name), static_cast<int64_t>(value));
        return *this;
    }
    // The arguments of a generic instance (a class registered under a
    // "Name`N" name is an instance of that generic definition).
    template <class... A> ClassBuilder& GenericArguments();

private:
    FieldInfo& AddField(std::string_view name, TypeResolver type)
    {
        FieldInfo& f = m_Class.m_FieldStore.emplace_back();
        f.m_Name = std::string(name);
        f.m_DeclaringType = &m_Class;
        f.m_Type = type;
        m_Class.m_Fields.push_back(&f);
        return f;
    }
    ClassInfo& m_Class;
};

// Fills the parts of a class that follow from its C++ type.
template <class T> struct ClassSetup
{
    static void Apply(ClassInfo& c)
    {
        c.m_CppType = &typeid(T);
        if constexpr (std::is_enum_v<T>)
        {
            c.m_Kind = ClassKind::Enum;
            c.m_TypeCode = TypeCode::ValueType;
            c.m_TypeAttributes |= TypeAttributes::Sealed;
            c.m_UnderlyingType = TypeOf<std::underlying_type_t<T>>::Get();
            c.m_ValueSize = sizeof(T);
            c.m_InstanceSize = 16 + sizeof(T);
            c.m_Factory = &detail::DefaultFactory<T>;
        }
        else if constexpr (std::is_base_of_v<Object, T>)
        {
            static_assert(std::is_same_v<typename T::Self, T>, "the class needs its own MRT_CLASS line");
            c.m_Kind = ClassKind::Class;
            c.m_TypeCode = TypeCode::Class;
            c.m_InstanceSize = sizeof(T);
            if constexpr (std::is_abstract_v<T>)
                c.m_TypeAttributes |= TypeAttributes::Abstract;
            if constexpr (std::is_final_v<T>)
                c.m_TypeAttributes |= TypeAttributes::Sealed;
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                c.m_Factory = &detail::DefaultFactory<T>;
            if constexpr (!std::is_same_v<T, Object>)
                c.m_Parent = TypeOf<typename T::Super>::Get();
        }
        else if constexpr (std::is_polymorphic_v<T>)
        {
            c.m_Kind = ClassKind::Interface;
            c.m_TypeCode = TypeCode::Class;
            c.m_TypeAttributes |= TypeAttributes::Interface | TypeAttributes::Abstract;
            c.m_RefToObject = &detail::InterfaceToObject<T>;
            c.m_ObjectToRef = &detail::ObjectToInterface<T>;
        }
        else
        {
            // Plain data, or data with managed references that its own copy
            // and destruction keep counted (boxes copy through them).
            static_assert(std::is_trivially_copyable_v<T> || std::is_copy_constructible_v<T>,
                          "managed value types are copyable");
            c.m_HoldsReferences = !std::is_trivially_copyable_v<T>;
            c.m_Kind = ClassKind::ValueType;
            c.m_TypeCode = TypeCode::ValueType;
            c.m_TypeAttributes |= TypeAttributes::Sealed;
            c.m_ValueSize = sizeof(T);
            c.m_InstanceSize = 16 + sizeof(T);
            if constexpr (std::is_default_constructible_v<T>)
                c.m_Factory = &detail::DefaultFactory<T>;
        }
    }
};

// Registry edits that the templates above hand to the library.
struct ClassEditor
{
    static void Publish(detail::Atomic<ClassInfo*>& slot, ClassInfo& c, const std::type_info& type);
    static ClassInfo* CoreGeneric(const char* definition, std::initializer_list<ClassInfo*> arguments,
                                  const std::type_info& cppType, int32_t instanceSize, Ref<Object> (*factory)(),
                                  ClassInfo* itemsField, int32_t itemsOffset, int32_t sizeOffset);
    static void FixedBuffer(ClassInfo& owner, FieldInfo& field, ClassInfo* (*element)(), int32_t length, int32_t size);
    static void SetTypeCode(ClassInfo& c, int32_t code);
    static void MakeAbstract(ClassInfo& c);
    static void SetParent(ClassInfo& c, ClassInfo* parent);
    static void MakeGenericDefinition(ClassInfo& c);
};

template <class T> ClassBuilder<T> Assembly::Register(std::string_view ns, std::string_view name)
{
    ClassInfo& c = NewClass(ns, name);
    ClassSetup<T>::Apply(c);
    ClassEditor::Publish(ClassSlot<T>::info, c, typeid(T));
    ClassBuilder<T> b(c);
    if constexpr (detail::HasBind<T>::value)
    {
        // Only a Bind of T's own, not one inherited from a parent.
        if constexpr (std::is_same_v<decltype(&T::Bind), void (*)(ClassBuilder<T>&)>)
            T::Bind(b);
    }
    return b;
}

template <class T> template <class... A> ClassBuilder<T>& ClassBuilder<T>::GenericArguments()
{
    m_Class.m_GenericArguments = {TypeOf<A>::Get()...};
    return *this;
}

} // namespace mrt
