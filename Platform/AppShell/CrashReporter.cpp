/*
 * Catches fatal signals, writes a report of the dying process to a live file and renames that to a
 * pending file, which can later be loaded and purged. Enable comes first: it creates the folder,
 * copies both paths into fixed buffers so that the handler builds no strings for them, and
 * installs OnFatalSignal while saving the previous handlers. On a signal the handler writes the
 * report through WriteCrash, calls the registered callback, renames the file and raises the signal
 * again for the handler saved before. It finds its state through Shared and s_Previous.
 */
#include "Platform/AppShell/CrashReporter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <link.h>
#include <unistd.h>

#include "Platform/AppShell/CrashReportFormat.h"
#include "Platform/AppShell/DeviceServices.h"

namespace appshell
{
    namespace
    {
        const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
        // Runs parallel to kFatalSignals: entry i is what Enable found installed for signal i, and
        // OnFatalSignal puts it back.
        struct sigaction s_Previous[std::size(kFatalSignals)];

        // Fills the fixed path buffers that the signal handler reads. A path longer than 1023
        // characters is cut there and still terminated.
        void Copy(char (&to)[1024], const std::string& from)
        {
            std::snprintf(to, sizeof(to), "%s", from.c_str());
        }

        enum
        {
            // Bounds the frame array on the handler's stack; backtrace stops after this many, so
            // the outermost callers of a deeper stack are left out.
            kMaxFrames = 128,
        };

