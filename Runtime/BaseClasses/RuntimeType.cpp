/*
 * Collects the engine's runtime types and numbers them so that a class and its descendants fill
 * one unbroken index range. Registration copies each record into place and enters it in the id and
 * name maps; InitializeAllTypes then builds a forest from the base links, assigns the indices and
 * sets the attribute bits. Types must therefore be registered before that call, and a later
 * registration needs another one. The free functions forward to a single global registry, which
 * CreateTypeRegistry must have made first.
 */
#include "Runtime/BaseClasses/RuntimeType.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Head of a linked list of kinds. It is separate from the registry and survives
    // DestroyTypeRegistry, so the next registry's build fills the same kinds again.
    RuntimeTypeAttributeKind* s_AttributeKinds = nullptr;
    TypeRegistry* s_TypeRegistry = nullptr;
}

uint32_t HashTypeName(const char* name)
{
    // This is 32-bit FNV-1a: xor the byte in, then multiply. Reading bytes as unsigned keeps those
    // above 127 from being sign-extended, and an empty name returns the start value.
    uint32_t hash = 0x811c9dc5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
    {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

void RuntimeTypeAttributeKind::Initialize(const RuntimeTypeRecord* keyType)
{
    // A second call must not link the kind again: its next pointer would be overwritten and the
    // list could loop.
    if (initialized)
        return;
    std::memset(bits, 0, sizeof(bits));
    key = reinterpret_cast<uint64_t>(keyType);
    // The list holds the object itself, so a kind must stay alive and in place once initialized.
    // Its bits stay zero until the next InitializeAllTypes.
    next = s_AttributeKinds;
    s_AttributeKinds = this;
    initialized = true;
}

RuntimeTypeAttributeKind* GetRuntimeTypeAttributeKindList()
{
    return s_AttributeKinds;
}

namespace
{
    // Only their addresses are used, as kind keys.
    const char s_FormerClassIDsKind = 0;
    const char s_FormerClassIDKind = 0;
}

uint64_t FormerClassIDsAttributeKind()
{
    return reinterpret_cast<uint64_t>(&s_FormerClassIDsKind);
}

uint64_t FormerClassIDAttributeKind()
{
    return reinterpret_cast<uint64_t>(&s_FormerClassIDKind);
}

const void* FindRuntimeTypeAttributeValue(const RuntimeTypeRecord& type, uint64_t kindKey)
{
    // The first entry with the key wins. Null means no such attribute, or one whose stored value
    // is null.
    for (uint64_t i = 0; i < type.attributeCount; ++i)
        if (type.attributes[i].kindKey == kindKey)
            return type.attributes[i].value;
    return nullptr;
}

bool TypeRegistry::NameKey::operator==(const NameKey& other) const
{
    // Compares the text, not the pointer, in step with NameHasher: equal names must also hash
    // alike.
    return std::strcmp(name, other.name) == 0;
}

uint32_t TypeRegistry::NameHasher::operator()(const NameKey& key) const
{
    return HashTypeName(key.name);
}

TypeRegistry::TypeRegistry()
    : m_TypesByIndex(kMemBaseObject), m_NameMap(kMemHashMap), m_IDMap(kMemHashMap), m_Placeholders(kMemHashMap)
{
}

TypeRegistry::~TypeRegistry()
{
    // GetOrCreateByPersistentTypeID allocated these records one by one under this label, so they
    // are freed here before the map goes.
    for (auto& bucket : m_Placeholders)
        FreeWithLabel(bucket.second, kMemBaseObject);
    m_Placeholders.Destroy();
}

void TypeRegistry::RegisterType(const TypeRegistration& registration)
{
    const RuntimeTypeRecord& image = registration.image;
    auto existing = m_IDMap.Find(image.persistentTypeID);
    if (existing != m_IDMap.end())
    {
        // Logged as an error rather than a fatal one: registration goes on
        // and the later class owns the id.
        core::string message = FormatString(
            "ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
            image.persistentTypeID, image.className, existing->second->className);
        ErrorString(message);
    }

    *registration.destination = image;
    // The map points at the destination, not at the image, so the destination record must outlive
    // the registry's use of it.
    m_IDMap[image.persistentTypeID] = registration.destination;

    if (registration.staticInitializer || registration.staticPostInitializer || registration.staticCleanup)
    {
        m_StaticFunctions[image.persistentTypeID] = StaticFunctions{
            registration.staticInitializer, registration.staticPostInitializer, registration.staticCleanup};
    }

    // A stripped type can still be found by id, but not by name.
    if (!image.isStripped)
        m_NameMap[NameKey{registration.destination->className}] = registration.destination;
}

void TypeRegistry::RegisterPlaceholderType(int32_t persistentTypeID, RuntimeTypeRecord* destination, const char* name,
                                           const char* classNamespace)
{
    TypeRegistration registration = {};
    // With no base and its flags at zero, the record counts as an unstripped root: it can be found
    // by id and by name, and the next build gives it an index.
    registration.image = RuntimeTypeRecord{nullptr, nullptr, name, classNamespace, "undefined", persistentTypeID, 0,
                                           RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    registration.destination = destination;
    RegisterType(registration);
}

namespace
{
    struct TypeForestNode
    {
        // Children form a linked list of node indices, with -1 as its end. Indices stay valid when
        // the node array grows, where pointers would not.
        RuntimeTypeRecord* record;
        int32_t firstChild;
        int32_t nextSibling;
    };

    struct TypeForestBuilder
    {
        dynamic_array<TypeForestNode> nodes{kMemTempAlloc};
        dynamic_array<RuntimeTypeRecord*> visited{kMemTempAlloc};

        // The node index of a record lives in its index field while the
        // forest is built; visited lists every record that got one.
        static bool IsAdded(const RuntimeTypeRecord* r)
        {
            return r->runtimeTypeIndex != RuntimeTypeRecord::kUndefinedRuntimeTypeIndex;
        }

        int32_t Add(RuntimeTypeRecord* record)
        {
            if (IsAdded(record))
                return (int32_t)record->runtimeTypeIndex;
            // The base goes in first, so a parent's node index is always lower than its
            // children's. Stripped bases are added too, to keep the chain whole.
            int32_t parent = -1;
            if (record->base != nullptr)
                parent = Add(const_cast<RuntimeTypeRecord*>(record->base));

            const int32_t index = (int32_t)nodes.size();
            // Push before taking the link pointer below: growth may move the array and leave such
            // a pointer dangling.
            nodes.push_back(TypeForestNode{record, -1, -1});
            record->runtimeTypeIndex = (uint32_t)index;
            visited.push_back(record);
            if (parent < 0)
                return index;

            // Siblings stay sorted by class name, byte-wise.
            int32_t* link = &nodes[parent].firstChild;
            // The walk stops at the link to change, be it the parent's firstChild or a sibling's
            // nextSibling. Adding "Beta" between "Alpha" and "Gamma" stops at Alpha's nextSibling.
            while (*link >= 0 && std::strcmp(nodes[*link].record->className, record->className) < 0)
                link = &nodes[*link].nextSibling;
            nodes[index].nextSibling = *link;
            *link = index;
            return index;
        }

        // Numbers a subtree in preorder and returns its size, the node itself included. Starting
        // at 0, a root with children Alpha (whose child is Beta) and Gamma gives root 0, Alpha 1,
        // Beta 2 and Gamma 3, with descendant counts 4, 2, 1 and 1.
        uint32_t Number(int32_t node, uint32_t counter)
        {
            RuntimeTypeRecord* record = nodes[node].record;
            record->runtimeTypeIndex = counter;
            uint32_t count = 1;
            for (int32_t child = nodes[node].firstChild; child >= 0; child = nodes[child].nextSibling)
                count += Number(child, counter + count);
            record->descendantCount = count;
            return count;
        }
    };
}

void TypeRegistry::InitializeAllTypes()
{
    TypeForestBuilder builder;

    // A base outside the map (a record of an earlier registry) still holds
    // the index an earlier build gave it: clear the whole chain, or the
    // forest would link to a node that is not its own.
    for (auto& bucket : m_IDMap)
        for (RuntimeTypeRecord* r = bucket.second; r != nullptr; r = const_cast<RuntimeTypeRecord*>(r->base))
            r->runtimeTypeIndex = RuntimeTypeRecord::kUndefinedRuntimeTypeIndex;

    // Object's tree first, then the other roots by persistent id, never in
    // the hash map's order: no index depends on the order the modules
    // registered their types in.
    auto objectEntry = m_IDMap.Find(0);
    // Being the first node, Object is numbered from 0 when it has no base.
    if (objectEntry != m_IDMap.end() && !objectEntry->second->isStripped)
        builder.Add(objectEntry->second);
    dynamic_array<RuntimeTypeRecord*> byID(kMemTempAlloc);
    for (auto& bucket : m_IDMap)
        if (!bucket.second->isStripped)
            byID.push_back(bucket.second);
    // The ids are the map's keys, so no two entries tie and the order is fully determined.
    std::sort(byID.begin(), byID.end(), [](const RuntimeTypeRecord* a, const RuntimeTypeRecord* b) {
        return a->persistentTypeID < b->persistentTypeID;
    });
    for (RuntimeTypeRecord* record : byID)
        builder.Add(record);

    // The field changes meaning here. Up to now it held node indices; once cleared, IsAdded tells
    // whether a record has its final number.
    for (RuntimeTypeRecord* record : builder.visited)
        record->runtimeTypeIndex = RuntimeTypeRecord::kUndefinedRuntimeTypeIndex;

    uint32_t counter = 0;
    for (size_t i = 0; i < builder.nodes.size(); ++i)
    {
        RuntimeTypeRecord* record = builder.nodes[i].record;
        // Descendants numbered with their root are passed over. A stripped root gets no number,
        // and its unstripped children start trees of their own when the loop reaches them.
        if (record->isStripped || builder.IsAdded(record))
            continue;
        counter += builder.Number((int32_t)i, counter);
    }

    m_TypesByIndex.clear();
    m_TypesByIndex.resize_initialized(counter, nullptr);
    for (RuntimeTypeRecord* record : builder.visited)
    {
        if (!record->isStripped && record->runtimeTypeIndex < counter)
            m_TypesByIndex[record->runtimeTypeIndex] = record;
    }

    // Indices may have changed since the last build, so old bits would now mark other types.
    for (RuntimeTypeAttributeKind* kind = s_AttributeKinds; kind != nullptr; kind = kind->next)
        std::memset(kind->bits, 0, sizeof(kind->bits));
    for (RuntimeTypeRecord* record : builder.visited)
    {
        if (record->isStripped || record->runtimeTypeIndex >= RuntimeTypeAttributeKind::kMaxTypes)
            continue;
        for (uint64_t a = 0; a < record->attributeCount; ++a)
        {
            for (RuntimeTypeAttributeKind* kind = s_AttributeKinds; kind != nullptr; kind = kind->next)
            {
                // One bit per type in 32-bit words: index 37 is bit 5 of word 1. Types at or above
                // kMaxTypes get no bit.
                if (kind->key == record->attributes[a].kindKey)
                    kind->bits[record->runtimeTypeIndex >> 5] |= 1u << (record->runtimeTypeIndex & 31);
            }
        }
    }
}

void TypeRegistry::CallStaticInitializers()
{
    for (auto& entry : m_StaticFunctions)
        if (entry.second.initializer)
            entry.second.initializer();
}

// A separate pass over the table: run after CallStaticInitializers, it can count on every type's
// initializer having finished.
void TypeRegistry::CallStaticPostInitializers()
{
    for (auto& entry : m_StaticFunctions)
        if (entry.second.postInitializer)
            entry.second.postInitializer();
}

void TypeRegistry::CallStaticCleanups()
{
    // Cleanups run in the reverse of the initializers' order, so what was set up last is torn down
    // first.
    for (auto it = m_StaticFunctions.rbegin(); it != m_StaticFunctions.rend(); ++it)
        if (it->second.cleanup)
            it->second.cleanup();
}

const RuntimeTypeRecord* TypeRegistry::FindByPersistentTypeID(int32_t persistentTypeID) const
{
    // Placeholders made by GetOrCreateByPersistentTypeID are not searched, so an unregistered id
    // gives null.
    auto it = m_IDMap.Find(persistentTypeID);
    return it != m_IDMap.end() ? it->second : nullptr;
}

const RuntimeTypeRecord* TypeRegistry::GetOrCreateByPersistentTypeID(int32_t persistentTypeID)
{
    // Only the placeholder map is consulted. The shared lock serves the common case of an id seen
    // before.
    m_PlaceholderLock.ReadLock();
    auto found = m_Placeholders.Find(persistentTypeID);
    RuntimeTypeRecord* record = found != m_Placeholders.end() ? found->second : nullptr;
    m_PlaceholderLock.ReadUnlock();
    if (record != nullptr)
        return record;

    m_PlaceholderLock.WriteLock();
    // Another thread may have added the id between the two locks. Insert then returns that entry
    // with second false, and its record is used instead of a new one.
    auto inserted = m_Placeholders.Insert(persistentTypeID, nullptr);
    if (inserted.second)
    {
        void* memory = AllocateWithLabel(sizeof(RuntimeTypeRecord), kMemBaseObject, alignof(RuntimeTypeRecord));
        inserted.first->second = new (memory) RuntimeTypeRecord{
            nullptr, nullptr, "[UNREGISTERED]", "", "undefined", persistentTypeID, -1,
            RuntimeTypeRecord::kUndefinedRuntimeTypeIndex, 0, 0, 0, 0, 0, nullptr, 0};
    }
    // Read the pointer while the lock is held, as another insert may change the map. The record
    // has its own allocation and stays valid until the registry is destroyed.
    record = inserted.first->second;
    m_PlaceholderLock.WriteUnlock();
    return record;
}

const RuntimeTypeRecord* TypeRegistry::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        auto it = m_NameMap.Find(NameKey{name});
        return it != m_NameMap.end() ? it->second : nullptr;
    }
    // The name hash depends on case, so this search has to visit every entry. If names differ only
    // in case, the first one in map order is returned.
    for (const auto& bucket : m_NameMap)
    {
        if (StrICmp(bucket.first.name, name) == 0)
            return bucket.second;
    }
    return nullptr;
}

void TypeRegistry::FindAllDerivedTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out,
                                       bool onlyNonAbstract) const
{
    // Placeholders carry the undefined index and so add nothing.
    if (type == nullptr || type->runtimeTypeIndex == RuntimeTypeRecord::kUndefinedRuntimeTypeIndex)
        return;
    out.reserve(out.size() + type->descendantCount);
    // The type itself is part of the range: index 1 with a count of 2 covers 1 and 2. Results are
    // appended, and what out already held stays.
    const uint32_t end = type->runtimeTypeIndex + type->descendantCount;
    for (uint32_t i = type->runtimeTypeIndex; i < end && i < m_TypesByIndex.size(); ++i)
    {
        const RuntimeTypeRecord* record = m_TypesByIndex[i];
        if (onlyNonAbstract && record->isAbstract)
            continue;
        out.push_back(record);
    }
}

