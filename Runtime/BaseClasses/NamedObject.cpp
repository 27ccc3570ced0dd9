#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(NamedObject, &EditorExtension::s_TypeRecord, "NamedObject", "", 130, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

NamedObject::NamedObject(MemLabelId label)
    : EditorExtension(label)
{
    m_Name.Clear();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}
