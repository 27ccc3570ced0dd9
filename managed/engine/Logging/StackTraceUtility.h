#pragma once

// The text under every log entry: managed call stacks and exceptions,
// formatted from frame records. The runtime records no call stacks of its
// own, so a capture function may be installed; without one the current
// stack is empty.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // One frame of a class-library stack trace. A frame whose method or
    // declaring class is unknown gives no line.
    struct StackFrameRecord
    {
        bool hasMethod = true;
        bool hasDeclaringClass = true;
        std::string declaringNamespace;
        std::string declaringClass;
        std::string method;
        std::vector<std::string> parameterTypes;
        // Empty without file information.
        std::string fileName;
        int32_t line = 0;
    };
    // A missing entry stands for a null frame.
    using StackFrameList = std::vector<std::optional<StackFrameRecord>>;
    // The calling thread's frames, the innermost first, skipping `skip` of them.
    using StackCaptureFunction = StackFrameList (*)(int32_t skip);

    class StackTraceUtility final : public mrt::Object
    {
        MRT_CLASS(StackTraceUtility, mrt::Object)
    public:
        static void SetProjectFolder(mrt::Ref<mrt::String> folder);
        // The current stack without this member's own frame.
        static mrt::Ref<mrt::String> ExtractStackTrace();
        // The innermost exception's message; its frames first, each outer
        // exception after a rethrow line, then the reporting code's stack.
        static void ExtractStringFromExceptionInternal(mrt::Ref<mrt::Object> exception, mrt::Out<mrt::Ref<mrt::String>> message,
                                                       mrt::Out<mrt::Ref<mrt::String>> stackTrace);
        static mrt::Ref<mrt::String> ExtractFormattedStackTrace(const StackFrameList& trace);

        // Returns the previous capture function.
        static StackCaptureFunction SetStackCapture(StackCaptureFunction capture);
        static std::string GetProjectFolder();
        static void Bind(mrt::ClassBuilder<StackTraceUtility>& c);
    };
}
