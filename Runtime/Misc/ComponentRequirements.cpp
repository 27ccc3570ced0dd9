/*
 * Gathers the rules on which components need, exclude or may repeat one another, and answers
 * queries on them from a table built on demand. Registrations go into plain lists that outlive the
 * table. A query that finds the table unbuilt or stale expands those lists, the module lists and
 * the fixed name tables onto the derived classes. A later declaration only marks the table stale,
 * so the next query rebuilds it whole. The functions that fill an output list read the
 * declarations first and then add what the table holds, without repeats.
 */
#include "Runtime/Misc/ComponentRequirements.h"

#include <algorithm>
#include <map>
#include <new>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    // One pair holds one direction: the rule belongs to `type` and names `other`. A mutual
    // conflict therefore takes two pairs.
    struct TypePair
    {
        const RuntimeTypeRecord* type;
        const RuntimeTypeRecord* other;
    };

    // What classes declare at registration.
    struct Tables
    {
        dynamic_array<TypePair> required{kMemBaseObject};
        dynamic_array<TypePair> conflicts{kMemBaseObject};
        dynamic_array<const RuntimeTypeRecord*> multiple{kMemBaseObject};
    };

    // Created on first use, so a registration that runs during static initialization finds the
    // lists constructed. They are not deleted with the registry, so a registry created later is
    // built from the same declarations.
    Tables& GetTables()
    {
        static Tables* s_Tables = new Tables();
        return *s_Tables;
    }

    // The rules as queried: built from the module lists, the declarations and
    // the fixed tables on the first query after start-up.
    typedef dynamic_array<const RuntimeTypeRecord*> TypeList;
    // The key is const because std::map's value type is a pair with a const key, and the allocator
    // has to be given that same pair type.
    typedef std::pair<const RuntimeTypeRecord* const, TypeList> TypeListEntry;
    typedef std::map<const RuntimeTypeRecord*, TypeList, std::less<const RuntimeTypeRecord*>,
                     stl_allocator<TypeListEntry, kMemResourceId> >
        TypeListMap;

    struct Registry
    {
        TypeListMap requirements;
        TypeListMap conflicts;
        TypeList multiple{kMemResource};
        // False before the first build and again whenever a declaration makes the lists stale.
        bool built = false;
    };

    Registry* s_Registry = nullptr;
    InitCleanupNode s_Node;

    // Called by the init node and by GetBuiltRegistry; the null test makes the order and number of
    // calls irrelevant.
    void CreateRegistry(void*)
    {
        if (s_Registry == nullptr)
            s_Registry = new (AllocateWithLabel(sizeof(Registry), kMemResource, alignof(Registry))) Registry();
    }

    // The explicit destructor call matches the placement new in CreateRegistry, and the memory
    // goes back under the label it came from. Resetting the pointer lets a later query create a
    // new registry.
    void DestroyRegistry(void*)
    {
        if (s_Registry == nullptr)
            return;
        s_Registry->~Registry();
        FreeWithLabel(s_Registry, kMemResource);
        s_Registry = nullptr;
    }

    struct NodeRegistrar
    {
        NodeRegistrar() { RegisterInitCleanupNode(&s_Node, &CreateRegistry, &DestroyRegistry, kInitOrderDefault, nullptr); }
    } s_NodeRegistrar;

    // The conflicts that hold whatever the modules declare, as far as they
    // name classes of this build.
    const char* const kConflictTable[][2] = {
        {"MeshFilter", "TextMesh"},        {"TextMesh", "MeshFilter"},      {"MeshFilter", "SpriteRenderer"},
        {"MeshRenderer", "SpriteRenderer"}, {"SpriteRenderer", "MeshFilter"}, {"SpriteRenderer", "MeshRenderer"},
        {"Rigidbody", "Rigidbody2D"},      {"Rigidbody", "Collider2D"},     {"Collider", "Rigidbody2D"},
        {"Collider", "Collider2D"},        {"Rigidbody2D", "Rigidbody"},    {"Rigidbody2D", "Collider"},
        {"Collider2D", "Rigidbody"},       {"Collider2D", "Collider"},
    };
    const char* const kMultipleAllowed[] = {"AudioSource",      "MonoBehaviour",    "BoxCollider",
                                            "MeshCollider",     "CircleCollider2D", "PolygonCollider2D"};

    // Compares the record stored under the index with the pointer itself, so a record whose index
    // belongs to another class, or to none, is turned away.
    bool IsRegistered(const RuntimeTypeRecord* type)
    {
        return type != nullptr && HasTypeRegistry() &&
               GetTypeRegistry().GetTypeByRuntimeIndex(type->runtimeTypeIndex) == type;
    }

    const RuntimeTypeRecord* FindRegistered(const char* name)
    {
        return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(name) : nullptr;
    }

    // B goes to the entry of A and of every class derived from A.
    void AppendToDerived(TypeListMap& map, const RuntimeTypeRecord* a, const RuntimeTypeRecord* b)
    {
        // A fixed rule naming a class this build lacks arrives here as null and is dropped.
        if (!IsRegistered(a) || !IsRegistered(b))
            return;
        TypeList derived(kMemTempAlloc);
        GetTypeRegistry().FindAllDerivedTypes(a, derived, false);
        // The class needs its own entry whether or not the search reports it.
        if (std::find(derived.begin(), derived.end(), a) == derived.end())
            derived.push_back(a);
        // With {"Collider", "Rigidbody2D"}, Rigidbody2D goes into Collider's entry and into that
        // of every registered class below Collider. Repeats are not filtered here; AppendOnce does
        // that in the output functions.
        for (const RuntimeTypeRecord* type : derived)
            map.try_emplace(type, TypeList(kMemResource)).first->second.push_back(b);
    }

    void AppendModuleList(Registry& registry, const ModuleComponentRequirements* list)
    {
        if (list == nullptr || list->requirements == nullptr)
            return;
        for (uint64_t i = 0; i < list->count; ++i)
            AppendToDerived(registry.requirements, list->requirements[i].component, list->requirements[i].required);
    }

    Registry& GetBuiltRegistry()
    {
        CreateRegistry(nullptr);
        Registry& registry = *s_Registry;
        if (registry.built)
            return registry;
        // Set first: a query while the tables are built does not start again.
        registry.built = true;
        // Matters on a rebuild: without it the old entries would be added again. List references
        // handed out earlier die here.
        registry.requirements.clear();
        registry.conflicts.clear();
        registry.multiple.clear();

        const ModuleComponentRequirements* core = GetCoreModuleDescriptor();
        AppendModuleList(registry, core);
        // The core's list is already in, so its descriptor is passed over.
        for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
            if (descriptor != core)
                AppendModuleList(registry, static_cast<const ModuleComponentRequirements*>(descriptor));
        for (const TypePair& pair : GetTables().required)
            AppendToDerived(registry.requirements, pair.type, pair.other);

        // AppendToDerived writes one direction, which is why the table spells out both orders of a
        // pair.
        for (const auto& pair : kConflictTable)
            AppendToDerived(registry.conflicts, FindRegistered(pair[0]), FindRegistered(pair[1]));
        for (const TypePair& pair : GetTables().conflicts)
            AppendToDerived(registry.conflicts, pair.type, pair.other);

        for (const char* name : kMultipleAllowed)
            if (const RuntimeTypeRecord* type = FindRegistered(name))
                registry.multiple.push_back(type);
        for (const RuntimeTypeRecord* type : GetTables().multiple)
            registry.multiple.push_back(type);
        return registry;
    }

    // A declaration made after the build counts from the next query on.
    void Invalidate()
    {
        if (s_Registry != nullptr)
            s_Registry->built = false;
    }

    void AppendOnce(dynamic_array<const RuntimeTypeRecord*>& out, const RuntimeTypeRecord* type)
    {
        if (std::find(out.begin(), out.end(), type) == out.end())
            out.push_back(type);
    }

    void Collect(const dynamic_array<TypePair>& pairs, const RuntimeTypeRecord* type,
                 dynamic_array<const RuntimeTypeRecord*>& out)
    {
        out.clear();
        // Walks from the class to its root, so its own declarations precede those of its bases.
        for (const RuntimeTypeRecord* t = type; t != nullptr; t = t->base)
            for (const TypePair& pair : pairs)
                if (pair.type == t)
                    AppendOnce(out, pair.other);
    }
}

