/*
 * Builds the class descriptions that reflection reads, and answers lookups by name, by type and by
 * member. Registration runs in steps: NewClass makes and indexes an empty class, the header's
 * templates fill it from its C++ type, and Publish claims the type's slot and completes the parent
 * and type code. Array, generic and fixed-buffer classes are made on demand instead. Edits to the
 * registry's tables run under one recursive lock, while member lookups walk plain pointers without
 * it. Classes are compared by address throughout, so one type must have one ClassInfo.
 */
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/RegistryState.h"

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Invoke.h"

namespace mrt {

// ---- attributes, types, members --------------------------------------------

Ref<Object> AttributeHolder::GetAttribute(const ClassInfo* attributeClass) const
{
    // The order of attachment decides which of several matches wins. Passing false keeps the test
    // on the parent chain, so interfaces of an attribute are not searched.
    for (const Ref<Object>& a : m_Attributes)
        if (a && a->GetClass() && a->GetClass()->IsSubclassOf(attributeClass, false))
            return a;
    return nullptr;
}

Ref<String> Type::ToString() const { return String::FromUtf8(m_Class ? m_Class->FullName() : std::string()); }

// A class set directly wins over the resolver; fixed buffers and the core generic fields use that,
// having no resolver of their own. The resolver runs at each query, so binding a field does not
// need its type yet.
ClassInfo* FieldInfo::GetType() const { return m_FixedType ? m_FixedType : (m_Type ? m_Type() : nullptr); }

int32_t FieldInfo::TypeCode() const
{
    ClassInfo* t = GetType();
    // A field whose type does not resolve reports Void instead of failing.
    return t ? t->TypeCode() : TypeCode::Void;
}

std::string MethodInfo::Signature() const
{
    std::string s = m_Name + "(";
    for (size_t i = 0; i < m_Parameters.size(); ++i)
    {
        if (i)
            s += ",";
        ClassInfo* t = m_Parameters[i].GetType();
        // An unresolved parameter type shows as "?", so a signature can still be built for an
        // error message.
        s += t ? t->FullName() : std::string("?");
        if (m_Parameters[i].isByRef)
            s += "&";
    }
    return s + ")";
}

Ref<Object> MethodInfo::Invoke(void* target, void* const* args, Ref<Exception>* exception) const
{
    return mrt::Invoke(this, target, args, exception);
}

// ---- classes ---------------------------------------------------------------

std::string ClassInfo::FullName() const
{
    // The element's name comes first, by recursion, then rank - 1 commas: rank 1 gives "[]" and
    // rank 3 gives "[,,]".
    if (m_ElementClass)
        return m_ElementClass->FullName() + (m_Rank <= 1 ? "[]" : "[" + std::string(static_cast<size_t>(m_Rank - 1), ',') + "]");
    // The namespace comes from the outermost class, since NewClass leaves it empty on nested ones.
    if (m_DeclaringType)
        return m_DeclaringType->FullName() + "/" + m_Name;
    return m_Namespace.empty() ? m_Name : m_Namespace + "." + m_Name;
}

ClassInfo* ClassInfo::FindNestedType(std::string_view name) const
{
    for (ClassInfo* n : m_Nested)
        if (n->m_Name == name)
            return n;
    return nullptr;
}

FieldInfo* ClassInfo::FindField(std::string_view name) const
{
    // The nearest class wins, so a field declared here hides one of the same name in a parent.
    for (const ClassInfo* c = this; c; c = c->m_Parent)
        for (FieldInfo* f : c->m_Fields)
            if (f->m_Name == name)
                return f;
    return nullptr;
}

MethodInfo* ClassInfo::FindMethod(std::string_view name, int32_t count, uint32_t filter) const
{
    for (const ClassInfo* c = this; c; c = c->m_Parent)
    {
        for (MethodInfo* m : c->m_Methods)
        {
            if (m->m_Name != name)
                continue;
            // A negative count turns this test off; 0 is a real count and matches only methods
            // without parameters.
            if (count >= 0 && m->ParameterCount() != count)
                continue;
            if ((filter & MethodFilter::NoStatic) && m->IsStatic())
                continue;
            if ((filter & MethodFilter::NoInstance) && !m->IsStatic())
                continue;
            if ((filter & MethodFilter::NoParameters) && m->ParameterCount() > 0)
                continue;
            return m;
        }
        // The break comes after a full pass over this class's methods, so DeclaredOnly cuts off
        // just the parents.
        if (filter & MethodFilter::DeclaredOnly)
            break;
    }
    return nullptr;
}

MethodInfo* ClassInfo::FindOverride(const MethodInfo* method) const
{
    if (!method)
        return nullptr;
    // The walk starts at the object's own class, so the most derived match is found first.
    // Parameter types must be the same ClassInfo, not merely compatible ones, so an overload
    // taking a parent type does not count as the override.
    for (const ClassInfo* c = this; c; c = c->m_Parent)
        for (MethodInfo* m : c->m_Methods)
        {
            if (m->m_Name != method->m_Name || m->ParameterCount() != method->ParameterCount() || m->IsStatic())
                continue;
            bool same = true;
            for (int32_t i = 0; i < m->ParameterCount() && same; ++i)
                same = m->Parameter(i).GetType() == method->Parameter(i).GetType();
            if (same)
                return m;
        }
    // With no match the method stands for itself, so a non-null argument never gives a null
    // result.
    return const_cast<MethodInfo*>(method);
}

namespace {
// The search through the interfaces, kept apart: the walk of the parents
// alone, which every call through a method's receiver check makes, then has
// no registers to save.
[[gnu::noinline]] bool ReachesInterface(const ClassInfo* klass, const ClassInfo* other) noexcept
{
    for (const ClassInfo* c = klass; c; c = c->Parent())
    {
        if (c == other)
            return true;
        // An interface can lead to others in two ways: through its own interface list and through
        // its parent. Both are followed by recursion, and the tests for an empty list and a null
        // parent end it without a further call at the common leaf.
        for (const ClassInfo* i : c->Interfaces())
            if (i == other || (!i->Interfaces().empty() && i->IsSubclassOf(other, true)) ||
                (i->Parent() != nullptr && i->Parent()->IsSubclassOf(other, true)))
                return true;
    }
    return false;
}
} // namespace

bool ClassInfo::IsSubclassOf(const ClassInfo* other, bool includeInterfaces) const noexcept
{
    if (!other)
        return false;
    // Interfaces lead only to interfaces: a class is found on the parent
    // chain alone.
    if (includeInterfaces && other->IsInterface())
        return ReachesInterface(this, other);
    for (const ClassInfo* c = this; c; c = c->m_Parent)
        if (c == other)
            return true;
    return false;
}

bool ClassInfo::HasParent(const ClassInfo* other) const noexcept
{
    // A null argument gives false, because the loop ends before c could equal null.
    for (const ClassInfo* c = this; c; c = c->m_Parent)
        if (c == other)
            return true;
    return false;
}

Ref<Object> ClassInfo::CreateInstance() const
{
    // The factory is null for abstract classes, for C++ types without a default constructor, and
    // for classes such as arrays that no C++ type filled in.
    if (!m_Factory)
        Throw<MissingMethodException>("No parameterless constructor defined for type '" + FullName() + "'.");
    return m_Factory();
}

Ref<Type> ClassInfo::GetTypeObject() const
{
    Type* t = m_TypeObject.LoadAcquire();
    if (!t)
    {
        // One per class, kept for the life of the class.
        Ref<Type> made = New<Type>(const_cast<ClassInfo*>(this));
        Type* expected = nullptr;
        // Threads may race to make the object. The winner's Detach leaves one reference owned by
        // the slot; a loser uses the pointer that the failed exchange put in expected, and its own
        // object goes with made.
        if (m_TypeObject.CompareExchangeStrong(expected, made.Get()))
            t = made.Detach();
        else
            t = expected;
    }
    return Ref<Type>(t);
}

void* ClassInfo::ObjectToReference(Object* obj) const noexcept
{
    // The subclass test includes interfaces, so for an interface class this accepts objects that
    // implement it.
    if (!obj || !obj->GetClass()->IsSubclassOf(this))
        return nullptr;
    // An interface slot holds the interface pointer, which may differ from the object's address,
    // so it needs the class's converter. Other classes store the object pointer itself.
    return m_ObjectToRef ? m_ObjectToRef(obj) : static_cast<void*>(obj);
}

// ---- assemblies and the registry -------------------------------------------

static std::string Key(std::string_view ns, std::string_view name)
{
    // The zero byte keeps the two parts apart: without it, namespace "A" with name "BC" and
    // namespace "AB" with name "C" would share the key "ABC".
    std::string k(ns);
    k.push_back('\0');
    k.append(name);
    return k;
}

ClassInfo* Assembly::FindClass(std::string_view ns, std::string_view name) const
{
    // Only the outermost class is in the index. For "A/B/C" the map finds "A", then the loop looks
    // up "B" among its nested types and "C" among those of "B". A missing step ends the loop with
    // null.
    size_t slash = name.find('/');
    auto it = m_ByName->map.find(Key(ns, name.substr(0, slash)));
    if (it == m_ByName->map.end())
        return nullptr;
    ClassInfo* c = it->second;
    while (c && slash != std::string_view::npos)
    {
        name.remove_prefix(slash + 1);
        slash = name.find('/');
        c = c->FindNestedType(name.substr(0, slash));
    }
    return c;
}

ClassInfo& Assembly::NewClass(std::string_view ns, std::string_view name)
{
    // The lock must be recursive, because NewDetachedClass takes it again.
    std::lock_guard<std::recursive_mutex> lock(Registry::Get().m_State->mutex);
    ClassInfo& c = Registry::Get().NewDetachedClass();
    c.m_Assembly = this;
    // The split is at the last slash: "A/B/C" gives the own name "C" and the outer class "A/B",
    // which must already be registered.
    size_t slash = name.rfind('/');
    std::string_view own = slash == std::string_view::npos ? name : name.substr(slash + 1);
    c.m_Name = std::string(own);
    if (slash != std::string_view::npos)
    {
        ClassInfo* outer = FindClass(ns, name.substr(0, slash));
        if (!outer)
            Throw<InvalidOperationException>("the outer class of " + std::string(name) + " is not registered");
        if (outer->FindNestedType(own))
            Throw<InvalidOperationException>("class " + std::string(ns) + "." + std::string(name) + " is registered twice");
        c.m_DeclaringType = outer;
        c.m_TypeAttributes = TypeAttributes::NestedPublic;
        // A nested class is reached through its outer class and listed in the assembly, but gets
        // no index entry of its own.
        outer->m_Nested.push_back(&c);
        m_Classes.push_back(&c);
        return c;
    }
    c.m_Namespace = std::string(ns);
    std::string key = Key(ns, own);
    auto it = m_ByName->map.find(key);
    // This test comes before the duplicate check, since several instances share one name. The
    // first "Pair`2" creates the definition and indexes it; a later "Pair`2" finds that entry and
    // only links a new instance to it. The instance itself enters neither the index nor the class
    // list.
    if (own.find('`') != std::string_view::npos)
    {
        // A generic instance: the name finds its definition.
        ClassInfo* def;
        if (it == m_ByName->map.end())
        {
            ClassInfo& d = Registry::Get().NewDetachedClass();
            d.m_Assembly = this;
            d.m_Name = c.m_Name;
            d.m_Namespace = c.m_Namespace;
            d.m_IsGenericDefinition = true;
            m_ByName->map.emplace(key, &d);
            m_Classes.push_back(&d);
            def = &d;
        }
        else
            def = it->second;
        c.m_GenericDefinition = def;
        return c;
    }
    if (it != m_ByName->map.end())
        Throw<InvalidOperationException>("class " + std::string(ns) + "." + std::string(name) + " is registered twice");
    m_ByName->map.emplace(std::move(key), &c);
    m_Classes.push_back(&c);
    return c;
}

ClassInfo& Assembly::AddClass(std::string_view ns, std::string_view name, ClassKind kind)
{
    ClassInfo& c = NewClass(ns, name);
    c.m_Kind = kind;
    // For a name with an arity mark NewClass returns an instance, while the caller wants the
    // definition behind it. A nested class has no such link, hence the second test.
    if (name.find('`') != std::string_view::npos && c.m_GenericDefinition)
        return *c.m_GenericDefinition;
    // Value types, enums and interfaces start without a parent.
    c.m_Parent = kind == ClassKind::Class ? TypeOf<Object>::Get() : nullptr;
    return c;
}

Registry::Registry() : m_State(new State) {}

Registry& Registry::Get()
{
    // The registry is allocated once and never deleted, so class pointers stay valid even while
    // static objects are being destroyed.
    static Registry* s_Registry = new Registry();
    return *s_Registry;
}

ClassInfo& Registry::NewDetachedClass()
{
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    // Callers keep the address of the new class in maps, lists and other classes, so it must never
    // move.
    return m_State->detached.emplace_back();
}

Assembly& Registry::AddAssembly(std::string_view fileName)
{
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    // The core library is always the first assembly.
    if (m_State->order.empty() && fileName != "mscorlib.dll")
        CoreLibrary();
    // Adding a known name returns the existing assembly, so its classes and index are kept.
    for (Assembly* a : m_State->order)
        if (a->m_Name == fileName)
            return *a;
    Assembly& a = m_State->assemblies.emplace_back();
    a.m_Name = std::string(fileName);
    a.m_ByName = &m_State->indexes.emplace_back();
    m_State->order.push_back(&a);
    return a;
}

Assembly* Registry::FindAssembly(std::string_view name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    for (Assembly* a : m_State->order)
    {
        std::string_view n = a->m_Name;
        if (n == name)
            return a;
        // "Game" finds "Game.dll". The size test excludes a file named just ".dll", whose stem
        // would be empty.
        if (n.size() > 4 && n.substr(n.size() - 4) == ".dll" && n.substr(0, n.size() - 4) == name)
            return a;
    }
    return nullptr;
}

std::vector<Assembly*> Registry::Assemblies() const
{
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    // The caller gets a copy of the list and can walk it after the lock is released.
    return m_State->order;
}

ClassInfo* Registry::FindClass(std::string_view assembly, std::string_view ns, std::string_view name) const
{
    Assembly* a = FindAssembly(assembly);
    return a ? a->FindClass(ns, name) : nullptr;
}

ClassInfo* Registry::ArrayClass(ClassInfo* element, int32_t rank)
{
    if (!element)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    // Element and rank together identify an array class. Returning the stored one keeps comparison
    // by address valid for arrays too.
    const std::pair<ClassInfo*, int32_t> key(element, rank);
    auto it = m_State->arrays.find(key);
    if (it != m_State->arrays.end())
        return it->second;
    ClassInfo& c = NewDetachedClass();
    c.m_Name = element->m_Name + "[]";
    c.m_Namespace = element->m_Namespace;
    c.m_Assembly = element->m_Assembly;
    c.m_ElementClass = element;
    c.m_Rank = rank;
    c.m_TypeCode = rank == 1 ? TypeCode::SzArray : 0x14;
    c.m_TypeAttributes = TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::Serializable;
    c.m_Parent = CoreLibrary().FindClass("System", "Array");
    // This covers only the part before the elements; their bytes are added when an array is
    // allocated.
    c.m_InstanceSize = static_cast<int32_t>(ArrayBase::kDataOffset);
    m_State->arrays.emplace(key, &c);
    return &c;
}

ClassInfo* Registry::GenericInstance(ClassInfo* definition, const std::vector<ClassInfo*>& arguments)
{
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    // The key joins class addresses in argument order: a definition at 4096 with arguments at 8192
    // and 12288 gives "4096,8192,12288". Swapped arguments therefore make a different instance.
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(definition));
    for (ClassInfo* a : arguments)
        key += "," + std::to_string(reinterpret_cast<uintptr_t>(a));
    auto it = m_State->generics.find(key);
    if (it != m_State->generics.end())
        return it->second;
    ClassInfo& c = NewDetachedClass();
    c.m_Name = definition->m_Name;
    c.m_Namespace = definition->m_Namespace;
    c.m_Assembly = definition->m_Assembly;
    c.m_Kind = definition->m_Kind;
    // Parent, kind and attributes are copied as they stand now; a later change to the definition
    // does not reach this instance.
    c.m_Parent = definition->m_Parent;
    c.m_TypeAttributes = definition->m_TypeAttributes;
    c.m_GenericDefinition = definition;
    c.m_GenericArguments = arguments;
    c.m_TypeCode = TypeCode::GenericInst;
    m_State->generics.emplace(std::move(key), &c);
    return &c;
}

