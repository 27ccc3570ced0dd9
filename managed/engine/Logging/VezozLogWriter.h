#pragma once

// Console output of managed code into the device log, and the class-library
// start-up that installs it.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // Stands in for the class library's text writer: the three writes below
    // are what every console write comes down to.
    class VezozLogWriter final : public mrt::Object
    {
        MRT_CLASS(VezozLogWriter, mrt::Object)
    public:
        VezozLogWriter() = default;
        // A null text is ignored.
        static void WriteStringToVezozLog(mrt::Ref<mrt::String> text);
        static void WriteStringToVezozLogImpl(mrt::Ref<mrt::String> text);
        // Makes a new writer the console's output.
        static void Init();
        mrt::Ref<mrt::Encoding> get_Encoding();
        void Write(char16_t value);
        void Write(mrt::Ref<mrt::String> text);
        // The range is checked: ArgumentNullException or ArgumentOutOfRangeException.
        void Write(mrt::Ref<mrt::Array<char16_t>> buffer, int32_t index, int32_t count);
        void WriteLine(mrt::Ref<mrt::String> text);
        static void Bind(mrt::ClassBuilder<VezozLogWriter>& c);
    };

    class ClassLibraryInitializer final : public mrt::Object
    {
        MRT_CLASS(ClassLibraryInitializer, mrt::Object)
    public:
        // Routes the console into the engine log.
        static void Init();
        static void Bind(mrt::ClassBuilder<ClassLibraryInitializer>& c);
    };

    void RegisterLogWriterClasses(mrt::Assembly& coreModule);
}
