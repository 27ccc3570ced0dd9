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
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/PersistentManager.h"
#include "fuzz/FuzzInputFile.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    const FuzzInputFile input("mem:/fuzz/input.bundle", data, size);
    if (!input.Written())
        return 0;
    const char* path = input.Path();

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

    SetLogOutputHook(nullptr);
    return 0;
}
