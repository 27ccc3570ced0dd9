// The root of every managed object, its intrusive reference counting and
// the one way of making objects, mrt::New.
//
// Layout: an object is its 16-byte header (vtable, ClassInfo*) followed by
// its fields, so the first field lies at offset 16 and a boxed value's data
// at +16. (A class that also derives from interfaces carries their table
// pointers after its parent's fields; reflection reports the true offsets.) The reference counts live in a 16-byte prefix in front of the
// object, outside the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "Platform/ManagedRuntime/Atomic.h"

// First line of every managed class: names the class and its managed parent
// (the C++ base that is a managed class). What follows it is public.
#define MRT_CLASS(Name, Base) \
public:                        \
    using Self = Name;         \
    using Super = Base;

namespace mrt {

class ClassInfo;
class Object;
class String;
template <class T> class Ref;
template <class T> class WeakRef;

[[noreturn]] void ThrowNullReference();
[[noreturn]] void ThrowInvalidCast(const Object* obj, const std::type_info& target);

// The class a C++ type stands for. Filled by registration; read by New,
// boxing and reflection.
template <class T> struct ClassSlot
{
    static inline detail::Atomic<ClassInfo*> info{nullptr};
};

namespace detail {

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};

struct ObjectPrefix
{
    Atomic<int32_t> strong;
    // Weak references plus one while any strong reference lives.
    Atomic<int32_t> weak;
    uint64_t reserved;
};
static_assert(sizeof(ObjectPrefix) == 16);

void* AllocateObject(size_t size);
void FreeObjectMemory(void* object);
void BeginConstruct(void* address, ClassInfo* klass);
void AbortConstruct(void* address);
void DestroyObject(Object* object);
void EnsureCoreLibrary();
[[noreturn]] void ThrowUnregistered(const std::type_info& type);

inline ObjectPrefix* PrefixOf(const Object* o)
{
    return reinterpret_cast<ObjectPrefix*>(const_cast<char*>(reinterpret_cast<const char*>(o)) - sizeof(ObjectPrefix));
}

} // namespace detail

// Class of a C++ type (value types, enums, interfaces, classes). The core
// library registers itself on first need; every other class must have been
// registered.
template <class T, class = void> struct TypeOf
{
    static ClassInfo* Get()
    {
        using D = std::remove_cv_t<T>;
        ClassInfo* c = ClassSlot<D>::info.LoadAcquire();
        if (c)
            return c;
        detail::EnsureCoreLibrary();
        c = ClassSlot<D>::info.LoadAcquire();
        if (!c)
            detail::ThrowUnregistered(typeid(D));
        return c;
    }
    // Null instead of throwing: for queries that may ask about anything.
    static ClassInfo* Find()
    {
        detail::EnsureCoreLibrary();
        return ClassSlot<std::remove_cv_t<T>>::info.LoadAcquire();
    }
};

class Object
{
public:
    using Self = Object;

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ClassInfo* GetClass() const noexcept { return m_Class; }

    virtual bool Equals(const Object* other) const { return this == other; }
    virtual int32_t GetHashCode() const;
    // The class's full name unless overridden.
    virtual Ref<String> ToString() const;
    // Formatting with a format string ("F2", "X8"...); IFormattable types
    // override it, everything else ignores the format.
    virtual Ref<String> ToString(const Ref<String>& format) const;

    int32_t GetReferenceCount() const noexcept { return detail::PrefixOf(this)->strong.LoadRelaxed(); }

private:
    ClassInfo* m_Class;
};
static_assert(sizeof(Object) == 16, "the managed object header is 16 bytes");