ClassInfo* Registry::CreateOnce(detail::Atomic<ClassInfo*>& slot, ClassInfo* (*make)())
{
    std::lock_guard<std::recursive_mutex> lock(m_State->mutex);
    // The slot is read again under the lock, as another thread may have filled it while this one
    // waited. It is stored only after make returns, so a reader of the slot gets a finished class.
    ClassInfo* c = slot.LoadAcquire();
    if (!c)
    {
        c = make();
        slot.StoreRelease(c);
    }
    return c;
}

void ClassEditor::Publish(detail::Atomic<ClassInfo*>& slot, ClassInfo& c, const std::type_info& type)
{
    ClassInfo* expected = nullptr;
    // Claiming the slot comes first, so a second registration of the same C++ type throws before
    // any parent or definition is changed.
    if (!slot.CompareExchangeStrong(expected, &c))
        Throw<InvalidOperationException>(std::string("C++ type ") + type.name() + " is registered twice");
    // Value types have no C++ base to take a parent from, so it is looked up by name here. The
    // core class must already be registered, or the parent stays null.
    if (!c.m_Parent && c.IsValueType() && c.m_Assembly)
    {
        Assembly& core = Registry::Get().CoreLibrary();
        c.m_Parent = core.FindClass("System", c.IsEnum() ? "Enum" : "ValueType");
    }
    // A null parent marks a definition that is not filled in yet. The first instance with a parent
    // completes it, and later instances leave it alone.
    if (c.m_GenericDefinition && c.m_GenericDefinition->m_Parent == nullptr)
    {
        c.m_GenericDefinition->m_Kind = c.m_Kind;
        c.m_GenericDefinition->m_Parent = c.m_Parent;
        c.m_GenericDefinition->m_TypeAttributes = c.m_TypeAttributes;
        c.m_GenericDefinition->m_TypeCode = c.m_TypeCode;
    }
    // This must follow the copy above, so that the definition receives the plain type code and not
    // GenericInst.
    if (c.m_GenericDefinition)
        c.m_TypeCode = TypeCode::GenericInst;
}

