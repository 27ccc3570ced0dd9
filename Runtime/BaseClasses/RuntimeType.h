#pragma once

// Static type records of the engine classes and the registry that numbers
// them. Indices are assigned depth-first so that every class's descendants
// occupy one contiguous range: "is e a T" is the single unsigned comparison
// (e - t) < descendantCount.

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;

// How a factory's object is registered (ProduceObjectOfType).
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
    kCreateObjectDefaultNoLock = 2,
};

typedef Object* (*RuntimeTypeFactory)(MemLabelId label, ObjectCreationMode mode);
typedef void (*RuntimeTypeStaticFunction)();

struct RuntimeTypeAttribute
{
    uint64_t kindKey;
    const void* value;
};

struct RuntimeTypeRecord
{
    static constexpr uint32_t kUndefinedRuntimeTypeIndex = 0x80000000u;

    const RuntimeTypeRecord* base;
    RuntimeTypeFactory factory;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t persistentTypeID;
    int32_t size;
    uint32_t runtimeTypeIndex;
    uint32_t descendantCount;
    uint8_t isAbstract;
    uint8_t isSealed;
    uint8_t isEditorOnly;
    uint8_t isStripped;
    const RuntimeTypeAttribute* attributes;
    uint64_t attributeCount;

    // The derived-type test; an unassigned index never passes.
    bool IsDerivedFrom(const RuntimeTypeRecord* other) const
    {
        return runtimeTypeIndex - other->runtimeTypeIndex < other->descendantCount;
    }
    const char* GetName() const { return className; }
    const char* GetNamespace() const { return classNamespace; }
    const char* GetModule() const { return module; }
    int32_t GetPersistentTypeID() const { return persistentTypeID; }
    uint32_t GetRuntimeTypeIndex() const { return runtimeTypeIndex; }
    uint32_t GetDescendantCount() const { return descendantCount; }
    bool IsAbstract() const { return isAbstract != 0; }
    bool IsSealed() const { return isSealed != 0; }
    const RuntimeTypeRecord* GetBaseClass() const { return base; }
};

// True when the object or component of index e is of the type (index t,
// descendant count n).
inline bool IsRuntimeTypeIndexDerivedFrom(uint32_t e, const RuntimeTypeRecord& type)
{
    return e - type.runtimeTypeIndex < type.descendantCount;
}

// A class's static registration: the record image, the destination record
// and the class's static functions.
struct TypeRegistration
{
    RuntimeTypeRecord image;
    RuntimeTypeRecord* destination;
    RuntimeTypeStaticFunction staticInitializer;
    RuntimeTypeStaticFunction staticPostInitializer;
    RuntimeTypeStaticFunction staticCleanup;
};

// One kind of type attribute: a bit per runtime type index telling which types
// list the kind among their own attributes. Each source unit that tests a kind
// calls Initialize from its static initialiser; only the first call links the
// kind, so it is listed once.
struct RuntimeTypeAttributeKind
{
    static constexpr uint32_t kMaxTypes = 1024;

    uint64_t key;
    uint32_t bits[kMaxTypes / 32];
    bool initialized;
    RuntimeTypeAttributeKind* next;

    void Initialize(const RuntimeTypeRecord* keyType);
    bool HasType(uint32_t runtimeTypeIndex) const
    {
        return runtimeTypeIndex < kMaxTypes && (bits[runtimeTypeIndex >> 5] >> (runtimeTypeIndex & 31)) & 1u;
    }
};

RuntimeTypeAttributeKind* GetRuntimeTypeAttributeKindList();

// Attribute kinds naming the persistent ids a class had before it was
// renumbered, so that files written then load as the class. Values: former
// ids, an int32 count followed by that many ids; former id, one int32.
uint64_t FormerClassIDsAttributeKind();
uint64_t FormerClassIDAttributeKind();
// The value of the type's own attribute of that kind, null when it has none.
const void* FindRuntimeTypeAttributeValue(const RuntimeTypeRecord& type, uint64_t kindKey);

class TypeRegistry
{
public:
    static constexpr uint32_t kMaxRuntimeTypes = 1024;

    TypeRegistry();
    ~TypeRegistry();

    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    void RegisterType(const TypeRegistration& registration);
    void RegisterPlaceholderType(int32_t persistentTypeID, RuntimeTypeRecord* destination, const char* name,
                                 const char* classNamespace);
    void InitializeAllTypes();

