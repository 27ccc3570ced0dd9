/*
 * Carries a crash from the dying process to a record the engine can send. While the process runs,
 * the managed exception is stored in shared state and a callback is registered with the shell's
 * crash reporter. During a crash that callback appends the exception, the log ring and the user
 * metadata to the live report as length-prefixed messages. Later the pending report is read,
 * parsed, converted to a CrashReport and deleted. The writing half must stay in step with the
 * parser, and it avoids allocation and locks.
 */
#include "PlatformDependent/iPhonePlayer/CrashReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Platform/AppShell/CrashReporter.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // Guards the exception and its flag for the record and get functions. The crash callback reads
    // both without it, since the crashed thread may be the one holding the lock and waiting would
    // hang the process.
    std::mutex s_Mutex;
    bool s_HasManagedException = false;
    IosCrashReportManagedException s_ManagedException;

    // Set once and not cleared, so the callback is registered a single time in the life of the
    // process.
    bool s_CallbackInstalled = false;
    // While null, lines go to syslog. A replacement gets the line without its priority.
    void (*s_SystemLog)(const char* line) = nullptr;

    void SystemLog(int priority, const char* line)
    {
        if (s_SystemLog != nullptr)
            s_SystemLog(line);
        else
            syslog(priority, "%s", line);
    }
    // The live report's path, kept for the crash, when nothing may allocate.
    char s_LiveReportPath[1024] = {};

    using appshell::CrashReportWriter;

    // A message's head is written before its body and states the body's size, so the sizes of all
    // its fields have to be added up first.
    size_t StringFieldSize(const std::string& text) { return CrashReportWriter::DelimitedSize(text.size()); }

    // The log ring's entries oldest first: from the next position to the end
    // when it has wrapped, then from the start to the next position.
    void WriteLogMessages(CrashReportWriter& w, const CrashLogBuffer& ring)
    {
        // Read without the ring's lock, for the same reason as the exception: the crash may have
        // stopped a thread that holds it.
        const dynamic_array<CrashLogEntry>& slots = ring.GetSlotsUnlocked();
        // Limited to the slot count so that both loops stay inside the array. In a wrapped ring of
        // 4 slots with the next position at 1, slots 1, 2 and 3 are written and then slot 0;
        // before wrapping, only slot 0 is.
        const size_t next = std::min((size_t)ring.GetNextPositionUnlocked(), slots.size());
        auto write = [&w](const CrashLogEntry& e) {
            // A negative type is widened with its sign, so -1 becomes 64 one bits, and the cast to
            // int16_t in IosPlayerConvertCrashReport turns the low 16 of them back into -1.
            const uint64_t type = (uint64_t)(int64_t)e.logType;
            // The size must cover exactly the four fields written below. A field added to one side
            // only would make the parser lose its place in the report.
            w.MessageHead(11, CrashReportWriter::DelimitedSize(e.message.size()) + CrashReportWriter::VarintFieldSize((uint64_t)e.timeStamp) +
                                  CrashReportWriter::VarintFieldSize(e.frame) + CrashReportWriter::VarintFieldSize(type));
            w.StringField(1, e.message.c_str(), e.message.size());
            w.VarintField(2, (uint64_t)e.timeStamp);
            w.VarintField(3, e.frame);
            w.VarintField(4, type);
        };
        if (ring.IsWrappedUnlocked())
            for (size_t i = next; i < slots.size(); ++i)
                write(slots[i]);
        for (size_t i = 0; i < next; ++i)
            write(slots[i]);
    }

    // Runs while the process is crashing: the managed exception that caused
    // it, the recent log messages and the user metadata go into the live
    // report as its fields 10, 11 and 12.
    void AppendEngineSections(void*)
    {
        if (!s_CallbackInstalled)
            return;
        // Appending keeps what the crash reporter has already written. There is no O_CREAT, so a
        // missing live report ends in the error line and not in a file with only these sections.
        const int fd = ::open(s_LiveReportPath, O_WRONLY | O_APPEND);
        if (fd < 0)
        {
            SystemLog(LOG_ERR, "Could not open the crashlog output file");
            return;
        }
        CrashReportWriter w(fd);
        if (s_HasManagedException)
        {
            // A reference, because copying the three strings would allocate in the middle of a
            // crash.
            const IosCrashReportManagedException& e = s_ManagedException;
            w.MessageHead(10, StringFieldSize(e.type) + StringFieldSize(e.message) + StringFieldSize(e.stackTrace));
            w.StringField(1, e.type.data(), e.type.size());
            w.StringField(2, e.message.data(), e.message.size());
            w.StringField(3, e.stackTrace.data(), e.stackTrace.size());
        }
        if (CrashReportingService* service = CrashReportingService::Get())
        {
            WriteLogMessages(w, service->GetLogBuffer());
            for (const auto& [key, value] : service->GetUserMetadata())
            {
                // Each pair becomes a message of its own under field 12, so the number of pairs
                // need not be written.
                w.MessageHead(12, CrashReportWriter::DelimitedSize(key.size()) + CrashReportWriter::DelimitedSize(value.size()));
                w.StringField(1, key.c_str(), key.size());
                w.StringField(2, value.c_str(), value.size());
            }
        }
        ::fsync(fd);
        ::close(fd);
    }
}

