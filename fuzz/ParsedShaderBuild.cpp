// Arbitrary bytes as a stored Shader, read for one of the devices'
// renderers and awakened on a recording device: its parsed form is built
// (use passes and fallbacks found by name, the shader itself among them) and
// every pass is applied. A bad shader ends as the error shader with a logged
// reason; nothing crashes, recurses without end or reads past its bytes.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    // Maps shader names to raw pointers and owns none of them. The fixed shaders stay listed for
    // the life of the process; the shader read from an input is listed only while that input runs.
    std::map<std::string, Shader*>& Names()
    {
        static std::map<std::string, Shader*> names;
        return names;
    }

    // Installed as the engine's shader name lookup. An unknown name gives null and adds no entry,
    // since find is used rather than operator[].
    Shader* LookUp(const char* name)
    {
        const auto found = Names().find(name);
        return found != Names().end() ? found->second : nullptr;
    }

    // The mask and the program slots must agree: bits 1 and 2 (value 6) match m_Programs[1] and
    // m_Programs[2], each given one sub-program. Its type 5 is the one the setup puts in
    // gpuProgramTypes.
    SerializedPass SimplePass(const char* name)
    {
        SerializedPass pass;
        pass.m_State.m_Name = name;
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        for (int s = 1; s <= 2; ++s)
        {
            SerializedSubProgram sub;
            sub.m_GpuProgramType = 5;
            pass.m_Programs[s].m_SubPrograms.push_back(sub);
        }
        return pass;
    }

    // Builds a one-pass shader in memory instead of reading it. The name is listed only after the
    // shader is awake, and nothing here destroys it, so the pointer in Names() stays usable for
    // later inputs.
    Shader* FixedShader(const char* name)
    {
        Shader* shader = CreateObjectOfType<Shader>();
        std::unique_ptr<SerializedShader> record(new SerializedShader());
        record->m_Name = name;
        record->m_SubShaders.resize(1);
        record->m_SubShaders[0].m_Passes.push_back(SimplePass("SHADOWCASTER"));
        shader->SetParsedForm(std::move(record));
        shader->PostLoadAssetWork();
        shader->AwakeFromLoad();
        Names()[name] = shader;
        return shader;
    }

    // Keeps one device for each value of the low two bits, made on first use and then reused: mode
    // 6 gives index 2, the Metal renderer.
    RecordingGfxDevice& DeviceFor(uint8_t mode)
    {
        static const GfxDeviceRenderer kRenderers[4] = {kGfxRendererNull, kGfxRendererOpenGLES3x, kGfxRendererMetal,
                                                        kGfxRendererOpenGLES20};
        static RecordingGfxDevice* s_Devices[4] = {};
        const int index = mode & 3;
        if (s_Devices[index] == nullptr)
        {
            s_Devices[index] = new RecordingGfxDevice(kRenderers[index]);
            s_Devices[index]->recording = false;
        }
        return *s_Devices[index];
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    RecordingGfxDevice& device = DeviceFor(mode);
    SetGfxDevice(&device);
    // Runs once, on the first input that is not empty. The program types and the name lookup are
    // set before FixedShader builds anything that may need them.
    static bool s_Ready = [] {
        GetGraphicsCaps().gles.gpuProgramTypes = {5};
        GetGraphicsCaps().grabPassCount = 1;
        SetShaderNameLookup(&LookUp);
        if (GlobalShaderState::Get() == nullptr)
            GlobalShaderState::Create();
        Shader::SetErrorShader(FixedShader("Hidden/InternalErrorShader"));
        FixedShader("Fuzz/Other");
        return true;
    }();
    (void)s_Ready;

    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    // Indexed by the same two bits as kRenderers, so the two tables must keep the same order.
    static const int32_t kReadRenderers[4] = {4, 11, 16, 8};
    Shader::SetRendererOverrideForReads(kReadRenderers[mode & 3]);
    Shader* shader = CreateObjectOfType<Shader>();
    MemoryCacheReader source(bytes);
    BinaryReadVisitor reader(0, kMemDefault);
    reader.Begin(&source, 0, bytes.size());
    shader->TransferBinaryRead(reader);
    reader.End();
    Shader::SetRendererOverrideForReads(-1);

    const std::string name = shader->GetNameString().c_str();
    // An empty or already listed name is left out. A record named "Fuzz/Other" thus neither
    // replaces the fixed shader nor has that entry erased at the end.
    const bool listed = !name.empty() && Names().find(name) == Names().end();
    if (listed)
        Names()[name] = shader;
    // Comes after the listing, so that a record naming itself finds itself during the build.
    shader->PostLoadAssetWork();
    shader->AwakeFromLoad();

    ShaderKitShader* kit = shader->GetShaderKitShader();
    if (kit != nullptr && kit != GetSharedErrorShaderKit())
    {
        GlobalShaderState context;
        ShaderKitSubProgram* programs[6];
        for (int round = 0; round < 2; ++round)
        {
            // The first round applies the passes with a fresh state, the second with keyword 5
            // enabled as well.
            if (round == 1)
                context.keywords.Enable(5);
            for (int32_t i = 0; i < kit->GetSubShaderCount(); ++i)
            {
                const ShaderKitSubShader& sub = kit->GetSubShader(i);
                for (int32_t p = 0; p < sub.GetPassCount(); ++p)
                    sub.GetPass(p)->ApplyPass(0, nullptr, context, shader, nullptr, programs, nullptr);
            }
        }
    }
    // Must precede the destroy, or the map would hand a dangling pointer to a later lookup.
    if (listed)
        Names().erase(name);
    DestroySingleObject(shader);
    ProcessQueuedShaderChanges();
    return 0;
}
