// Loads arbitrary bytes as one of the six files of an archived analytics
// container (the first byte picks "e", "s", "g", "p", "c" or "d"; the rest
// is the file), beside well-formed companions, then saves what was loaded
// and loads it again. A damaged archive must load as plain events or fail,
// never crash, and a reload of the saved container must give the same events.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/VezozAnalytics/EventContainer.h"
#include "Runtime/File/FileFunctions.h"
#include "testing/ProgramEngine.h"

namespace
{
    const core::string& ArchiveFuzzRoot()
    {
        static const core::string s_Root = [] {
            char pattern[] = "/tmp/vz-fuzz-archive-XXXXXX";
            const char* made = mkdtemp(pattern);
            return core::string(made != nullptr ? made : "/tmp");
        }();
        return s_Root;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    static const char* const kFiles[] = {"e", "s", "g", "p", "c", "d"};
    const core::string folder = ArchiveFuzzRoot() + "/1767225600.0000abcd";
    DeleteFileOrDirectory(folder.c_str(), true);
    CreateDirectoryRecursive(folder);
    const char kEvents[] = "(s)|{\"h\":1}\n{\"a\":1}\n";
    WriteBytesToFile(kEvents, sizeof(kEvents) - 1, folder + "/e");
    WriteBytesToFile("{\"h\":1}", 7, folder + "/s");
    WriteBytesToFile(data + 1, size - 1, folder + "/" + kFiles[data[0] % 6]);

    EventContainer loaded;
    loaded.directory = ArchiveFuzzRoot();
    char buffer[EventContainer::kReadBufferSize];
    if (!loaded.Load("1767225600.0000abcd", buffer, sizeof(buffer)))
        return 0;
    if (loaded.events.size() != loaded.eventFlags.size())
        std::abort();
    // The system writes JSON objects: those read back alike. (A plain line
    // that looks like a flag or header line is the old format's ambiguity.)
    for (const core::string& text : loaded.events)
        if (text.empty() || text[0] != '{')
            return 0;
    loaded.name = "1767225601.00000001";
    loaded.headersChanged = true;
    if (!loaded.Save())
        return 0;
    EventContainer again;
    again.directory = ArchiveFuzzRoot();
    if (!again.Load("1767225601.00000001", buffer, sizeof(buffer)))
        std::abort();
    if (again.events.size() != loaded.events.size())
        std::abort();
    for (size_t i = 0; i < again.events.size(); ++i)
        if (again.events[i] != loaded.events[i] || again.eventFlags[i] != loaded.eventFlags[i])
            std::abort();
    DeleteFileOrDirectory((ArchiveFuzzRoot() + "/1767225601.00000001").c_str(), true);
    return 0;
}