void MakeFixedBuffer(ClassInfo& owner, FieldInfo& field, ClassInfo* (*element)(), int32_t length, int32_t size)
{
    ClassEditor::FixedBuffer(owner, field, element, length, size);
}

void ClassEditor::FixedBuffer(ClassInfo& owner, FieldInfo& field, ClassInfo* (*element)(), int32_t length, int32_t size)
{
    // The managed compiler's form: a nested struct "<name>e__FixedBuffer"
    // holding one "FixedElementField" of the element type.
    ClassInfo* elem = element();
    // The element class is resolved before the lock is taken; from here on the new class and its
    // owner are edited together.
    std::lock_guard<std::recursive_mutex> lock(Registry::Get().m_State->mutex);
    ClassInfo& gen = Registry::Get().NewDetachedClass();
    gen.m_Name = "<" + field.Name() + ">e__FixedBuffer";
    gen.m_Assembly = owner.m_Assembly;
    gen.m_DeclaringType = &owner;
    gen.m_Kind = ClassKind::ValueType;
    gen.m_TypeCode = TypeCode::ValueType;
    gen.m_TypeAttributes = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    gen.m_ValueSize = size;
    // The 16 bytes are the object header. A buffer of eight 4-byte elements has size 32 and an
    // instance size of 48.
    gen.m_InstanceSize = 16 + size;
    gen.m_Parent = Registry::Get().CoreLibrary().FindClass("System", "ValueType");
    FieldInfo& inner = gen.m_FieldStore.emplace_back();
    inner.m_Name = "FixedElementField";
    inner.m_DeclaringType = &gen;
    inner.m_FixedType = elem;
    inner.m_Offset = 16;
    gen.m_Fields.push_back(&inner);
    owner.m_Nested.push_back(&gen);
    // The field was added with a null resolver, so this is what gives it a type.
    field.m_FixedType = &gen;
    field.AddAttribute(New<FixedBufferAttribute>(elem, length));
}