        // The signal's code as text: the common names, else the number.
        void SignalCodeText(int signal, int code, char (&text)[32])
        {
            struct Name
            {
                int signal, code;
                const char* text;
            };
            static const Name kNames[] = {
                {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
                {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
                {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},
                {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
            };
            // Both values must match, because code numbers are reused between signals: SEGV_MAPERR
            // and BUS_ADRALN are both 1. A code outside the table, such as 0, is written as "0".
            for (const Name& name : kNames)
                if (name.signal == signal && name.code == code)
                {
                    std::snprintf(text, sizeof(text), "%s", name.text);
                    return;
                }
            std::snprintf(text, sizeof(text), "%d", code);
        }

        // The name is borrowed from the loader's entry or from WriteCrash's path buffer, so a
        // record must be used up within the callback that made it.
        struct ImageRecord
        {
            // Two digits for each of up to 64 id bytes, and the terminator. It stays empty when
            // the image has no build id.
            char uuid[2 * 64 + 1];
            const char* name;
            uint64_t base;
            uint64_t size;

            // Must add up exactly the four fields that WriteImage writes after the message head.
            // An empty string still counts two bytes, its tag and a zero length.
            size_t Size() const
            {
                return CrashReportWriter::DelimitedSize(std::strlen(uuid)) + CrashReportWriter::DelimitedSize(std::strlen(name)) +
                       CrashReportWriter::VarintFieldSize(base) + CrashReportWriter::VarintFieldSize(size);
            }
        };

        // The image's load range and its build identity (the GNU build id
        // note) in hexadecimal.
        ImageRecord DescribeImage(const dl_phdr_info& info, const char* programPath)
        {
            ImageRecord image = {};
            // The loader gives the main program an empty name, so the path of the executable
            // stands in for it.
            image.name = info.dlpi_name != nullptr && info.dlpi_name[0] != 0 ? info.dlpi_name : programPath;
            // Start values for a minimum and a maximum. Without a loadable segment low stays above
            // high, and base and size remain 0.
            uint64_t low = UINT64_MAX, high = 0;
            for (int i = 0; i < info.dlpi_phnum; ++i)
            {
                const ElfW(Phdr)& segment = info.dlpi_phdr[i];
                if (segment.p_type == PT_LOAD)
                {
                    low = std::min<uint64_t>(low, segment.p_vaddr);
                    // Segments at 0x0 with size 0x1000 and at 0x2000 with size 0x500 give low 0
                    // and high 0x2500, so the size spans the gap between them.
                    high = std::max<uint64_t>(high, segment.p_vaddr + segment.p_memsz);
                }
                if (segment.p_type != PT_NOTE || image.uuid[0] != 0)
                    continue;
                const uint8_t* note = (const uint8_t*)(info.dlpi_addr + segment.p_vaddr);
                const uint8_t* end = note + segment.p_memsz;
                while (note + sizeof(ElfW(Nhdr)) <= end)
                {
                    const ElfW(Nhdr)* head = (const ElfW(Nhdr)*)note;
                    const uint8_t* name = note + sizeof(ElfW(Nhdr));
                    // Name and description are each padded to a multiple of four: a length of 5
                    // takes 8 bytes, one of 20 takes 20.
                    const uint8_t* desc = name + ((head->n_namesz + 3) & ~3u);
                    const uint8_t* next = desc + ((head->n_descsz + 3) & ~3u);
                    if (next > end)
                        break;
                    // The name's length of 4 includes its terminator, which memcmp compares as
                    // well. The length is tested first, so the four bytes belong to the name.
                    if (head->n_type == NT_GNU_BUILD_ID && head->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0)
                    {
                        static const char kHex[] = "0123456789abcdef";
                        // The cap matches the size of `uuid`. A 20-byte id becomes 40 digits.
                        const size_t n = std::min<size_t>(head->n_descsz, 64);
                        for (size_t b = 0; b < n; ++b)
                        {
                            image.uuid[2 * b] = kHex[desc[b] >> 4];
                            image.uuid[2 * b + 1] = kHex[desc[b] & 15];
                        }
                        image.uuid[2 * n] = 0;
                        // Leaves only the note loop. The remaining segments are still visited,
                        // since loadable ones among them count towards the range.
                        break;
                    }
                    note = next;
                }
            }
            if (low <= high)
            {
                image.base = info.dlpi_addr + low;
                image.size = high - low;
            }
            return image;
        }

        struct ImageWalk
        {
            CrashReportWriter* writer;
            const char* programPath;
        };

        int WriteImage(dl_phdr_info* info, size_t, void* context)
        {
            const ImageWalk& walk = *static_cast<ImageWalk*>(context);
            const ImageRecord image = DescribeImage(*info, walk.programPath);
            CrashReportWriter& w = *walk.writer;
            w.MessageHead(3, image.Size());
            w.StringField(1, image.uuid, std::strlen(image.uuid));
            w.StringField(2, image.name, std::strlen(image.name));
            w.VarintField(3, image.base);
            w.VarintField(4, image.size);
            // A value other than 0 would end dl_iterate_phdr before the remaining images are
            // written.
            return 0;
        }

        // The reporter's own fields: the signal, the crashed thread's frames
        // and the images loaded.
        void WriteCrash(int fd, int signal, const siginfo_t* info)
        {
            CrashReportWriter w(fd);
            // The abbreviation comes without its prefix, "SEGV" for SIGSEGV, and is null for an
            // unknown signal, which is then written as "SIG?".
            const char* name = sigabbrev_np(signal) != nullptr ? sigabbrev_np(signal) : "?";
            char signalName[16];
            std::snprintf(signalName, sizeof(signalName), "SIG%s", name);
            char code[32];
            SignalCodeText(signal, info != nullptr ? info->si_code : 0, code);
            const uint64_t address = info != nullptr ? (uint64_t)(uintptr_t)info->si_addr : 0;
            // The sum must cover exactly the three fields that follow; a field added to the signal
            // message has to be added here too.
            w.MessageHead(1, CrashReportWriter::DelimitedSize(std::strlen(signalName)) + CrashReportWriter::DelimitedSize(std::strlen(code)) +
                                 CrashReportWriter::VarintFieldSize(address));
            w.StringField(1, signalName, std::strlen(signalName));
            w.StringField(2, code, std::strlen(code));
            w.VarintField(3, address);

            void* frames[kMaxFrames];
            // Walks the stack of the thread that runs the handler, so this is the one thread
            // reported. The walk begins in here, which puts the handler's own frames ahead of the
            // place of the crash.
            const int count = backtrace(frames, kMaxFrames);
            size_t framesSize = 0;
            for (int i = 0; i < count; ++i)
                framesSize += CrashReportWriter::DelimitedSize(CrashReportWriter::VarintFieldSize((uintptr_t)frames[i]));
            // The sizes for 0 and 1 stand for the number and crashed fields written next and must
            // change along with them.
            w.MessageHead(2, CrashReportWriter::VarintFieldSize(0) + CrashReportWriter::VarintFieldSize(1) + framesSize);
            w.VarintField(1, 0);
            w.VarintField(2, 1);
            for (int i = 0; i < count; ++i)
            {
                w.MessageHead(3, CrashReportWriter::VarintFieldSize((uintptr_t)frames[i]));
                w.VarintField(1, (uintptr_t)frames[i]);
            }

            char programPath[1024];
            const ssize_t length = ::readlink("/proc/self/exe", programPath, sizeof(programPath) - 1);
            // readlink adds no terminator, which is why one byte was held back above. On failure
            // it returns -1 and the path becomes empty.
            programPath[length > 0 ? length : 0] = 0;
            ImageWalk walk = {&w, programPath};
            dl_iterate_phdr(&WriteImage, &walk);
        }
    }

    CrashReporter& CrashReporter::Shared()
    {
        // Allocated once and not deleted, so a signal that arrives while the process is exiting
        // still finds the object.
        static CrashReporter* reporter = new CrashReporter();
        return *reporter;
    }

    std::string CrashReporter::CachesFolder() const
    {
        return m_CachesFolder.empty() ? GetCachesFolder() : m_CachesFolder;
    }

    // Both report files live in this folder. An empty result means there is no caches folder, and
    // the path functions pass it on as an empty path.
    std::string CrashReporter::ApplicationFolder() const
    {
        const std::string caches = CachesFolder();
        if (caches.empty())
            return std::string();
        std::string id = GetApplicationId();
        // Keeps the id to a single folder name: "a/b" becomes "a_b" and not a folder within a
        // folder.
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

    // Sits in the same folder as the live report, so the handler's rename stays within one
    // directory.
    std::string CrashReporter::PendingReportPath() const
    {
        const std::string folder = ApplicationFolder();
        return folder.empty() ? folder : folder + "/pending_report." + ReportExtension();
    }

    // The handler reads the copied paths and not m_CachesFolder, so they are refreshed here as
    // well. The folder itself is not created, and an empty string brings back the default.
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
        // The comma runs create_directories only for a nonempty folder and then tests `ec`. A
        // folder that already exists is no error.
        if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec))
        {
            if (error != nullptr)
                *error = folder.empty() ? "there is no caches folder" : "cannot create " + folder + ": " + ec.message();
            return false;
        }
        Copy(m_LivePath, LiveReportPath());
        Copy(m_PendingPath, PendingReportPath());
        // The paths above are refreshed on every successful call, but the handlers go in once.
        // Installing them again would save OnFatalSignal itself in s_Previous, and the signal
        // raised at its end would come back to it.
        if (m_Enabled)
            return true;
        // The first call loads what the unwinder needs, which a crash must
        // not have to do.
        void* frame[1];
        backtrace(frame, 1);
        for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        {
            struct sigaction action = {};
            action.sa_sigaction = &CrashReporter::OnFatalSignal;
            sigemptyset(&action.sa_mask);
            // SA_RESETHAND restores the default action on entry, so OnFatalSignal is not entered
            // again for the same signal. SA_SIGINFO supplies the code and address that WriteCrash
            // reports.
            action.sa_flags = SA_RESETHAND | SA_SIGINFO;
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
        // With an error code passed, a path that cannot be examined counts as no report and does
        // not throw.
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
        // remove answers false without an error when the file is not there, so purging twice
        // succeeds.
        if (std::filesystem::remove(PendingReportPath(), ec) || !ec)
            return true;
        if (error != nullptr)
            *error = ec.message();
        return false;
    }

    void CrashReporter::WriteAll(int fd, const void* bytes, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        // write may accept fewer bytes than it was given, so the loop goes on from where it
        // stopped.
        while (size > 0)
        {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0)
                return;
            p += n;
            size -= (size_t)n;
        }
    }

    // The handler tests only the callback: null switches it off, and the context is then left
    // unused.
    void CrashReporter::SetCrashCallback(CrashCallback callback, void* context)
    {
        m_CallbackContext = context;
        m_Callback = callback;
    }

    // The order matters. The report is written and closed before the callback runs, and the rename
    // comes after both, so the pending name refers to a file that the handler has finished with;
    // an older pending report is replaced. The signal is blocked while its handler runs, so the
    // one raised at the end is delivered after the return, when the saved handler is back in
    // place.
    void CrashReporter::OnFatalSignal(int signal, siginfo_t* info, void*)
    {
        CrashReporter& r = Shared();
        const int fd = ::open(r.m_LivePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            WriteCrash(fd, signal, info);
            ::close(fd);
        }
        // Runs even if the live file could not be opened.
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
