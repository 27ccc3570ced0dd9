#include "managed/common-framework/Core/Logger.h"

#include <exception>
#include <string>

#include "Platform/ManagedRuntime/IO.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"

namespace TallowinCommonCore
{
    namespace
    {
        struct CategoryName
        {
            int32_t bit;
            const char16_t* name;
        };
        constexpr CategoryName kCategoryNames[] = {
            {1, u"Framework"}, {2, u"General"},    {4, u"System"},     {8, u"Notice"},  {64, u"Network"},  {128, u"Media"},
            {512, u"Storage"}, {1024, u"Interface"}, {2048, u"Hints"}, {4096, u"Tables"},
        };

        constexpr const char16_t* kLogFileName = u"log_0.txt";

        mrt::Ref<mrt::String> NumberedLogFile(int number)
        {
            std::u16string name(Logger::kLogFilePrefix);
            for (char c : std::to_string(number))
                name += static_cast<char16_t>(c);
            name += Logger::kLogFileSuffix;
            return Logger::get_LogDirectory() + mrt::String::New(name);
        }

        // The first failure of the run is reported; afterwards the file is left alone.
        void StopFileLogging(const std::string& reason)
        {
            Logger::LogFileFailed = true;
            VezozEngine::Debug::LogError(mrt::Str("Logger: the log file cannot be written, file logging is off for this run: " + reason));
        }
    }

    mrt::Ref<mrt::String> LogCategoryText(LogCategory category)
    {
        const int32_t value = static_cast<int32_t>(category);
        if (value == 0)
            return mrt::Str(u"None");
        std::u16string text;
        int32_t rest = value;
        for (const CategoryName& n : kCategoryNames)
        {
            if ((rest & n.bit) == 0)
                continue;
            if (!text.empty())
                text += u", ";
            text += n.name;
            rest &= ~n.bit;
        }
        if (rest != 0)
        {
            // Bits without a name: the whole value as a number, as flag texts do.
            text.clear();
            for (char c : std::to_string(value))
                text += static_cast<char16_t>(c);
        }
        return mrt::String::New(text);
    }

    Logger::Logger(mrt::Ref<mrt::Object> owner) : Owner(std::move(owner)) {}

    void Logger::LogMessage(LogCategory category, mrt::Ref<mrt::String> message)
    {
        Send(LogLevel::Log, LogMask, LogEnabled, category, message);
    }
    void Logger::WarningMessage(LogCategory category, mrt::Ref<mrt::String> message)
    {
        Send(LogLevel::Warning, WarningMask, WarningEnabled, category, message);
    }
    void Logger::ErrorMessage(LogCategory category, mrt::Ref<mrt::String> message)
    {
        Send(LogLevel::Error, ErrorMask, ErrorEnabled, category, message);
    }
    void Logger::CriticalMessage(LogCategory category, mrt::Ref<mrt::String> message)
    {
        Send(LogLevel::Critical, CriticalMask, CriticalEnabled, category, message);
    }
    void Logger::DebugMessage(LogCategory category, mrt::Ref<mrt::String> message)
    {
        Send(LogLevel::Debug, DebugMask, DebugEnabled, category, message);
    }

    void Logger::Send(LogLevel level, int32_t mask, bool enabled, LogCategory category, const mrt::Ref<mrt::String>& message)
    {
        if (Sink)
            Sink->Invoke(category, level, Owner->ToString(), message);
        if ((static_cast<int32_t>(category) & mask) == 0)
            return;
        mrt::Ref<mrt::String> text = FormatMessage(category, message);
        if (enabled)
        {
            switch (level)
            {
            case LogLevel::Warning: VezozEngine::Debug::LogWarning(text); break;
            case LogLevel::Error:
            case LogLevel::Critical: VezozEngine::Debug::LogError(text); break;
            case LogLevel::Log:
            case LogLevel::Debug: VezozEngine::Debug::Log(text); break;
            }
        }
        if (WriteToFile)
            WriteToLogFile(text);
    }

