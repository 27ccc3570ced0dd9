#include "Platform/AppShell/CrashReporter.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "Platform/AppShell/DeviceServices.h"

namespace appshell
{
    namespace
    {
        const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
        struct sigaction s_Previous[std::size(kFatalSignals)];

        void Copy(char (&to)[1024], const std::string& from)
        {
            std::snprintf(to, sizeof(to), "%s", from.c_str());
        }

        void WriteText(int fd, const char* text)
        {
            CrashReporter::WriteAll(fd, text, std::strlen(text));
        }
    }

    CrashReporter& CrashReporter::Shared()
    {
        static CrashReporter* reporter = new CrashReporter();
        return *reporter;
    }

    std::string CrashReporter::CachesFolder() const
    {
        return m_CachesFolder.empty() ? GetCachesFolder() : m_CachesFolder;
    }

    std::string CrashReporter::ApplicationFolder() const
    {
        const std::string caches = CachesFolder();
        if (caches.empty())
            return std::string();
        std::string id = GetApplicationId();
        for (char& c : id)
            if (c == '/')
                c = '_';
        return caches + "/" + DataFolderName() + "/" + id;
    }

    std::string CrashReporter::LiveReportPath() const
    {
        const std::string folder = ApplicationFolder();
        return folder.empty() ? folder : folder + "/" + LiveReportName();
    }

    std::string CrashReporter::PendingReportPath() const
    {
        const std::string folder = ApplicationFolder();
        return folder.empty() ? folder : folder + "/pending_report." + ReportExtension();
    }

    void CrashReporter::SetCachesFolderForTests(const std::string& folder)
    {
        m_CachesFolder = folder;
        Copy(m_LivePath, LiveReportPath());
        Copy(m_PendingPath, PendingReportPath());
    }

    bool CrashReporter::Enable(std::string* error)
    {
        const std::string folder = ApplicationFolder();
        std::error_code ec;
        if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec))
        {
            if (error != nullptr)
                *error = folder.empty() ? "there is no caches folder" : "cannot create " + folder + ": " + ec.message();
            return false;
        }
        Copy(m_LivePath, LiveReportPath());
        Copy(m_PendingPath, PendingReportPath());
        if (m_Enabled)
            return true;
        for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        {
            struct sigaction action = {};
            action.sa_handler = &CrashReporter::OnFatalSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            if (sigaction(kFatalSignals[i], &action, &s_Previous[i]) != 0)
            {
                if (error != nullptr)
                    *error = std::string("cannot handle signal ") + strsignal(kFatalSignals[i]) + ": " + std::strerror(errno);
                return false;
            }
        }
        m_Enabled = true;
        return true;
    }

    bool CrashReporter::HasPendingReport() const
    {
        const std::string path = PendingReportPath();
        std::error_code ec;
        return !path.empty() && std::filesystem::is_regular_file(path, ec);
    }

    bool CrashReporter::LoadPendingReport(std::vector<uint8_t>& data, std::string* error) const
    {
        std::ifstream in(PendingReportPath(), std::ios::binary);
        if (!in)
        {
            if (error != nullptr)
                *error = "no pending report can be read at " + PendingReportPath();
            return false;
        }
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
        {
            if (error != nullptr)
                *error = "the pending report could not be read whole";
            return false;
        }
        return true;
    }

    bool CrashReporter::PurgePendingReport(std::string* error)
    {
        std::error_code ec;
        if (std::filesystem::remove(PendingReportPath(), ec) || !ec)
            return true;
        if (error != nullptr)
            *error = ec.message();
        return false;
    }

    void CrashReporter::WriteAll(int fd, const void* bytes, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        while (size > 0)
        {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0)
                return;
            p += n;
            size -= (size_t)n;
        }
    }

    void CrashReporter::SetCrashCallback(CrashCallback callback, void* context)
    {
        m_CallbackContext = context;
        m_Callback = callback;
    }

    void CrashReporter::OnFatalSignal(int signal)
    {
        CrashReporter& r = Shared();
        const int fd = ::open(r.m_LivePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            WriteText(fd, "signal ");
            WriteText(fd, sigabbrev_np(signal) != nullptr ? sigabbrev_np(signal) : "?");
            WriteText(fd, "\n");
            ::close(fd);
        }
        if (r.m_Callback != nullptr)
            r.m_Callback(r.m_CallbackContext);
        ::rename(r.m_LivePath, r.m_PendingPath);
        // Whoever handled the signal before (a sanitizer, the default end)
        // has it next.
        for (size_t i = 0; i < std::size(kFatalSignals); ++i)
            if (kFatalSignals[i] == signal)
                sigaction(signal, &s_Previous[i], nullptr);
        ::raise(signal);
    }
}
