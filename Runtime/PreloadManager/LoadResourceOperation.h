#pragma once

// The asynchronous load behind the managed Resources.LoadAsync: the objects of
// the resource folders' container entries of one path with everything they
// depend on, read in file order.

#include "Runtime/PreloadManager/LoadOperation.h"

class LoadResourceOperation : public LoadOperation
{
public:
    explicit LoadResourceOperation(MemLabelId label);
};

// What a resource load reads of the resource folders' manager; the manager
// installs it when it exists. Without it a resource load finds nothing.
struct ResourceContainerAccess
{
    // The objects of the container entries whose key equals the lower-case
    // path (every entry for an empty path), in key order.
    void (*collectEntryObjects)(const core::string& lowerCasePath, dynamic_array<InstanceID>& out) = nullptr;
    // Appends the id and, depth first, every asset it depends on.
    void (*collectWithDependencies)(InstanceID id, dynamic_array<InstanceID>& out) = nullptr;
};
void SetResourceContainerAccess(const ResourceContainerAccess& access);

// Queued in the preload manager; returned with one reference for the caller.
LoadResourceOperation* CreateLoadResourceOperation(const core::string& path);