namespace detail {

ClassInfo* ArrayClassOf(ClassInfo* element) { return Registry::Get().ArrayClass(element, 1); }

void CheckArrayLength(int64_t length)
{
    // Zero is a valid length, and 2147483591 is the largest accepted. Callers check before
    // multiplying by the element size.
    if (length < 0)
        Throw<OverflowException>("Arithmetic operation resulted in an overflow.");
    if (length > 0x7FFFFFC7)
        Throw<OutOfMemoryException>("Array dimensions exceeded supported range.");
}

ClassInfo* CoreGenericInstance(const char* definition, std::initializer_list<ClassInfo*> arguments,
                               const std::type_info& cppType, int32_t instanceSize, Ref<Object> (*factory)(),
                               ClassInfo* itemsField, int32_t itemsOffset, int32_t sizeOffset)
{
    return ClassEditor::CoreGeneric(definition, arguments, cppType, instanceSize, factory, itemsField, itemsOffset, sizeOffset);
}

} // namespace detail

ClassInfo* ClassEditor::CoreGeneric(const char* definition, std::initializer_list<ClassInfo*> arguments,
                                    const std::type_info& cppType, int32_t instanceSize, Ref<Object> (*factory)(),
                                    ClassInfo* itemsField, int32_t itemsOffset, int32_t sizeOffset)
{
    Registry& r = Registry::Get();
    std::lock_guard<std::recursive_mutex> lock(r.m_State->mutex);
    ClassInfo* def = r.CoreLibrary().FindClass("System.Collections.Generic", definition);
    ClassInfo* c = r.GenericInstance(def, std::vector<ClassInfo*>(arguments));
    // A set C++ type marks an instance that is already filled. Going on would append its fields a
    // second time.
    if (c->m_CppType)
        return c;
    c->m_CppType = &cppType;
    c->m_InstanceSize = instanceSize;
    c->m_Factory = factory;
    c->m_TypeAttributes |= TypeAttributes::Serializable | TypeAttributes::Sealed;
    if (itemsField)
    {
        auto add = [&](const char* name, ClassInfo* type, int32_t offset) {
            FieldInfo& f = c->m_FieldStore.emplace_back();
            f.m_Name = name;
            f.m_DeclaringType = c;
            f.m_FixedType = type;
            f.m_Offset = offset;
            f.m_Flags = FieldAttributes::Private;
            c->m_Fields.push_back(&f);
        };
        ClassInfo* i32 = TypeOf<int32_t>::Get();
        add("_items", itemsField, itemsOffset);
        add("_size", i32, sizeOffset);
        // The version must lie directly after the 4-byte size: with the size at offset 24 it is
        // read at 28.
        add("_version", i32, sizeOffset + 4);
    }
    return c;
}