namespace detail {

// The start of the whole object. Interfaces are not Object-derived: they
// reach it through the complete-object cast (Object is always first).
template <class T> inline Object* ObjectOf(T* p) noexcept
{
    if constexpr (std::is_base_of_v<Object, T>)
        return const_cast<Object*>(static_cast<const Object*>(p));
    else
    {
        static_assert(std::is_polymorphic_v<T>, "managed interfaces are polymorphic");
        return p ? static_cast<Object*>(const_cast<void*>(dynamic_cast<const void*>(p))) : nullptr;
    }
}

inline void Retain(Object* o) noexcept { PrefixOf(o)->strong.AddRelaxed(1); }
inline void Release(Object* o) noexcept
{
    if (PrefixOf(o)->strong.SubtractAcquireRelease(1) == 1)
        DestroyObject(o);
}
bool TryRetain(Object* o) noexcept;
void RetainWeak(Object* o) noexcept;
void ReleaseWeak(Object* o) noexcept;

} // namespace detail

// Strong reference. Dereferencing a null Ref throws NullReferenceException.
template <class T> class Ref
{
public:
    using element_type = T;

    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : m_Ptr(p)
    {
        if (p)
            detail::Retain(detail::ObjectOf(p));
    }
    Ref(const Ref& o) noexcept : Ref(o.m_Ptr) {}
    Ref(Ref&& o) noexcept : m_Ptr(std::exchange(o.m_Ptr, nullptr)) {}
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.Get()))
    {
    }
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    Ref(Ref<U>&& o) noexcept : m_Ptr(static_cast<T*>(o.Detach()))
    {
    }
    // Interface references widen to Ref<Object>.
    // std::conjunction stops before asking about U when T is not Object, so an
    // incomplete U (a class still being declared) is never inspected.
    template <class U, std::enable_if_t<std::conjunction_v<std::is_same<T, Object>, std::negation<std::is_convertible<U*, T*>>, std::is_polymorphic<U>>, int> = 0>
    Ref(const Ref<U>& o) noexcept : Ref(detail::ObjectOf(o.Get()))
    {
    }
    ~Ref()
    {
        if (m_Ptr)
            detail::Release(detail::ObjectOf(m_Ptr));
    }
    Ref& operator=(const Ref& o) noexcept
    {
        Ref(o).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept
    {
        Ref(std::move(o)).Swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept
    {
        Ref().Swap(*this);
        return *this;
    }

    T* operator->() const
    {
        if (!m_Ptr)
            ThrowNullReference();
        return m_Ptr;
    }
    T& operator*() const { return *operator->(); }
    T* Get() const noexcept { return m_Ptr; }
    explicit operator bool() const noexcept { return m_Ptr != nullptr; }

    // Takes over a count the caller already holds.
    static Ref Adopt(T* p) noexcept
    {
        Ref r;
        r.m_Ptr = p;
        return r;
    }
    T* Detach() noexcept { return std::exchange(m_Ptr, nullptr); }
    void Swap(Ref& o) noexcept { std::swap(m_Ptr, o.m_Ptr); }

private:
    T* m_Ptr = nullptr;
};

template <class T, class U> bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept
{
    return detail::ObjectOf(a.Get()) == detail::ObjectOf(b.Get());
}
template <class T> bool operator==(const Ref<T>& a, std::nullptr_t) noexcept { return !a; }

// Weak reference: sees the object die, never keeps it alive.
template <class T> class WeakRef
{
public:
    WeakRef() noexcept = default;
    WeakRef(const Ref<T>& r) noexcept { Assign(r.Get()); }
    WeakRef(const WeakRef& o) noexcept { Copy(o); }
    WeakRef& operator=(const WeakRef& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            Copy(o);
        }
        return *this;
    }
    WeakRef& operator=(const Ref<T>& r) noexcept
    {
        Reset();
        Assign(r.Get());
        return *this;
    }
    ~WeakRef() { Reset(); }

    // A strong reference, null once the object has died.
    Ref<T> Lock() const noexcept
    {
        if (m_Object && detail::TryRetain(m_Object))
            return Ref<T>::Adopt(m_Ptr);
        return nullptr;
    }
    bool IsAlive() const noexcept { return m_Object && detail::PrefixOf(m_Object)->strong.LoadAcquire() > 0; }
    void Reset() noexcept
    {
        if (m_Object)
            detail::ReleaseWeak(m_Object);
        m_Object = nullptr;
        m_Ptr = nullptr;
    }

private:
    void Assign(T* p) noexcept
    {
        if (!p)
            return;
        m_Ptr = p;
        m_Object = detail::ObjectOf(p);
        detail::RetainWeak(m_Object);
    }
    void Copy(const WeakRef& o) noexcept
    {
        m_Ptr = o.m_Ptr;
        m_Object = o.m_Object;
        if (m_Object)
            detail::RetainWeak(m_Object);
    }
    T* m_Ptr = nullptr;
    Object* m_Object = nullptr;
};

