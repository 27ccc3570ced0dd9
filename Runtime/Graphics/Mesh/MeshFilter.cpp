#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(MeshFilter, &Vezoz::Component::s_TypeRecord, "MeshFilter", "", 33, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void RegisterMeshFilterType()
{
    RegisterTypeWithModule(MeshFilter::s_TypeRecord, "Core", ProduceHelper<MeshFilter>);
}
