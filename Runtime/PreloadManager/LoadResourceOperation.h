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

// The objects of the resource manager's entries for the path (every entry for
// an empty path) and, depth first, what each depends on, each once; without a
// resource manager nothing. Queued in the preload manager; returned with one
// reference for the caller.
LoadResourceOperation* CreateLoadResourceOperation(const core::string& path);