std::string IosPlayerCrashReportsPath()
{
    const std::string caches = appshell::CrashReporter::Shared().CachesFolder();
    // An empty folder is passed on as empty, so the result does not turn into a path at the root
    // of the file system.
    return caches.empty() ? caches : caches + "/CrashReports";
}

void IosPlayerInstallCrashCallback()
{
    if (s_CallbackInstalled)
    {
        SystemLog(LOG_NOTICE, "Crash callback already added!");
        return;
    }
    s_CallbackInstalled = true;
    appshell::CrashReporter& reporter = appshell::CrashReporter::Shared();
    // The path is built and copied now because making the string allocates, and it has to be in
    // place before the callback is registered, as a crash can follow at once.
    std::snprintf(s_LiveReportPath, sizeof(s_LiveReportPath), "%s", reporter.LiveReportPath().c_str());
    reporter.SetCrashCallback(&AppendEngineSections, nullptr);
}

// Copies the texts, so the caller may free its own afterwards; null is kept as an empty text, and
// a later call replaces the earlier exception. The text is also printed and flushed at once, since
// the process may abort right after.
void IosCrashReportRecordManagedException(const char* type, const char* message, const char* stackTrace)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_ManagedException.type = type ? type : "";
    s_ManagedException.message = message ? message : "";
    s_ManagedException.stackTrace = stackTrace ? stackTrace : "";
    s_HasManagedException = true;
    std::fprintf(stderr, "Crash report: managed exception %s: %s\n%s\n", s_ManagedException.type.c_str(),
                 s_ManagedException.message.c_str(), s_ManagedException.stackTrace.c_str());
    std::fflush(stderr);
}

bool IosCrashReportHasManagedException()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_HasManagedException;
}

// Returns a copy made under the lock, so a later recording cannot change what the caller holds.
IosCrashReportManagedException IosCrashReportGetManagedException()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_ManagedException;
}

std::string IosPlayerPendingCrashReportPath()
{
    return IosPlayerCrashReportsPath() + "/crash-pending." + appshell::CrashReporter::ReportExtension();
}

// Returns the first image whose range holds the address, or null, with isFirst true only for the
// image at index 0. The pointer leads into the report's own list, so it is valid only as long as
// that list is unchanged.
const appshell::CrashReportData::Image* IosPlayerFindCrashImage(const appshell::CrashReportData& report, uint64_t address, bool& isFirst)
{
    isFirst = false;
    address = appshell::CrashReportData::Untagged(address);
    for (size_t i = 0; i < report.images.size(); ++i)
    {
        const appshell::CrashReportData::Image& image = report.images[i];
        // Comparing the distance from the base avoids computing base plus size, which could
        // overflow. With base 0x1000 and size 0x200, 0x11ff is inside and 0x1200 is not.
        if (address >= image.base && address - image.base < image.size)
        {
            isFirst = i == 0;
            return &image;
        }
    }
    return nullptr;
}

namespace
{
    core::string Text(const std::string& text) { return core::string(text.data(), text.size(), kMemCrashReporter); }

    // Copies threads and frames up to the record's limits and drops those beyond them. A frame in
    // no known image keeps its absolute address and gets the image name "Unknown".
    void ConvertThreads(const appshell::CrashReportData& report, CrashReport& record)
    {
        const size_t threads = std::min(report.threads.size(), (size_t)CrashReport::kMaxThreads);
        for (size_t t = 0; t < threads; ++t)
        {
            const appshell::CrashReportData::Thread& from = report.threads[t];
            CrashThread& thread = record.threads.emplace_back();
            thread.number = from.number;
            thread.crashed = from.crashed;
            const size_t frames = std::min(from.frames.size(), (size_t)CrashThread::kMaxFrames);
            for (size_t f = 0; f < frames; ++f)
            {
                const uint64_t ip = from.frames[f];
                CrashFrame& frame = thread.frames.emplace_back();
                // Keeps the address as reported, tag bits included, while relativePc is taken from
                // the untagged one: 0x1234 in an image at 0x1000 gives 0x234.
                frame.absolutePc = (int64_t)ip;
                // The tag bits are no part of the address within the image.
                const uint64_t address = appshell::CrashReportData::Untagged(ip);
                bool first = false;
                if (const appshell::CrashReportData::Image* image = IosPlayerFindCrashImage(report, address, first))
                {
                    frame.imageUuid = Text(image->uuid);
                    frame.imageName = Text(image->name);
                    frame.imageBaseAddress = (int64_t)image->base;
                    frame.isUserImage = first;
                    frame.relativePc = (int64_t)(address - image->base);
                }
                else
                    frame.imageName.assign("Unknown");
            }
        }
    }
}

