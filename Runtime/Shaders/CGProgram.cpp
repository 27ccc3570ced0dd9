/*
 * Registers a text asset subtype whose two extra strings start out empty and take no part in its
 * transfer, which only runs the base class's.
 */
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(CGProgram, &TextAsset::s_TypeRecord, "CGProgram", "", 109, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(CGProgram)

CGProgram::CGProgram(MemLabelId label) : TextAsset(label), m_FirstText(kMemString), m_SecondText(kMemString)
{
}

void RegisterCGProgramType()
{
    RegisterTypeWithModule(CGProgram::s_TypeRecord, "Core", ProduceHelper<CGProgram>);
}
