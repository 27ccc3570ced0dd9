// Loads arbitrary bytes as a whole serialized file through the persistent
// manager: its tables are read, every object is produced, read through its
// stored layout and awoken, as for a level. A damaged file must be refused or
// give whole objects, never read outside its buffers; everything it made is
// destroyed again with the manager. The replay corpus holds files written by
// the project's serialized-file writer. Records that would end the process
// (build settings of an engine too old to read) only stop their read here.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"
#include "fuzz/FuzzInputFile.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }
    void KeepRunning(int) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    SetProcessExitHook(&KeepRunning);
    const FuzzInputFile input("mem:/fuzz/level0", data, size);
    if (!input.Written())
        return 0;
    const char* path = input.Path();

    CreatePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    const core::string file(path);
    manager.LoadFileCompletelyAndIntegrate(file);

    // Everything the file gave, found through its own table.
    std::vector<InstanceID> ids;
    if (SerializedFile* loaded = manager.GetSerializedFileForPath(file, 0))
        for (const ObjectTableEntry& entry : loaded->GetObjects())
            ids.push_back(manager.InstanceIDForPathAndLocalID(file, entry.pathID));
    for (InstanceID id : ids)
        if (Object* object = FindObjectInRegistry(id))
            DestroySingleObject(object);
    DestroyPersistentManager();

    SetProcessExitHook(nullptr);
    SetLogOutputHook(nullptr);
    return 0;
}
