#pragma once

// Managed classes, a loaded-assembly list and log capture shared by the
// tests of this folder. Registration runs once per test program, from a
// global test environment, in the order the registry needs.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace ScriptingTest
{
    struct Vec
    {
        float x, y, z;
        float Sum() const { return x + y + z; }
        void Scale(float f)
        {
            x *= f;
            y *= f;
            z *= f;
        }
        static void Bind(mrt::ClassBuilder<Vec>& c)
        {
            c.Method("Sum", &Vec::Sum);
            c.Method("Scale", &Vec::Scale);
        }
    };
    enum class Kind : int32_t { A = 1, B = 2 };

    class Marker final : public mrt::Attribute
    {
        MRT_CLASS(Marker, mrt::Attribute)
    };

    class Probe : public mrt::Object
    {
        MRT_CLASS(Probe, mrt::Object)
        void* m_CachedPtr = nullptr;
        int32_t m_Count = 0;
        mrt::Ref<mrt::String> m_Label;
        std::string seen;
        int32_t calls = 0;

        void Everything(bool b, int32_t i, float f, mrt::Ref<mrt::String> s, mrt::Ref<mrt::Object> o, Vec v,
                        mrt::Ref<mrt::Array<int32_t>> a, Kind k, int64_t l, void* p, uint64_t u, mrt::Out<mrt::Ref<mrt::String>> out);
        void Fail(int32_t code);
        int32_t One(int32_t v)
        {
            ++calls;
            return v + 1;
        }
        bool IsPositive(int32_t v) { return v > 0; }
        mrt::Ref<mrt::String> Name() { return mrt::Str("probe"); }
        void Overload() { ++calls; }
        void Overload(int32_t) {}
        static int32_t Add(int32_t a, int32_t b) { return a + b; }
        static void Bind(mrt::ClassBuilder<Probe>& c);
    };

    class DerivedProbe final : public Probe
    {
        MRT_CLASS(DerivedProbe, Probe)
        float m_Extra = 0;
        static void Bind(mrt::ClassBuilder<DerivedProbe>& c);
    };

    class Outer final : public mrt::Object
    {
        MRT_CLASS(Outer, mrt::Object)
    };
    class Inner final : public mrt::Object
    {
        MRT_CLASS(Inner, mrt::Object)
    };

    // Stand-in of the core module's StackTraceUtility: returns the texts the
    // test sets.
    class StackTraceUtility final : public mrt::Object
    {
        MRT_CLASS(StackTraceUtility, mrt::Object)
        static inline std::string s_ExceptionTrace;
        static inline std::string s_CallerTrace;
        static inline bool s_Fail = false;
        static void ExtractStringFromExceptionInternal(mrt::Ref<mrt::Object> exception, mrt::Out<mrt::Ref<mrt::String>> message,
                                                       mrt::Out<mrt::Ref<mrt::String>> stackTrace);
        static mrt::Ref<mrt::String> ExtractStackTrace();
        static void Bind(mrt::ClassBuilder<StackTraceUtility>& c);
    };

    // Stand-in of the core module's AttributeHelperEngine: Probe requires
    // DerivedProbe (with a null element), runs at order 5, and counts calls.
    class AttributeHelperEngine final : public mrt::Object
    {
        MRT_CLASS(AttributeHelperEngine, mrt::Object)
        static inline int s_Calls = 0;
        static mrt::Ref<mrt::Type> GetParentTypeDisallowingMultipleInclusion(mrt::Ref<mrt::Type> type);
        static mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> GetRequiredComponents(mrt::Ref<mrt::Type> type);
        static int32_t GetDefaultExecutionOrderFor(mrt::Ref<mrt::Type> type);
        static void Bind(mrt::ClassBuilder<AttributeHelperEngine>& c);
    };

    class VezozException final : public mrt::SystemException
    {
        MRT_EXCEPTION_BODY(VezozException, mrt::SystemException)
        using SystemException::SystemException;
    };

    class ModuleThing final : public mrt::Object
    {
        MRT_CLASS(ModuleThing, mrt::Object)
    };

    // The list the tests publish: "VezozEngine.dll" (empty), the core module
    // (type 2), an empty name, a module assembly (type 4), and the game's
    // assembly under "Managed/Game.dll".
    ScriptingLoadedAssemblies& GetTestAssemblies();

    struct CapturedLog
    {
        std::string message;
        std::string className;
        std::string strippedStackTrace;
        std::string stackTrace;
        std::string file;
        int32_t line;
        uint32_t mode;
        int32_t instanceID;
    };

    // Collects every log entry while it lives.
    class LogCapture
    {
    public:
        LogCapture();
        ~LogCapture();
        std::vector<CapturedLog> entries;
    };
}