// ---- arrays -----------------------------------------------------------------

Ref<ArrayBase> ArrayBase::New(ClassInfo* elementClass, int64_t length)
{
    if (!elementClass)
        Throw<ArgumentNullException>("elementClass");
    detail::CheckArrayLength(length);
    ClassInfo* arrayClass = Registry::Get().ArrayClass(elementClass, 1);
    // A registered maker builds the array as its C++ type, and is tried first because it also
    // handles elements that the untyped path below must refuse.
    if (auto maker = arrayClass->m_ArrayMaker.LoadAcquire())
        return maker(length);
    // Untyped storage would copy and free such values by bytes.
    if (elementClass->HoldsReferences())
        Throw<NotSupportedException>("an array of a value type with references needs its C++ element type");
    size_t size = static_cast<size_t>(elementClass->ValueSize());
    // Ten elements of 4 bytes ask for 40 extra bytes behind the array object; references take 8
    // bytes each.
    return detail::NewWithExtra<ArrayBase>(arrayClass, size * static_cast<size_t>(length), length);
}

void detail_SetArrayMaker(ClassInfo* arrayClass, Ref<ArrayBase> (*maker)(int64_t))
{
    if (arrayClass)
        arrayClass->m_ArrayMaker.StoreRelease(maker);
}

ClassInfo* ArrayBase::ElementClass() const noexcept { return GetClass()->ElementClass(); }
int32_t ArrayBase::ElementSize() const noexcept { return GetClass()->ElementSize(); }

