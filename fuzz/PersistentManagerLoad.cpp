// Loads arbitrary bytes as a whole serialized file through the persistent
// manager: its tables are read, every object is produced, read through its
// stored layout and awoken, as for a level. A damaged file must be refused or
// give whole objects, never read outside its buffers; everything it made is
// destroyed again with the manager. The replay corpus holds files written by
// the project's serialized-file writer.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    void Initialize()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        RunInitCallbacks();
        CreateGlobalFileSystem();
        CreateAsyncReadManager();
        InitializeObjectRegistry();
        RegisterBaseClassesTypes();
        RegisterGameObjectTypes();
        RegisterTransformTypes();
        GetTypeRegistry().InitializeAllTypes();
        GetTypeRegistry().CallStaticInitializers();
        GetMessageHandler().Initialize(Object::GetTypeStatic());
        GetTypeRegistry().CallStaticPostInitializers();
        GetMessageHandler().BuildMessageMatrix();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    SetLogOutputHook(&Quiet);
    const char* path = "mem:/fuzz/level0";
    {
        FileAccessor writer;
        if (!writer.OpenPath(path, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        writer.Write(size, data, &written);
        writer.Close();
    }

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

    FileEntryData stale(path);
    stale.Delete(false);
    SetLogOutputHook(nullptr);
    return 0;
}
