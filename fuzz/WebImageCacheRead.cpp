// Arbitrary bytes as the web image cache's stored state: its index in the
// player preferences (the text up to the first zero byte) and one cached
// file in the persistent data folder (the bytes after it; "$FILE" in the
// index stands for that file's path, which each run chooses). A cache woken on a
// game object reads the index, then every URL it names is checked, its file
// read back and decoded as its image. A damaged index names nothing, repeats
// URLs or names files that are gone or not the cache's: those entries are
// dropped, and a file that does not decode gives no image.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/IO.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "fuzz/FrameworkFuzzText.h"
#include "managed/common-framework/Web/WebImageCache.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/ImageConversion/ImageConversion.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/GameObject.h"

using TallowinCommonCore::WebImageCache;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameworkFuzz::StartEngineWithFramework();
    SetLogOutputHook([](int, const char*, va_list) { return false; });
    // The framework's components are scripts of its own assembly.
    static const bool s_Scripts = [] {
        if (GetTimeManagerPtr() == nullptr)
            CreateTimeManager();
        MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
        SetManagerInSlot(kMonoManagerSlot, manager);
        manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll",
                                       core::string(TallowinCommonCore::kCommonFrameworkAssembly)};
        manager->AwakeAfterLoad(0);
        // Images are decoded into textures of any format.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.textureFormats.assign(80, true);
        caps.formats.assign(kGraphicsFormatCount, GraphicsFormatCaps{0xFFFFFFFFu, true, true});
        caps.maxTextureSize = 16384;
        return true;
    }();
    (void)s_Scripts;
    // The empty input comes without a buffer: nothing to search.
    const uint8_t* zero = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t indexSize = zero != nullptr ? size_t(zero - data) : size;
    const std::string folder = mrt::ToUtf8(VezozEngine::Application::get_persistentDataPath());
    const mrt::Ref<mrt::String> file = mrt::Str(folder + WebImageCache::kFileSeparator + "1_fuzz.png");
    mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::Array<uint8_t>::New(zero != nullptr ? int32_t(size - indexSize - 1) : 0);
    if (bytes->Length() > 0)
        std::memcpy(bytes->Data(), zero + 1, size_t(bytes->Length()));
    mrt::IO::File::WriteAllBytes(file, bytes);
    std::string index = mrt::ToUtf8(FrameworkFuzz::AsUtf8(data, indexSize));
    for (size_t at = index.find("$FILE"); at != std::string::npos; at = index.find("$FILE", at + 1))
        index.replace(at, 5, mrt::ToUtf8(file));
    VezozEngine::PlayerPrefs::SetString(mrt::Str(WebImageCache::kIndexKey), mrt::Str(index));

    mrt::Ref<VezozEngine::GameObject> owner = VezozEngine::GameObject::New(mrt::Str("Images"));
    mrt::Ref<WebImageCache> cache = owner->AddComponent<WebImageCache>();
    std::vector<mrt::Ref<mrt::String>> urls;
    const mrt::Ref<WebImageCache::Files> cached = cache->get_CachedFiles();
    for (const auto& entry : *cached)
        urls.push_back(entry.Key);
    for (const mrt::Ref<mrt::String>& url : urls)
    {
        if (!cache->IsCached(url))
            continue;
        const mrt::Ref<mrt::Array<uint8_t>> read = cache->LoadCachedBytes(url);
        if (read && read->Length() > 0)
        {
            mrt::Ref<VezozEngine::Texture2D> texture = VezozEngine::Texture2D::New(2, 2);
            VezozEngine::ImageConversion::LoadImage(texture, read);
            VezozEngine::Object::DestroyImmediate(texture);
        }
    }
    VezozEngine::Object::DestroyImmediate(owner);
    VezozEngine::PlayerPrefs::DeleteKey(mrt::Str(WebImageCache::kIndexKey));
    mrt::IO::File::Delete(file);
    return 0;
}
