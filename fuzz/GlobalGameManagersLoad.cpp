// Opens arbitrary bytes as the player's "globalgamemanagers" and runs both
// start-up loaders on them: the first managers, then every manager slot and
// the preload data. A damaged file must be refused with the loaders' texts,
// never read outside its buffers; a settings class that ends the process on
// a bad version does so through the replaceable exit, which here only
// records the call. The replay corpus holds files written by the project's
// serialized-file writer.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/serialize/PersistentManager.h"
#include "fuzz/FuzzInputFile.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }
    int s_Exits = 0;
    void RecordExit(int) { ++s_Exits; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    SetProcessExitFunction(&RecordExit);
    const FuzzInputFile input("mem:/fuzz/globalgamemanagers", data, size);
    if (!input.Written())
        return 0;

    CreatePersistentManager();
    LoadInitialGlobalManagers(input.Path());
    LoadGlobalManagersAndPreloadData(input.Path(), "mem:/fuzz/globalgamemanagers.assets", 0xFFFFFFFFu);

    // Everything the loaders made goes again with the manager.
    PersistentManager& manager = GetPersistentManager();
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        SetManagerInSlot(slot, nullptr);
    const core::string file(input.Path());
    for (int64_t localID = 1; localID <= kGlobalManagerSlotCount; ++localID)
        if (Object* object = FindObjectInRegistry(manager.InstanceIDForPathAndLocalID(file, localID)))
            DestroySingleObject(object);
    DestroyPersistentManager();

    SetProcessExitFunction(nullptr);
    SetLogOutputHook(nullptr);
    return 0;
}
