// Reads arbitrary bytes as the stored connect settings (the first byte:
// bit 0 the type tree, bit 1 with it the other byte order), or, with bit 2,
// as the analytics values file an older version left in the persistent data
// folder. A damaged string length must be refused, never read past the
// buffer; a values file gives its quoted user id or nothing.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/File/FileFunctions.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    const core::string& ValuesFolderRoot()
    {
        static const core::string s_Root = [] {
            char pattern[] = "/tmp/vz-fuzz-connect-XXXXXX";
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
    if ((data[0] & 4) != 0)
    {
        const core::string folder = ValuesFolderRoot() + "/Vezoz/p/Analytics";
        CreateDirectoryRecursive(folder);
        WriteBytesToFile(data + 1, size - 1, folder + "/values");
        const core::string id = ReadLegacyCloudUserIdFrom(ValuesFolderRoot(), "p");
        if (id.size() + 1 > size || id.find('"') != core::string::npos)
            std::abort();
        return 0;
    }
    VezozConnectSettings* settings = CreateObjectOfType<VezozConnectSettings>(kMemManager);
    settings->Reset();
    ReadStoredObject(*settings, data, size);
    for (int i = 0; i < VezozConnectSettings::kRecordCount; ++i)
        if (settings->GetRecord(i)->GetOwner() != settings)
            std::abort();
    settings->Reset();
    DestroySingleObject(settings);
    return 0;
}
