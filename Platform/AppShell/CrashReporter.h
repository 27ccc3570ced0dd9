#pragma once

// The crash reporter the shell enables at start: while the process dies of a
// fatal signal it writes a live report (the signal, the crashed thread's
// frames and the loaded images, then what the crash callback appends; the
// format is in CrashReportFormat.h) and keeps it as the pending report, which the
// next run finds, loads and purges. Reports are files of the reporter's data
// folder in the caches folder, one folder per application.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace appshell
{
    class CrashReporter
    {
    public:
        static CrashReporter& Shared();

        // Installs the fatal-signal handlers (once) and prepares the data
        // folder; false with the reason when either fails.
        bool Enable(std::string* error);
        bool IsEnabled() const { return m_Enabled; }
        bool HasPendingReport() const;
        bool LoadPendingReport(std::vector<uint8_t>& data, std::string* error) const;
        bool PurgePendingReport(std::string* error);

        // Runs while the process is crashing, after the signal line was
        // written and before the report is closed: only what is safe in a
        // signal handler belongs there.
        typedef void (*CrashCallback)(void* context);
        void SetCrashCallback(CrashCallback callback, void* context);
        // Writes all the bytes to the file, as a crash callback may (no
        // allocation, no lock).
        static void WriteAll(int fd, const void* bytes, size_t size);

        // The reporter's data folder below the caches folder and the file
        // names in it.
        static const char* DataFolderName() { return "vezoz-crash-reporter"; }
        static const char* LiveReportName() { return "live_report.vzcrash"; }
        static const char* ReportExtension() { return "vzcrash"; }
        std::string ApplicationFolder() const;
        // The caches folder the reporter works in.
        std::string CachesFolder() const;
        std::string LiveReportPath() const;
        std::string PendingReportPath() const;

        // For tests: the caches folder the reporter works in (empty: the
        // user's).
        void SetCachesFolderForTests(const std::string& folder);

    private:
        CrashReporter() = default;
        static void OnFatalSignal(int signal, siginfo_t* info, void* context);

        bool m_Enabled = false;
        std::string m_CachesFolder;
        CrashCallback m_Callback = nullptr;
        void* m_CallbackContext = nullptr;
        // Copies for the signal handler, which must not allocate.
        char m_LivePath[1024] = {};
        char m_PendingPath[1024] = {};
    };
}
