/*
 * Registers the preload data class with the type system and gives loaders a type-checked way to
 * copy out its asset ids.
 */
#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(PreloadData, &NamedObject::s_TypeRecord, "PreloadData", "", 150, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

PreloadData::PreloadData(MemLabelId label) : NamedObject(label), m_Assets(label), m_ExplicitDataLayout(false) {}

void ListPreloadAssets(Object& preloadData, dynamic_array<int32_t>& instanceIDs)
{
    // This check makes the static_cast below valid; an object of another type leaves the list as
    // it was.
    if (!preloadData.Is<PreloadData>())
        return;
    const dynamic_array<InstanceID>& assets = static_cast<PreloadData&>(preloadData).GetAssets();
    // Appends, so ids already in the caller's list stay in front.
    instanceIDs.insert(instanceIDs.end(), assets.begin(), assets.end());
}

void RegisterPreloadDataType()
{
    RegisterTypeWithModule(PreloadData::s_TypeRecord, "Core", ProduceHelper<PreloadData>);
}
