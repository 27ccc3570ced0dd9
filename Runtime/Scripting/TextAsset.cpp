/*
 * Registers the text asset type and turns its stored bytes into a managed byte array when asked.
 */
#include "Runtime/Scripting/TextAsset.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(TextAsset, &NamedObject::s_TypeRecord, "TextAsset", "", 49, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

TextAsset::TextAsset(MemLabelId label) : NamedObject(label), m_Script(kMemString)
{
}

ScriptingArrayPtr TextAsset::GetBytesAsScriptingArray() const
{
    // Straight from the class library: the scripting manager only caches it.
    ScriptingClassPtr byteClass = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Byte");
    const int32_t length = static_cast<int32_t>(m_Script.size());
    ScriptingArrayPtr array = ScriptingArrayNew(byteClass, 1, length);
    // The copy needs a first element to point at, so an empty script returns the zero-length array
    // as created, and a null array goes back to the caller unchanged.
    if (array && length > 0)
        std::memcpy(ScriptingArrayElementPtr(array.Get(), 0, 1), m_Script.data(), m_Script.size());
    return array;
}

void RegisterTextAssetType()
{
    RegisterTypeWithModule(TextAsset::s_TypeRecord, "Core", ProduceHelper<TextAsset>);
}