ArrayBase::~ArrayBase()
{
    ClassInfo* e = ElementClass();
    // Elements that are values own no references that this untyped code could release.
    if (!e || !e->IsReferenceType())
        return;
    void** slots = static_cast<void**>(Data());
    // Each filled slot owns one reference. An interface pointer is turned back into its object
    // before the release.
    for (int64_t i = 0; i < m_Length; ++i)
        if (slots[i])
            detail::Release(e->ReferenceToObject(slots[i]));
}

void ArrayBase::ThrowIndex(int64_t, int64_t) { Throw<IndexOutOfRangeException>(); }

void ArrayBase::SetReference(int32_t index, const Ref<Object>& value)
{
    ClassInfo* e = ElementClass();
    if (!e->IsReferenceType())
        Throw<InvalidOperationException>("the array holds values, not references");
    // Widening a negative index to unsigned makes it huge, so one comparison rejects both ends: -1
    // becomes 18446744073709551615.
    if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(m_Length))
        ThrowIndex(index, m_Length);
    void* stored = nullptr;
    if (value)
    {
        // The type is checked before the slot is touched, so a failed store leaves the array as it
        // was. A null value skips the check and clears the slot.
        stored = e->ObjectToReference(value.Get());
        if (!stored)
            Throw<InvalidCastException>("Attempted to access an element as a type incompatible with the array.");
        detail::Retain(value.Get());
    }
    void** slot = static_cast<void**>(Data()) + index;
    void* old = *slot;
    *slot = stored;
    // The old reference goes last. The new one is already counted and stored, so putting the same
    // object back cannot free it, and a destructor run from here sees the updated slot.
    if (old)
        detail::Release(e->ReferenceToObject(old));
}

