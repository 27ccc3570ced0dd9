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
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/ProgramEngine.h"

namespace FrameworkFuzz
{
    inline void StartEngineWithFramework()
    {
        static const bool s_Started = [] {
            EngineStartOptions options;
            // The framework's classes derive from the core module's, which registers first.
            options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.dll", nullptr});
            options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
            options.managedAssemblies.push_back(EngineManagedAssembly{
                TallowinCommonCore::kCommonFrameworkAssembly, &TallowinCommonCore::RegisterCommonFrameworkClasses});
            StartProgramEngine(options);
            return true;
        }();
        (void)s_Started;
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