// Returns null when there is no report or it is too large, unreadable or malformed, and in those
// cases leaves the file where it is. Deletion comes only after the conversion, and if it fails the
// record is still returned, so a later call would read the same report again.
std::unique_ptr<CrashReport> IosPlayerReadPendingCrashReport()
{
    const std::string path = IosPlayerPendingCrashReportPath();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
    {
        PrintConsole("CrashReporter: No pending report exists at %s\n", path.c_str());
        return nullptr;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // When the size cannot be found the error is set and the limit is passed over; opening the
    // file below then decides.
    if (!ec && size > kMaxPendingCrashReportBytes)
    {
        PrintConsole("CrashReporter: Could not read crash report: it is %ju bytes, more than %ju\n", size,
                     (uintmax_t)kMaxPendingCrashReportBytes);
        return nullptr;
    }
    std::vector<uint8_t> data;
    {
        std::ifstream in(path, std::ios::binary);
        if (in)
            data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A stream that failed to open has its fail bit set without end of file, so it ends up
        // here. EIO stands in when errno names no cause.
        if (!in.good() && !in.eof())
        {
            PrintConsole("CrashReporter: failed to load crash report data: %s\n", std::strerror(errno != 0 ? errno : EIO));
            return nullptr;
        }
    }
    appshell::CrashReportData report;
    std::string error;
    if (!report.Parse(data.data(), data.size(), &error))
    {
        PrintConsole("CrashReporter: Could not parse crash report: %s\n", error.c_str());
        return nullptr;
    }
    std::unique_ptr<CrashReport> record = IosPlayerConvertCrashReport(report);
    // Remove also returns false, with no error set, when the file no longer exists; the message
    // tells the two cases apart.
    if (std::filesystem::remove(path, ec))
        PrintConsole("CrashReporter: Successfully deleted pending crash report after sending it: %s\n", path.c_str());
    else
        PrintConsole("CrashReporter: Failed to delete pending crash report after sending it: %s - Error: %s\n", path.c_str(),
                     ec ? ec.message().c_str() : "the file is gone");
    return record;
}

std::unique_ptr<CrashReport> IosPlayerConvertCrashReport(const appshell::CrashReportData& report)
{
    std::unique_ptr<CrashReport> record(new CrashReport());
    record->nativeCrashPresent = true;
    record->signalName = Text(report.signalName);
    record->signalCode = Text(report.signalCode);
    record->signalAddress = (int64_t)report.signalAddress;
    record->signalPc = 0;
    ConvertThreads(report, *record);
    if (report.hasManagedException)
    {
        record->managedExceptionPresent = true;
        record->exceptionType = Text(report.exceptionType);
        record->exceptionMessage = Text(report.exceptionMessage);
        record->exceptionStackTrace = Text(report.exceptionStackTrace);
    }
    record->logMessages.clear();
    // A report written by the crash callback holds at most the ring's
    // messages; of a longer one the newest are kept.
    const size_t logMessages = report.logMessages.size();
    // With 3 messages more than the capacity the loop starts at index 3. With fewer than the
    // capacity the minimum is the count itself, so it starts at 0 and the subtraction cannot wrap.
    const size_t firstLogMessage = logMessages - std::min(logMessages, (size_t)CrashLogBuffer::kMaxCapacity);
    for (size_t i = firstLogMessage; i < logMessages; ++i)
    {
        const appshell::CrashReportData::LogMessage& m = report.logMessages[i];
        CrashLogEntry& entry = record->logMessages.emplace_back();
        entry.message = Text(m.text);
        entry.timeStamp = (int64_t)m.timeStamp;
        entry.frame = (uint32_t)m.frame;
        entry.logType = (int16_t)m.type;
    }
    record->userMetadata.clear();
    for (const auto& [key, value] : report.metadata)
    {
        CrashUserMetadataPair& pair = record->userMetadata.emplace_back();
        pair.key = Text(key);
        pair.value = Text(value);
    }
    return record;
}

// Passing null brings back syslog.
void IosPlayerSetCrashSystemLog(void (*log)(const char* line))
{
    s_SystemLog = log;
}
