#pragma once

// The objects a complete load of a data file made, so that a fixture ends
// them all and not only the shaders it looked up (the file's meshes,
// textures and scripts stayed behind otherwise).

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/serialize/PersistentManager.h"

namespace LoadedFileObjects
{
    // Adds to `made` every object that `load` brings in.
    template <class Load> void Record(Load load, std::vector<InstanceID>& made)
    {
        dynamic_array<Object*> before(kMemTempAlloc), after(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), before, false);
        load();
        Object::FindObjectsOfType(Object::GetTypeStatic(), after, false);
        const std::set<Object*> old(before.begin(), before.end());
        for (Object* object : after)
            if (old.count(object) == 0)
                made.push_back(object->GetInstanceID());
    }

    inline void LoadFileCompletely(const std::string& path, std::vector<InstanceID>& made)
    {
        Record([&] { GetPersistentManager().LoadFileCompletely(core::string(path.c_str())); }, made);
    }

    inline void DestroyAll(std::vector<InstanceID>& made)
    {
        for (InstanceID id : made)
            if (Object* object = FindObjectInRegistry(id))
                DestroySingleObject(object);
        made.clear();
    }
}