Ref<Object> ArrayBase::GetReference(int32_t index) const
{
    ClassInfo* e = ElementClass();
    if (!e->IsReferenceType())
        Throw<InvalidOperationException>("the array holds values, not references");
    if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(m_Length))
        ThrowIndex(index, m_Length);
    void* stored = static_cast<void* const*>(Data())[index];
    // The stored pointer may be an interface pointer, so it is converted before it is wrapped.
    return stored ? Ref<Object>(e->ReferenceToObject(stored)) : nullptr;
}

} // namespace mrt

namespace mrt::detail {

static std::string ClassNameOf(const Object* o)
{
    // A null object is named "null", so the messages below can be built for it as well.
    return o && o->GetClass() ? o->GetClass()->FullName() : std::string("null");
}

void ThrowBadTarget(const MethodInfo& m, const Object* target)
{
    Throw<ArgumentException>("Object of type " + ClassNameOf(target) + " does not match target type " +
                             (m.DeclaringType() ? m.DeclaringType()->FullName() : std::string("?")) + ".");
}

void ThrowBadArgument(const MethodInfo& m, size_t index, const Object* arg)
{
    // An index past the parameter list gives "?" in the message instead of reading out of range.
    ClassInfo* want = index < m.Parameters().size() ? m.Parameters()[index].GetType() : nullptr;
    Throw<ArgumentException>("Object of type " + ClassNameOf(arg) + " cannot be converted to type " +
                             (want ? want->FullName() : std::string("?")) + ".");
}

void ThrowMissingArgument(const MethodInfo& m, size_t index)
{
    // The index counts from zero, as in "argument 0 of Set(System.Int32)".
    Throw<ArgumentNullException>("argument " + std::to_string(index) + " of " + m.Signature(), "no argument pointer was given");
}

} // namespace mrt::detail
