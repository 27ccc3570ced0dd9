// A clip stored as a region of a file, opened by the media loader on the
// scripted back end: the first 16 bytes of the input give the region's
// offset and size (little-endian, each taken modulo a little more than the
// file), the rest is the file. Whatever the bytes, the open ends ready or
// failed with a clear error, and every byte the loader serves is the
// region's own.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Modules/VezozWebRequest/video/AVFoundationMediaLoader.h"
#include "Modules/VezozWebRequest/video/VideoDataProvider.h"
#include "Platform/MediaKit/ScriptedClip.h"
#include "testing/ProgramEngine.h"

namespace
{
    uint64_t RegionWord(const uint8_t* p)
    {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    mediakit::SetBackend(mediakit::Backend::kScripted);
    if (size < 16)
        return 0;
    const uint8_t* body = data + 16;
    const size_t length = size - 16;
    const uint64_t offset = RegionWord(data) % (length + 8);
    const uint64_t regionSize = RegionWord(data + 8) % (length + 8);
    const std::string path = "/tmp/vz-fuzz-video-region-" + std::to_string(::getpid()) + ".bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(body, 1, length, f);
    std::fclose(f);

    {
        PlayerPriv priv;
        AVFoundationMediaLoader loader(&priv, false);
        priv.loader = &loader;
        std::vector<std::string> errors;
        loader.SetErrorCallback([](void* t, const core::string& m) { static_cast<std::vector<std::string>*>(t)->push_back(m.c_str()); }, &errors);
        if (loader.OpenWithFile(core::string(path.c_str()), offset, regionSize))
        {
            VideoDataFileProvider* provider = loader.GetDataProvider();
            const uint64_t start = offset < length ? offset : length;
            const uint64_t available = length - start;
            const uint64_t clipSize = (regionSize == 0 || regionSize > available) ? available : regionSize;
            if (provider == nullptr || provider->GetSize() != clipSize)
                std::abort();
            mediakit::LoadingRequest request("raruzidazu://" + path, true, true, 0, clipSize);
            loader.ShouldWaitForLoadingOfRequestedResource(request);
            uint64_t at = 0;
            for (const auto& chunk : request.Responses())
            {
                if (at + chunk->Length() > clipSize || std::memcmp(chunk->Bytes(), body + start + at, chunk->Length()) != 0)
                    std::abort();
                at += chunk->Length();
            }
            for (int i = 0; i < 20 && !loader.IsReady() && loader.GetStatus() != 2; ++i)
            {
                mediakit::WaitKitIdle();
                loader.UpdateQueueFlush();
            }
            if (!loader.IsReady() && loader.GetStatus() == 2 && errors.empty())
                std::abort();
        }
        else if (loader.GetStatus() != 2)
            std::abort();
        loader.Close();
    }
    mediakit::WaitKitIdle();
    std::remove(path.c_str());
    return 0;
}
