#pragma once

// Fuzz input as the framework's text readers see it: the bytes as UTF-8
// (invalid sequences become U+FFFD) and, to reach every code unit, the bytes
// taken two at a time as UTF-16. The engine runs with the framework's
// assembly registered.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/CommonFramework.h"
#include "testing/GameProgramEngine.h"

namespace FrameworkFuzz
{
    // The program's assemblies through the framework's (the start is idempotent).
    inline void StartEngineWithFramework()
    {
        StartProgramEngine(GameProgram::EngineOptionsThrough(TallowinCommonCore::kCommonFrameworkAssembly));
    }

    inline mrt::Ref<mrt::String> AsUtf8(const uint8_t* data, size_t size)
    {
        return mrt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    }

    inline mrt::Ref<mrt::String> AsUtf16(const uint8_t* data, size_t size)
    {
        std::u16string units;
        for (size_t i = 0; i + 1 < size; i += 2)
            units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        return mrt::String::New(units);
    }
}