void RegisterRequiredComponent(const RuntimeTypeRecord* type, const RuntimeTypeRecord* required)
{
    GetTables().required.push_back(TypePair{type, required});
    Invalidate();
}

// Stored both ways because Collect matches only the first member of a pair.
void RegisterConflictingComponents(const RuntimeTypeRecord* a, const RuntimeTypeRecord* b)
{
    GetTables().conflicts.push_back(TypePair{a, b});
    GetTables().conflicts.push_back(TypePair{b, a});
    Invalidate();
}

void RegisterAllowsMultipleComponents(const RuntimeTypeRecord* type)
{
    AppendOnce(GetTables().multiple, type);
    Invalidate();
}

// Module lists and fixed tables are not touched; they return with the next build.
void ClearComponentRequirements()
{
    Tables& tables = GetTables();
    tables.required.clear();
    tables.conflicts.clear();
    tables.multiple.clear();
    Invalidate();
}

void GetRequiredComponentTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out)
{
    Collect(GetTables().required, type, out);
    for (const RuntimeTypeRecord* required : GetRequiredComponentClasses(type))
        AppendOnce(out, required);
}

void GetConflictingComponentTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out)
{
    Collect(GetTables().conflicts, type, out);
    for (const RuntimeTypeRecord* conflicting : GetConflictingComponentClasses(type))
        AppendOnce(out, conflicting);
}

bool AllowsMultipleComponents(const RuntimeTypeRecord* type) { return IsMultipleComponentAllowed(type); }

const dynamic_array<const RuntimeTypeRecord*>& GetRequiredComponentClasses(const RuntimeTypeRecord* type)
{
    TypeListMap& map = GetBuiltRegistry().requirements;
    // A class without rules gets an empty entry, so there is always a list to refer to. Map nodes
    // stay in place when others are added; the reference holds until a rebuild or DestroyRegistry.
    return map.try_emplace(type, TypeList(kMemResource)).first->second;
}

const dynamic_array<const RuntimeTypeRecord*>& GetConflictingComponentClasses(const RuntimeTypeRecord* type)
{
    TypeListMap& map = GetBuiltRegistry().conflicts;
    return map.try_emplace(type, TypeList(kMemResource)).first->second;
}

bool IsMultipleComponentAllowed(const RuntimeTypeRecord* type)
{
    const TypeList& multiple = GetBuiltRegistry().multiple;
    return std::find(multiple.begin(), multiple.end(), type) != multiple.end();
}
