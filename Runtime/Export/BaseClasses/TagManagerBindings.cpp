/*
 * Answers layer and sorting-layer lookups from scripts by fetching the tag manager on every call,
 * with a fixed result while there is none.
 */
#include "Runtime/Export/BaseClasses/TagManagerBindings.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Before the managers load there is no tag manager: every name is unknown
// and only the default sorting layer (id 0) exists.
int32_t LayerMaskBindings::NameToLayer(mrt::String* layerName)
{
    IcallStringArgument name(layerName);
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->LayerFromName(name.ToString()) : -1;
}

int32_t SortingLayerBindings::NameToID(mrt::String* name)
{
    IcallStringArgument text(name);
    const TagManager* tags = GetTagManagerPtr();
    // Ids are unsigned in the tag manager and signed in scripts. This cast and the reverse ones
    // below keep the bits, so an id above 0x7FFFFFFF looks negative to a script but still finds
    // its layer.
    return tags != nullptr ? static_cast<int32_t>(tags->GetSortingLayerUniqueIDFromName(text.ToString())) : 0;
}

int32_t SortingLayerBindings::GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}

bool SortingLayerBindings::IsValid(int32_t id)
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)) : id == 0;
}

