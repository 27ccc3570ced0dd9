#pragma once

// Byte-array helpers and small argument checks of the support library.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class ByteArrayHelpers final : public mrt::Object
    {
        MRT_CLASS(ByteArrayHelpers, mrt::Object)
    public:
        using Bytes = mrt::Array<uint8_t>;

        // The same array, or both null, or equal lengths and elements.
        static bool BytesEqual(const mrt::Ref<Bytes>& a, const mrt::Ref<Bytes>& b);
        // count bytes from start; the whole array is returned as itself.
        // start must lie inside the array (even for count 0).
        static mrt::Ref<Bytes> Slice(const mrt::Ref<Bytes>& array, int32_t start, int32_t count);
        // The value itself; null is an argument-null error.
        template<class T>
        static const mrt::Ref<T>& RequireNotNull(const mrt::Ref<T>& value, const char* name = "value")
        {
            if (!value)
                mrt::Throw<mrt::ArgumentNullException>(name);
            return value;
        }

        static void Bind(mrt::ClassBuilder<ByteArrayHelpers>& c);
    };

    class NumberChecks final : public mrt::Object
    {
        MRT_CLASS(NumberChecks, mrt::Object)
    public:
        static bool IsPositive(int32_t number) { return number > 0; }
        static void Bind(mrt::ClassBuilder<NumberChecks>& c);
    };

    void RegisterByteArrayHelpersClasses(mrt::Assembly& assembly);
}
