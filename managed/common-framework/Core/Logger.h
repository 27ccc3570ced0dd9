#pragma once

// The framework's logging channel. Each reporting class owns one, made for
// its own type; process-wide masks decide per level which categories are
// printed, the channel's flags whether the engine log gets the text. Every
// message goes to the optional sink first, printed or not. Printed text can
// also go to numbered log files in the persistent data folder (newest 0),
// rotated once per run. File trouble never reaches the caller: the first
// failure is reported once and file writing stops for the run.
//
//     static const mrt::Ref<Logger> s_Log = Logger::For<Company>();
//     s_Log->Error(mrt::Str("no office"));

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace TallowinCommonCore
{
    // Bits; most messages use General, Notice marks notices and look-up or parse problems.
    enum class LogCategory : int32_t
    {
        None = 0,
        Framework = 1,
        General = 2,
        System = 4,
        Notice = 8,
        Network = 64,
        Media = 128,
        Storage = 512,
        Interface = 1024,
        Hints = 2048,
        Tables = 4096,
    };

    enum class LogLevel : int32_t
    {
        Log = 0,
        Warning = 1,
        Error = 2,
        Critical = 3,
        Debug = 4,
    };

    // The category's text form: its member name, flag names joined by ", ",
    // or the number for bits without a name.
    mrt::Ref<mrt::String> LogCategoryText(LogCategory category);

    using LogSink = mrt::Delegate<void(LogCategory, LogLevel, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>)>;

    class Logger final : public mrt::Object
    {
        MRT_CLASS(Logger, mrt::Object)
    public:
        explicit Logger(mrt::Ref<mrt::Object> owner);
        template<class T>
        static mrt::Ref<Logger> For()
        {
            return mrt::New<Logger>(mrt::Ref<mrt::Object>(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }

        mrt::Ref<mrt::Object> Owner;
        bool DebugEnabled = true;
        bool LogEnabled = true;
        bool WarningEnabled = true;
        bool ErrorEnabled = true;
        bool CriticalEnabled = true;

        bool get_DebugEnabled() const { return DebugEnabled; }
        void set_DebugEnabled(bool value) { DebugEnabled = value; }
        bool get_LogEnabled() const { return LogEnabled; }
        void set_LogEnabled(bool value) { LogEnabled = value; }
        bool get_WarningEnabled() const { return WarningEnabled; }
        void set_WarningEnabled(bool value) { WarningEnabled = value; }
        bool get_ErrorEnabled() const { return ErrorEnabled; }
        void set_ErrorEnabled(bool value) { ErrorEnabled = value; }
        bool get_CriticalEnabled() const { return CriticalEnabled; }
        void set_CriticalEnabled(bool value) { CriticalEnabled = value; }

        // Process-wide settings a host may change.
        static inline bool WriteToFile = false;
        static inline bool LogFileRotated = false;
        // Set by the first failed file write or rotation; no file is touched afterwards.
        static inline bool LogFileFailed = false;
        static inline int32_t DebugMask = 0;
        static inline int32_t LogMask = -1;
        static inline int32_t WarningMask = -1;
        static inline int32_t ErrorMask = -1;
        static inline int32_t CriticalMask = -1;
        static inline mrt::Ref<LogSink> Sink;

        // The file names, for hosts and tests that look at the files.
        static inline constexpr const char16_t* kLogFilePrefix = u"log_";
        static inline constexpr const char16_t* kLogFileSuffix = u".txt";

        void LogMessage(LogCategory category, mrt::Ref<mrt::String> message);
        void WarningMessage(LogCategory category, mrt::Ref<mrt::String> message);
        void ErrorMessage(LogCategory category, mrt::Ref<mrt::String> message);
        void CriticalMessage(LogCategory category, mrt::Ref<mrt::String> message);
        // Compiled into no caller (their calls exist only with USE_LOGGER_DEBUG).
        void DebugMessage(LogCategory category, mrt::Ref<mrt::String> message);

        void LogCategory1(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Framework, std::move(m)); }
        void Log(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::General, std::move(m)); }
        void LogCategory4(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::System, std::move(m)); }
        void LogCategory8(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Notice, std::move(m)); }
        void LogCategory64(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Network, std::move(m)); }
        void LogCategory128(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Media, std::move(m)); }
        void LogCategory512(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Storage, std::move(m)); }
        void LogCategory1024(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Interface, std::move(m)); }
        void LogCategory2048(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Hints, std::move(m)); }
        void LogCategory4096(mrt::Ref<mrt::String> m) { LogMessage(LogCategory::Tables, std::move(m)); }

        void Warning(mrt::Ref<mrt::String> m) { WarningMessage(LogCategory::General, std::move(m)); }
        void WarningCategory8(mrt::Ref<mrt::String> m) { WarningMessage(LogCategory::Notice, std::move(m)); }
        void WarningCategory512(mrt::Ref<mrt::String> m) { WarningMessage(LogCategory::Storage, std::move(m)); }
        void WarningCategory1024(mrt::Ref<mrt::String> m) { WarningMessage(LogCategory::Interface, std::move(m)); }
        void WarningCategory2048(mrt::Ref<mrt::String> m) { WarningMessage(LogCategory::Hints, std::move(m)); }
        void WarningCategory4096(mrt::Ref<mrt::String> m) { WarningMessage(LogCategory::Tables, std::move(m)); }

        void Error(mrt::Ref<mrt::String> m) { ErrorMessage(LogCategory::General, std::move(m)); }
        void ErrorCategory8(mrt::Ref<mrt::String> m) { ErrorMessage(LogCategory::Notice, std::move(m)); }
        void ErrorCategory512(mrt::Ref<mrt::String> m) { ErrorMessage(LogCategory::Storage, std::move(m)); }
        void ErrorCategory1024(mrt::Ref<mrt::String> m) { ErrorMessage(LogCategory::Interface, std::move(m)); }
        void ErrorCategory2048(mrt::Ref<mrt::String> m) { ErrorMessage(LogCategory::Hints, std::move(m)); }
        void ErrorCategory4096(mrt::Ref<mrt::String> m) { ErrorMessage(LogCategory::Tables, std::move(m)); }

        // UTF-8 conveniences for C++ callers.
        void Log(std::string_view m) { Log(mrt::String::FromUtf8(m)); }
        void Warning(std::string_view m) { Warning(mrt::String::FromUtf8(m)); }
        void Error(std::string_view m) { Error(mrt::String::FromUtf8(m)); }

        static void DisableAllCategories();
        // The persistent data folder followed by a separator.
        static mrt::Ref<mrt::String> get_LogDirectory();

        static void Bind(mrt::ClassBuilder<Logger>& c);

    private:
        void Send(LogLevel level, int32_t mask, bool enabled, LogCategory category, const mrt::Ref<mrt::String>& message);
        mrt::Ref<mrt::String> FormatMessage(LogCategory category, const mrt::Ref<mrt::String>& message) const;
        static void WriteToLogFile(const mrt::Ref<mrt::String>& text);
        static void RotateLogFiles();
    };

    void RegisterLoggerClasses(mrt::Assembly& assembly);
}
