// The core library assembly "mscorlib.dll": System classes, primitive value
// types, the exception hierarchy and the generic collections. It registers
// itself the first time anything needs it, before any other assembly.
#pragma once

#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

// System.Runtime.CompilerServices.FixedBufferAttribute: on a fixed-size
// buffer field, its element class and length.
class FixedBufferAttribute final : public Attribute
{
    MRT_CLASS(FixedBufferAttribute, Attribute)
    FixedBufferAttribute(ClassInfo* elementType, int32_t length) : ElementType(elementType), Length(length) {}
    ClassInfo* ElementType;
    int32_t Length;
};

// System.ObsoleteAttribute, System.FlagsAttribute.
class ObsoleteAttribute final : public Attribute
{
    MRT_CLASS(ObsoleteAttribute, Attribute)
    ObsoleteAttribute() = default;
    explicit ObsoleteAttribute(std::string_view message, bool isError = false)
        : Message(String::FromUtf8(message)), IsError(isError)
    {
    }
    Ref<String> Message;
    // Use is refused rather than warned about.
    bool IsError = false;
};
class FlagsAttribute final : public Attribute
{
    MRT_CLASS(FlagsAttribute, Attribute)
};

// The core library; registered on first call.
Assembly& CoreLibrary();

} // namespace mrt
