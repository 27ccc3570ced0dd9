#pragma once

// The player's resource index as scripts' Resources.Load sees it: the
// resource manager fills it, the scripting side reads it.

#include <cstddef>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/CoreString.h"

struct ScriptingResourceEntry
{
    core::string path;
    InstanceID instanceID;
};

// What the loading code's resource manager offers; filled by it.
class IScriptingResourceIndex
{
public:
    virtual ~IScriptingResourceIndex() = default;
    // In index order.
    virtual size_t GetEntryCount() const = 0;
    virtual ScriptingResourceEntry GetEntry(size_t index) const = 0;
    virtual void LoadDependencies(InstanceID id) { (void)id; }
};
void SetScriptingResourceIndex(IScriptingResourceIndex* index);
IScriptingResourceIndex* GetScriptingResourceIndex();