void CreateTypeRegistry()
{
    if (s_TypeRegistry != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(TypeRegistry), kMemBaseObject, 16);
    s_TypeRegistry = new (memory) TypeRegistry();
}

void DestroyTypeRegistry()
{
    // Records live outside the registry and keep their old indices after this, which is why
    // InitializeAllTypes clears whole base chains first.
    if (s_TypeRegistry == nullptr)
        return;
    s_TypeRegistry->~TypeRegistry();
    FreeWithLabel(s_TypeRegistry, kMemBaseObject);
    s_TypeRegistry = nullptr;
}

TypeRegistry& GetTypeRegistry()
{
    // There is no null check here or in the forwarding functions below; HasTypeRegistry tells
    // whether a call is allowed.
    return *s_TypeRegistry;
}

bool HasTypeRegistry()
{
    return s_TypeRegistry != nullptr;
}

const RuntimeTypeRecord* FindByPersistentTypeID(int32_t persistentTypeID)
{
    return s_TypeRegistry->FindByPersistentTypeID(persistentTypeID);
}

const RuntimeTypeRecord* GetOrCreateByPersistentTypeID(int32_t persistentTypeID)
{
    return s_TypeRegistry->GetOrCreateByPersistentTypeID(persistentTypeID);
}

void FindAllDerivedTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out,
                         int onlyNonAbstract)
{
    // Exactly 1 leaves abstract types out; any other value, 2 included, keeps them.
    s_TypeRegistry->FindAllDerivedTypes(type, out, onlyNonAbstract == 1);
}

const RuntimeTypeRecord* GetTypeByRuntimeIndex(uint32_t index)
{
    return s_TypeRegistry->GetTypeByRuntimeIndex(index);
}

uint32_t GetRuntimeTypeCount()
{
    return s_TypeRegistry->GetRuntimeTypeCount();
}

void RegisterTypeWithModule(RuntimeTypeRecord& record, const char* module, RuntimeTypeFactory factory,
                            RuntimeTypeStaticFunction initializer, RuntimeTypeStaticFunction postInitializer,
                            RuntimeTypeStaticFunction cleanup, const RuntimeTypeAttribute* attributes,
                            uint64_t attributeCount)
{
    TypeRegistration registration = {};
    // The record already holds its name, id and base. The copy takes on the remaining fields, and
    // RegisterType writes it back over the same record.
    registration.image = record;
    registration.image.factory = factory;
    registration.image.module = module;
    registration.image.attributes = attributes;
    registration.image.attributeCount = attributeCount;
    registration.destination = &record;
    registration.staticInitializer = initializer;
    registration.staticPostInitializer = postInitializer;
    registration.staticCleanup = cleanup;
    GetTypeRegistry().RegisterType(registration);
}
