#pragma once

// Builds a text from a format with numbered placeholders ("{0}.{1} {2}",
// "{0,-5}", "{1:X4}", "{name}") and a typed argument list.

#include <cstdint>
#include <type_traits>

#include "Runtime/Utilities/CoreString.h"

// Appends one argument, given the placeholder's format spec and the pointer
// that the argument list holds for it.
typedef void (*FormatArgumentFunction)(core::string& out, const char* spec, size_t specLength, const void* slot);

struct FormatArgumentInfo
{
    FormatArgumentFunction format;
    const char* typeName;
};

// Constant data of one call site: the argument count, which arguments may be
// addressed by name, and each argument's format function.
struct FormatArgumentDescriptor
{
    uint32_t count;
    uint32_t namedMask;
    const FormatArgumentInfo* arguments;
};

// A descriptor and one pointer per argument to the argument's value. A text
// argument's pointer is the text itself.
struct FormatArgumentList
{
    const FormatArgumentDescriptor* descriptor;
    const void* const* values;
};

// An argument that placeholders may also address by name; the name must stay
// the first member.
template<class T>
struct FormatNamed
{
    const char* name;
    T value;
};

core::string FormatText(const char* format, const FormatArgumentList& arguments);
void FormatTextAppend(core::string& out, const char* format, const FormatArgumentList& arguments);

// The two argument kinds: C strings (spec ignored) and 32-bit signed integers.
void FormatTextArgument(core::string& out, const char* spec, size_t specLength, const void* slot);
void FormatIntegerArgument(core::string& out, const char* spec, size_t specLength, const void* slot);
void FormatNamedTextArgument(core::string& out, const char* spec, size_t specLength, const void* slot);
void FormatNamedIntegerArgument(core::string& out, const char* spec, size_t specLength, const void* slot);
void FormatInteger(core::string& out, int32_t value, const char* spec, size_t specLength);

struct BlockBuffer;
// The decimal text of a signed or unsigned 32-bit value, appended to a block buffer.
void AppendIntToString(BlockBuffer& buffer, int32_t value);
void AppendUnsignedToString(BlockBuffer& buffer, uint32_t value);

namespace FormatTextDetail
{
    template<class T> struct Traits;
    template<> struct Traits<const char*>
    {
        static constexpr FormatArgumentInfo kInfo{&FormatTextArgument, "text"};
        static constexpr bool kNamed = false;
        static const void* Slot(const char* value) { return value ? value : ""; }
    };
    template<> struct Traits<char*> : Traits<const char*> {};
    template<> struct Traits<int32_t>
    {
        static constexpr FormatArgumentInfo kInfo{&FormatIntegerArgument, "int"};
        static constexpr bool kNamed = false;
        static const void* Slot(const int32_t& value) { return &value; }
    };
    template<> struct Traits<FormatNamed<const char*> >
    {
        static constexpr FormatArgumentInfo kInfo{&FormatNamedTextArgument, "text"};
        static constexpr bool kNamed = true;
        static const void* Slot(const FormatNamed<const char*>& value) { return &value; }
    };
    template<> struct Traits<FormatNamed<int32_t> >
    {
        static constexpr FormatArgumentInfo kInfo{&FormatNamedIntegerArgument, "int"};
        static constexpr bool kNamed = true;
        static const void* Slot(const FormatNamed<int32_t>& value) { return &value; }
    };

    template<class... Args>
    constexpr uint32_t NamedMask()
    {
        uint32_t mask = 0, bit = 1;
        ((mask |= Traits<std::decay_t<Args> >::kNamed ? bit : 0, bit <<= 1), ...);
        return mask;
    }

    template<class... Args>
    struct Descriptor
    {
        static constexpr FormatArgumentInfo kInfos[] = {Traits<std::decay_t<Args> >::kInfo...};
        static constexpr FormatArgumentDescriptor kDescriptor{sizeof...(Args), NamedMask<Args...>(), kInfos};
    };
}

// FormatText("{0}.{1} {2}", "Job", "Worker", 3)
template<class... Args>
core::string FormatText(const char* format, const Args&... args)
{
    using namespace FormatTextDetail;
    if constexpr (sizeof...(Args) == 0)
    {
        static constexpr FormatArgumentDescriptor kNone{0, 0, nullptr};
        return FormatText(format, FormatArgumentList{&kNone, nullptr});
    }
    else
    {
        const void* values[] = {Traits<std::decay_t<Args> >::Slot(args)...};
        return FormatText(format, FormatArgumentList{&Descriptor<Args...>::kDescriptor, values});
    }
}
