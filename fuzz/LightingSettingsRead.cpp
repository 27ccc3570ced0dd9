// Reads arbitrary bytes as a stored light, render settings or lightmap
// settings (the first byte picks: bits 0-1 the class, bit 2 the type tree,
// bit 3 the other byte order), then runs what loading runs after a read:
// the consistency checks, the derived light values, the ambient probe and
// fog, the lightmap texture tables and a scene's lightmap append and
// removal. Damaged counts and values must be refused or clamped, never read
// outside their buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    RecordingGfxDevice* s_Device = nullptr;

    void Initialize()
    {
        if (s_Device != nullptr)
            return;
        StartProgramEngine();
        s_Device = new RecordingGfxDevice();
        s_Device->recording = false;
        SetGfxDevice(s_Device);
    }

    void Read(Object& object, uint8_t selector, const dynamic_array<uint8_t>& bytes)
    {
        ReadStoredObject(object, (selector & 4) != 0, (selector & 8) != 0, bytes);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    const uint8_t selector = data[0];

    switch (selector & 3)
    {
        case 0:
        {
            Light* light = CreateObjectOfType<Light>();
            Read(*light, selector, buffer);
            light->CheckConsistency();
            light->RecalculateDerivedData();
            DestroySingleObject(light);
            break;
        }
        case 1:
        {
            RenderSettings* settings = CreateObjectOfType<RenderSettings>();
            Read(*settings, selector, buffer);
            settings->CheckConsistency();
            settings->UpdateAmbientProbe();
            settings->ApplyFog();
            settings->UpdateIndirectSpecularColor();
            settings->SetupAmbientShaderGlobals(*s_Device);
            DestroySingleObject(settings);
            break;
        }
        default:
        {
            LightmapSettings* settings = CreateObjectOfType<LightmapSettings>();
            Read(*settings, selector, buffer);
            settings->AwakeAfterLoad(0);
            settings->AssignAllToScene(1);
            dynamic_array<LightmapData> more(kMemTempAlloc);
            more.resize_initialized(settings->GetLightmaps().size() % 7 + 1);
            settings->AppendLightmaps(2, more);
            settings->RemoveSceneLightmaps(1);
            settings->GetEnlightenSceneMapping().FindRendererIndex(1);
            DestroySingleObject(settings);
            break;
        }
    }
    return 0;
}