    void CallStaticInitializers();
    void CallStaticPostInitializers();
    void CallStaticCleanups();

    const RuntimeTypeRecord* FindByPersistentTypeID(int32_t persistentTypeID) const;
    const RuntimeTypeRecord* GetOrCreateByPersistentTypeID(int32_t persistentTypeID);
    const RuntimeTypeRecord* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    void FindAllDerivedTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out,
                             bool onlyNonAbstract) const;

    const RuntimeTypeRecord* GetTypeByRuntimeIndex(uint32_t index) const
    {
        return index < m_TypesByIndex.size() ? m_TypesByIndex[index] : nullptr;
    }
    uint32_t GetRuntimeTypeCount() const { return (uint32_t)m_TypesByIndex.size(); }

private:
    struct StaticFunctions
    {
        RuntimeTypeStaticFunction initializer;
        RuntimeTypeStaticFunction postInitializer;
        RuntimeTypeStaticFunction cleanup;
    };
    // Class names compare by content.
    struct NameKey
    {
        const char* name;
        bool operator==(const NameKey& other) const;
    };
    struct NameHasher
    {
        uint32_t operator()(const NameKey& key) const;
    };

    typedef std::pair<const int32_t, StaticFunctions> StaticFunctionEntry;
    std::map<int32_t, StaticFunctions, std::less<int32_t>, stl_allocator<StaticFunctionEntry, kMemBaseObjectId> >
        m_StaticFunctions;
    dynamic_array<const RuntimeTypeRecord*> m_TypesByIndex;
    DenseHashMap<NameKey, RuntimeTypeRecord*, NameHasher> m_NameMap;
    IntKeyHashMap<RuntimeTypeRecord*> m_IDMap;
    mutable ReadWriteLock m_PlaceholderLock;
    IntKeyHashMap<RuntimeTypeRecord*> m_Placeholders;
};

// The one registry of the process.
void CreateTypeRegistry();
void DestroyTypeRegistry();
TypeRegistry& GetTypeRegistry();
bool HasTypeRegistry();

const RuntimeTypeRecord* FindByPersistentTypeID(int32_t persistentTypeID);
const RuntimeTypeRecord* GetOrCreateByPersistentTypeID(int32_t persistentTypeID);
void FindAllDerivedTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out,
                         int onlyNonAbstract);
const RuntimeTypeRecord* GetTypeByRuntimeIndex(uint32_t index);
uint32_t GetRuntimeTypeCount();

// 32-bit FNV-1a of a zero-terminated text.
uint32_t HashTypeName(const char* name);

// Declarations inside an engine class. The record is constant-initialised, so
// base classes can be referred to from any unit before they register.
#define DECLARE_RUNTIME_TYPE(ClassName, BaseClassName)                                  \
public:                                                                                 \
    typedef BaseClassName Super;                                                        \
    static RuntimeTypeRecord s_TypeRecord;                                              \
    static const RuntimeTypeRecord* GetTypeStatic() { return &s_TypeRecord; }           \
    const RuntimeTypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }   \
    static const char* GetClassStringStatic() { return #ClassName; }

// The abstract and sealed arguments of RUNTIME_TYPE_RECORD.
enum RuntimeTypeAbstractness : uint8_t
{
    kRuntimeTypeConcrete = 0,
    kRuntimeTypeAbstract = 1,
};
enum RuntimeTypeSealing : uint8_t
{
    kRuntimeTypeNotSealed = 0,
    kRuntimeTypeSealed = 1,
};

// The record of a class in its source unit.
#define RUNTIME_TYPE_RECORD(QualifiedClass, BaseRecordPointer, NameText, NamespaceText, PersistentID, Abstract, Sealed) \
    RuntimeTypeRecord QualifiedClass::s_TypeRecord = {                                                                  \
        BaseRecordPointer, nullptr, NameText, NamespaceText, "undefined", PersistentID, (int32_t)sizeof(QualifiedClass),  \
        RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, Abstract, Sealed, 0, 0, nullptr, 0}

// Registers a class's record through its static registration.
void RegisterTypeWithModule(RuntimeTypeRecord& record, const char* module, RuntimeTypeFactory factory,
                            RuntimeTypeStaticFunction initializer = nullptr,
                            RuntimeTypeStaticFunction postInitializer = nullptr,
                            RuntimeTypeStaticFunction cleanup = nullptr,
                            const RuntimeTypeAttribute* attributes = nullptr, uint64_t attributeCount = 0);
