/*
 * Prepares crash handling at start-up and describes exceptions nobody caught. The set-up function
 * installs the engine's callback and loader, enables the shared reporter, copies a report left by
 * an earlier run into the player's reports folder, and last puts its own terminate handler in
 * place. That handler names the current exception, logs it with a call stack and passes control to
 * the handler the set-up displaced. Both functions share two plain globals, the displaced handler
 * and the log destination.
 */
#include "Classes/CrashReporting.h"
#include "Runtime/Logging/LogSystem.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <syslog.h>
#include <typeinfo>
#include <vector>

#include "Platform/AppShell/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/CrashReport.h"

namespace
{
    // Null means there is nothing to hand over to.
    std::terminate_handler s_PreviousHandler = nullptr;
    void (*s_Log)(const char*) = nullptr;

    // The line is passed as an argument to "%s", so percent signs in an exception's text are not
    // read as format directives.
    void Log(const std::string& line)
    {
        if (s_Log != nullptr)
            s_Log(line.c_str());
        else
            syslog(LOG_ERR, "%s", line.c_str());
    }

    // Console lines: a driven run keeps them in its log.
    void Print(const std::string& line) { PrintConsole("%s", line.c_str()); }

    // Written whole or not at all: a temporary beside it, then renamed.
    bool WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& data)
    {
        std::filesystem::path temporary = path;
        // The suffix is appended to the full name, so the temporary lies in the same folder and
        // the rename stays within one file system.
        temporary += ".partial";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out)
                return false;
            out.write(reinterpret_cast<const char*>(data.data()), (std::streamsize)data.size());
            // Flushing brings out a buffered write error, such as a full disk, while it can still
            // be reported; the destructor would swallow it. The enclosing block closes the file
            // before the rename.
            if (!out.flush())
                return false;
        }
        std::error_code renamed;
        // Replaces an existing file of that name, which the fixed-name copy relies on, but fails
        // when a folder has the name.
        std::filesystem::rename(temporary, path, renamed);
        if (renamed)
        {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
        }
        return !renamed;
    }

    // Turns a mangled type name into a readable one, for example "St13runtime_error" into
    // "std::runtime_error". A name that cannot be demangled is returned as it came. The demangler
    // allocates its result with malloc, hence the free, which accepts null.
    std::string Demangled(const char* name)
    {
        int status = 0;
        char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
        std::string result = status == 0 && text != nullptr ? text : name;
        std::free(text);
        return result;
    }

    // Loads the report once and writes it twice. If the folder or the data is not available it
    // returns early, and the report stays pending.
    void SavePendingReport(appshell::CrashReporter& reporter)
    {
        const std::filesystem::path folder = IosPlayerCrashReportsPath();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Either call may set ec. If both leave it clear and the path is still no folder, the
        // message says so in words.
        if (ec || !std::filesystem::is_directory(folder, ec))
        {
            Print("CrashReporter: could not create crash report directory: " + (ec ? ec.message() : std::string("not a folder")) + "\n");
            return;
        }
        std::vector<uint8_t> data;
        std::string error;
        if (!reporter.LoadPendingReport(data, &error))
        {
            Print("CrashReporter: failed to load crash report data: " + error + "\n");
            return;
        }
        const std::string extension = std::string(".") + appshell::CrashReporter::ReportExtension();
        char name[64];
        // Seconds since 1970, so two saves within one second share a name and the later one
        // replaces the earlier.
        std::snprintf(name, sizeof(name), "crash-%llu", (unsigned long long)std::time(nullptr));
        if (WriteAtomically(folder / (name + extension), data))
        {
            Print("CrashReporter: saved pending crash report.\n");
            // Purged only once the dated file is in place; after a failed write the pending report
            // remains for a later start.
            if (!reporter.PurgePendingReport(&error))
                Print("CrashReporter: couldn't remove pending report: " + error + "\n");
        }
        else
            Print("CrashReporter: couldn't save crash report.\n");
        // A fixed-name copy, which each such start overwrites.
        if (WriteAtomically(folder / ("crash-pending" + extension), data))
            Print("CrashReporter: saved copy of pending crash report.\n");
        else
            Print("CrashReporter: couldn't save copy of pending crash report.\n");
    }
}

void IosShellInitCrashReporting()
{
    IosPlayerInstallCrashCallback();
    // The crash reporter posts an earlier run's crash at its first configuration.
    SetPendingCrashReportLoader(&IosPlayerReadPendingCrashReport);
    appshell::CrashReporter& reporter = appshell::CrashReporter::Shared();
    std::string error;
    // A failure here does not end the set-up: an earlier report is still looked for and the
    // terminate handler still goes in.
    if (reporter.Enable(&error))
        Print("CrashReporter: initialized\n");
    else
        Log("CrashReporter: could not enable crash reporter: " + error);
    if (reporter.HasPendingReport())
        SavePendingReport(reporter);
    s_PreviousHandler = std::set_terminate(&IosShellUncaughtExceptionHandler);
    // On a second call set_terminate gives back this very handler. Keeping it would make the
    // handler call itself without end.
    if (s_PreviousHandler == &IosShellUncaughtExceptionHandler)
        s_PreviousHandler = nullptr;
}

void IosShellUncaughtExceptionHandler()
{
    std::string name = "unknown", reason;
    // Null when std::terminate was called with no exception in flight; the log then says "unknown"
    // with an empty reason.
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            // Throwing it again is how its type and text are reached, through the catch clauses
            // below.
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            // The reference is to a polymorphic class, so typeid gives the thrown type and not
            // std::exception.
            name = Demangled(typeid(e).name());
            reason = e.what();
        }
        catch (...)
        {
            // For objects not derived from std::exception: throw 42 is logged as "int" with no
            // reason.
            const std::type_info* type = abi::__cxa_current_exception_type();
            name = type != nullptr ? Demangled(type->name()) : name;
        }
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::string stack;
    // The strings share one allocation with the array, so a single free releases them all.
    if (char** symbols = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            stack += std::string(i == 0 ? "" : "\n") + symbols[i];
        std::free(symbols);
    }
    Log("Uncaught exception: " + name + ": " + reason + "\n" + stack);
    if (s_PreviousHandler != nullptr)
        s_PreviousHandler();
}

void IosShellForceCrash()
{
    // Runs no destructors and no atexit handlers.
    __builtin_trap();
}

void IosShellSetCrashReportLog(void (*log)(const char* line))
{
    s_Log = log;
}
