/*
 * Connects the script-side layer and sorting layer calls to the tag manager's lookups. Each call
 * fetches the manager through the pointer getter, because it may be null, and then answers as a
 * manager with no matching entry would.
 */
#include "Runtime/BaseClasses/TagManagerBindings.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Before the managers load there is no tag manager: every name is unknown
// and only the default sorting layer (id 0) exists.
namespace TagManagerBindings
{
    int32_t NameToLayer(mrt::String* layerName)
    {
        IcallStringArgument name(layerName);
        const TagManager* tags = GetTagManagerPtr();
        return tags != nullptr ? tags->LayerFromName(name.ToString()) : -1;
    }

    int32_t NameToID(mrt::String* name)
    {
        IcallStringArgument text(name);
        const TagManager* tags = GetTagManagerPtr();
        // Unique ids are unsigned in the manager but signed in scripts. The casts here and in the
        // calls below keep the bits, so id 0xFFFFFFFF appears as -1 and converts back unchanged.
        return tags != nullptr ? static_cast<int32_t>(tags->GetSortingLayerUniqueIDFromName(text.ToString())) : 0;
    }

    int32_t GetLayerValueFromID(int32_t id)
    {
        const TagManager* tags = GetTagManagerPtr();
        return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
    }

    bool IsValid(int32_t id)
    {
        const TagManager* tags = GetTagManagerPtr();
        return tags != nullptr ? tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)) : id == 0;
    }
}

void RegisterTagManagerBindings()
{
    // The text must match the script method's full name, and the function's signature its
    // parameters.
    RegisterIcall("VezozEngine.LayerMask::NameToLayer", &TagManagerBindings::NameToLayer);
    RegisterIcall("VezozEngine.SortingLayer::NameToID", &TagManagerBindings::NameToID);
    RegisterIcall("VezozEngine.SortingLayer::GetLayerValueFromID", &TagManagerBindings::GetLayerValueFromID);
    RegisterIcall("VezozEngine.SortingLayer::IsValid", &TagManagerBindings::IsValid);
}
