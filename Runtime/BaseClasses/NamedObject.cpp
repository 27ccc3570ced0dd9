#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

RUNTIME_TYPE_RECORD(NamedObject, &EditorExtension::s_TypeRecord, "NamedObject", "", 130, 1, 0);

NamedObject::NamedObject(MemLabelId label)
    : EditorExtension(label), m_Name(label)
{
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    const size_t length = std::strlen(name);
    if (length == m_Name.size() && std::memcmp(name, m_Name.c_str(), length) == 0)
        return;
    m_Name.assign(name, length);
}