    mrt::Ref<mrt::String> Logger::FormatMessage(LogCategory category, const mrt::Ref<mrt::String>& message) const
    {
        std::u16string text(u"[");
        text += Owner->ToString()->View();
        text += u"] [";
        text += LogCategoryText(category)->View();
        text += u"] ";
        if (message)
            text += message->View();
        return mrt::String::New(text);
    }

    void Logger::DisableAllCategories()
    {
        DebugMask = 0;
        LogMask = 0;
        WarningMask = 0;
        ErrorMask = 0;
        CriticalMask = 0;
    }

    mrt::Ref<mrt::String> Logger::get_LogDirectory()
    {
        return VezozEngine::Application::get_persistentDataPath() + mrt::Str(u"/");
    }

    void Logger::WriteToLogFile(const mrt::Ref<mrt::String>& text)
    {
        if (LogFileFailed)
            return;
        // A logging call must never fail its caller: a full or read-only disk
        // ends file logging for the run instead of throwing at every report.
        try
        {
            // Without a data folder the path would point at the file system's root.
            if (mrt::String::IsNullOrEmpty(VezozEngine::Application::get_persistentDataPath()))
            {
                StopFileLogging("there is no persistent data folder");
                return;
            }
            if (!LogFileRotated)
            {
                RotateLogFiles();
                LogFileRotated = true;
            }
            mrt::Ref<mrt::IO::StreamWriter> writer = mrt::New<mrt::IO::StreamWriter>(get_LogDirectory() + mrt::Str(kLogFileName), true);
            writer->WriteLine(text);
            writer->Close();
        }
        catch (const mrt::Exception::Throwable& e)
        {
            mrt::Ref<mrt::String> reason = e.Get()->GetMessage();
            StopFileLogging(reason ? reason->ToUtf8() : std::string());
        }
        catch (const std::exception& e)
        {
            StopFileLogging(e.what());
        }
    }

    void Logger::RotateLogFiles()
    {
        for (int n = 9; n >= 1; --n)
        {
            mrt::Ref<mrt::String> older = NumberedLogFile(n - 1);
            if (!mrt::IO::File::Exists(older))
                continue;
            mrt::IO::File::Copy(older, NumberedLogFile(n), true);
            if (n == 1)
                mrt::IO::File::Delete(older);
        }
    }

    void Logger::Bind(mrt::ClassBuilder<Logger>& c)
    {
        c.Field("Owner", &Logger::Owner);
        c.Field("DebugEnabled", &Logger::DebugEnabled);
        c.Field("LogEnabled", &Logger::LogEnabled);
        c.Field("WarningEnabled", &Logger::WarningEnabled);
        c.Field("ErrorEnabled", &Logger::ErrorEnabled);
        c.Field("CriticalEnabled", &Logger::CriticalEnabled);
        c.Method("LogMessage", &Logger::LogMessage, {"category", "message"});
        c.Method("WarningMessage", &Logger::WarningMessage, {"category", "message"});
        c.Method("ErrorMessage", &Logger::ErrorMessage, {"category", "message"});
        c.Method("CriticalMessage", &Logger::CriticalMessage, {"category", "message"});
    }

    void RegisterLoggerClasses(mrt::Assembly& assembly)
    {
        auto category = assembly.Register<LogCategory>("TallowinCommonCore", "LogCategory");
        category.Value("None", LogCategory::None);
        for (const CategoryName& n : kCategoryNames)
            category.Value(mrt::Utf16ToUtf8(n.name).c_str(), static_cast<LogCategory>(n.bit));
        assembly.Register<LogLevel>("TallowinCommonCore", "LogLevel")
            .Value("Log", LogLevel::Log)
            .Value("Warning", LogLevel::Warning)
            .Value("Error", LogLevel::Error)
            .Value("Critical", LogLevel::Critical)
            .Value("Debug", LogLevel::Debug);
        assembly.Register<Logger>("TallowinCommonCore", "Logger");
    }
}