// Makes a managed object. The object's class is the one registered for T.
template <class T, class... A> Ref<T> New(A&&... args)
{
    static_assert(std::is_base_of_v<Object, T>, "mrt::New makes managed objects");
    ClassInfo* klass = TypeOf<T>::Get();
    void* mem = detail::AllocateObject(sizeof(T));
    detail::BeginConstruct(mem, klass);
    T* obj;
    try
    {
        obj = ::new (mem) T(std::forward<A>(args)...);
    }
    catch (...)
    {
        detail::AbortConstruct(mem);
        detail::FreeObjectMemory(mem);
        throw;
    }
    return Ref<T>::Adopt(obj);
}

namespace detail {

// Objects with storage after their fields (strings, arrays). The caller
// placement-constructs the trailing part in T's constructor.
template <class T, class... A> Ref<T> NewWithExtra(ClassInfo* klass, size_t extra, A&&... args)
{
    void* mem = AllocateObject(sizeof(T) + extra);
    BeginConstruct(mem, klass);
    T* obj;
    try
    {
        obj = ::new (mem) T(std::forward<A>(args)...);
    }
    catch (...)
    {
        AbortConstruct(mem);
        FreeObjectMemory(mem);
        throw;
    }
    return Ref<T>::Adopt(obj);
}

} // namespace detail

// Casts. As: null when the object is not a T. Cast: InvalidCastException
// when it is not (null stays null). Is: type test.
template <class T, class U> Ref<T> As(const Ref<U>& r) noexcept
{
    if constexpr (std::is_convertible_v<U*, T*>)
        return r;
    else
        return Ref<T>(dynamic_cast<T*>(r.Get()));
}
template <class T, class U> Ref<T> Cast(const Ref<U>& r)
{
    if (!r)
        return nullptr;
    Ref<T> t = As<T>(r);
    if (!t)
        ThrowInvalidCast(detail::ObjectOf(r.Get()), typeid(T));
    return t;
}
template <class T, class U> bool Is(const Ref<U>& r) noexcept { return As<T>(r) != nullptr; }

// A reference to the object itself from inside a member function.
template <class T> Ref<T> RefTo(T* self) noexcept { return Ref<T>(self); }

// Boxed value: a managed object whose class is the value's class, data at +16.
template <class T> class Box final : public Object
{
public:
    explicit Box(const T& v) : value(v) {}
    Ref<String> ToString() const override;
    Ref<String> ToString(const Ref<String>& format) const override;
    bool Equals(const Object* other) const override;
    int32_t GetHashCode() const override;
    T value;
};

template <class T> struct TypeOf<Box<T>>
{
    static ClassInfo* Get() { return TypeOf<T>::Get(); }
    static ClassInfo* Find() { return TypeOf<T>::Find(); }
};
template <class T> struct TypeOf<Ref<T>>
{
    static ClassInfo* Get() { return TypeOf<T>::Get(); }
    static ClassInfo* Find() { return TypeOf<T>::Find(); }
};

[[noreturn]] void ThrowUnboxMismatch(const Object* obj, ClassInfo* expected);

// The boxed value; InvalidCastException when the object holds another type,
// NullReferenceException for null.
template <class T> T& Unbox(const Ref<Object>& obj)
{
    Object* o = obj.operator->();
    if (o->GetClass() != TypeOf<T>::Get())
        ThrowUnboxMismatch(o, TypeOf<T>::Get());
    return static_cast<Box<T>*>(o)->value;
}

// Address of a boxed value's data: the object start + 16.
inline void* UnboxAddress(Object* o) noexcept { return reinterpret_cast<char*>(o) + sizeof(Object); }

} // namespace mrt
