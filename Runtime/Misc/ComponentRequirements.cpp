#include "Runtime/Misc/ComponentRequirements.h"

#include <algorithm>

namespace
{
    struct TypePair
    {
        const RuntimeTypeRecord* type;
        const RuntimeTypeRecord* other;
    };

    struct Tables
    {
        dynamic_array<TypePair> required{kMemBaseObject};
        dynamic_array<TypePair> conflicts{kMemBaseObject};
        dynamic_array<const RuntimeTypeRecord*> multiple{kMemBaseObject};
    };

    Tables& GetTables()
    {
        static Tables* s_Tables = new Tables();
        return *s_Tables;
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
        for (const RuntimeTypeRecord* t = type; t != nullptr; t = t->base)
            for (const TypePair& pair : pairs)
                if (pair.type == t)
                    AppendOnce(out, pair.other);
    }
}

void RegisterRequiredComponent(const RuntimeTypeRecord* type, const RuntimeTypeRecord* required)
{
    GetTables().required.push_back(TypePair{type, required});
}

void RegisterConflictingComponents(const RuntimeTypeRecord* a, const RuntimeTypeRecord* b)
{
    GetTables().conflicts.push_back(TypePair{a, b});
    GetTables().conflicts.push_back(TypePair{b, a});
}

void RegisterAllowsMultipleComponents(const RuntimeTypeRecord* type)
{
    AppendOnce(GetTables().multiple, type);
}

void ClearComponentRequirements()
{
    Tables& tables = GetTables();
    tables.required.clear();
    tables.conflicts.clear();
    tables.multiple.clear();
}

void GetRequiredComponentTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out)
{
    Collect(GetTables().required, type, out);
}

void GetConflictingComponentTypes(const RuntimeTypeRecord* type, dynamic_array<const RuntimeTypeRecord*>& out)
{
    Collect(GetTables().conflicts, type, out);
}

bool AllowsMultipleComponents(const RuntimeTypeRecord* type)
{
    const dynamic_array<const RuntimeTypeRecord*>& multiple = GetTables().multiple;
    return std::find(multiple.begin(), multiple.end(), type) != multiple.end();
}
