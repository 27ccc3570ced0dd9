#pragma once

// What the logging tests share: a handler that records what the logger hands
// it, and the engine log's entries as the real log calls make them.

#include <string>
#include <vector>

#include "managed/engine/Debug.h"
#include "managed/engine/Object.h"
#include "Runtime/Logging/LogSystem.h"

namespace LoggingTest
{
    struct HandledCall
    {
        VezozEngine::LogType type;
        std::string format;
        std::vector<std::string> args;
        mrt::Ref<VezozEngine::Object> context;
        mrt::Ref<mrt::Exception> exception;
    };

    class RecordingHandler final : public mrt::Object, public VezozEngine::ILogHandler
    {
        MRT_CLASS(RecordingHandler, mrt::Object)
    public:
        void LogFormat(VezozEngine::LogType logType, const mrt::Ref<VezozEngine::Object>& context,
                       const mrt::Ref<mrt::String>& format, const mrt::Ref<VezozEngine::LogArguments>& args) override;
        void LogException(const mrt::Ref<mrt::Exception>& exception, const mrt::Ref<VezozEngine::Object>& context) override;
        static void Bind(mrt::ClassBuilder<RecordingHandler>& c) { c.Implements<VezozEngine::ILogHandler>(); }

        std::vector<HandledCall> calls;
    };

    // An object with a text conversion of its own.
    class Shout final : public mrt::Object
    {
        MRT_CLASS(Shout, mrt::Object)
    public:
        mrt::Ref<mrt::String> ToString() const override { return mrt::Str("HEY"); }
    };

    struct LoggedEntry
    {
        std::string message;
        uint32_t mode;
        int32_t instanceID;
    };

    // The engine log's entries while it lives.
    class EngineLog
    {
    public:
        EngineLog();
        ~EngineLog();
        std::vector<LoggedEntry> entries;

    private:
        static void Capture(void* user, const LogEntry& entry, LogType, bool);
    };
}
