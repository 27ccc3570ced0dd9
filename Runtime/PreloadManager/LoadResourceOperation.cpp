#include "Runtime/PreloadManager/LoadResourceOperation.h"

#include "Runtime/Utilities/DenseHashMap.h"

namespace
{
    ResourceContainerAccess s_Access;

    core::string ToLower(const core::string& text)
    {
        core::string lower(text);
        for (size_t i = 0; i < lower.size(); ++i)
            if (lower[i] >= 'A' && lower[i] <= 'Z')
                lower[i] = (char)(lower[i] - 'A' + 'a');
        return lower;
    }
}

void SetResourceContainerAccess(const ResourceContainerAccess& access) { s_Access = access; }

LoadResourceOperation::LoadResourceOperation(MemLabelId label) : LoadOperation(label) { SetIdsInFileOrder(false); }

LoadResourceOperation* CreateLoadResourceOperation(const core::string& path)
{
    LoadResourceOperation* operation = NewAsyncOperation<LoadResourceOperation>(kMemSerialization);
    operation->SetDebugName(path);
    if (s_Access.collectEntryObjects && s_Access.collectWithDependencies)
    {
        dynamic_array<InstanceID> entries(kMemTempAlloc);
        s_Access.collectEntryObjects(ToLower(path), entries);
        dynamic_array<InstanceID> reached(kMemTempAlloc);
        for (InstanceID entry : entries)
            s_Access.collectWithDependencies(entry, reached);
        // An asset reached from several entries is read once, where first reached.
        dynamic_array<InstanceID>& ids = operation->GetObjectIDs();
        IntKeyHashMap<uint8_t> seen(kMemTempAlloc);
        for (InstanceID id : reached)
            if (id != 0 && seen.Insert(id, 1).second)
                ids.push_back(id);
    }
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
