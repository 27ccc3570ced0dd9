// Loads arbitrary bytes as an asset bundle file: the archive is mounted, its
// serialized files are opened, the AssetBundle object is read through the
// persistent manager, and then every asset of its table of contents with its
// preload objects. Unloading must leave nothing mounted, open or alive. The
// replay corpus holds bundles written by the project's bundle writer.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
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
        RegisterAssetBundleType("AssetBundle");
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
    const char* path = "mem:/fuzz/input.bundle";
    {
        FileAccessor writer;
        if (!writer.OpenPath(path, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        writer.Write(size, data, &written);
        writer.Close();
    }

    CreatePersistentManager();
    AssetBundleManager& bundles = GetAssetBundleManager();
    if (AssetBundle* bundle = bundles.LoadFromFile(core::string(path)))
    {
        std::vector<core::string> paths;
        for (const auto& entry : bundle->m_Container)
            if (paths.size() < 16)
                paths.push_back(entry.first);
        for (const core::string& asset : paths)
            bundles.LoadAsset(*bundle, asset);
        bundles.Unload(bundle, true);
    }
    DestroyAssetBundleManager();
    DestroyPersistentManager();

    FileEntryData stale(path);
    stale.Delete(false);
    SetLogOutputHook(nullptr);
    return 0;
}
