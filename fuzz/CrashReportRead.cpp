// A pending crash report is read from a file an earlier run left: any input
// either parses into a report whose conversion keeps every frame's image
// rule, or is refused with a reason and leaves nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "PlatformDependent/iPhonePlayer/CrashReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input: reading past it is a finding.
    const std::vector<uint8_t> bytes(data, data + size);
    appshell::CrashReportData report;
    std::string error;
    if (!report.Parse(bytes.data(), bytes.size(), &error))
    {
        if (error.empty() || !report.threads.empty() || !report.images.empty() || !report.logMessages.empty())
            std::abort();
        return 0;
    }
    const std::unique_ptr<CrashReport> record = IosPlayerConvertCrashReport(report);
    if (!record->nativeCrashPresent || record->threads.size() > CrashReport::kMaxThreads ||
        record->managedExceptionPresent != report.hasManagedException || record->logMessages.size() != std::min(report.logMessages.size(), (size_t)CrashLogBuffer::kMaxCapacity) ||
        record->userMetadata.size() != report.metadata.size())
        std::abort();
    // The newest messages are the ones kept.
    const size_t skipped = report.logMessages.size() - record->logMessages.size();
    for (size_t i = 0; i < record->logMessages.size(); ++i)
        if (record->logMessages[i].message.size() != report.logMessages[skipped + i].text.size())
            std::abort();
    for (size_t t = 0; t < record->threads.size(); ++t)
    {
        const CrashThread& thread = record->threads[t];
        if (thread.frames.size() > CrashThread::kMaxFrames || thread.frames.size() > report.threads[t].frames.size())
            std::abort();
        for (const CrashFrame& frame : thread.frames)
        {
            bool first = false;
            const appshell::CrashReportData::Image* image = IosPlayerFindCrashImage(report, (uint64_t)frame.absolutePc, first);
            const bool same = image == nullptr
                                  ? std::string(frame.imageName.c_str()) == "Unknown" && frame.imageUuid.empty() &&
                                        frame.imageBaseAddress == 0 && frame.relativePc == 0 && !frame.isUserImage
                                  : std::string(frame.imageName.c_str(), frame.imageName.size()) == image->name && (uint64_t)frame.imageBaseAddress == image->base &&
                                        frame.relativePc == (int64_t)(appshell::CrashReportData::Untagged((uint64_t)frame.absolutePc) - image->base) && frame.isUserImage == first;
            if (!same)
                std::abort();
        }
    }
    return 0;
}
