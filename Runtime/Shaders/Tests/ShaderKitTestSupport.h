/*
 * Sets up and takes down the global state that shader runtime tests depend on, and offers short
 * builders for the records they load. Variant, Pass, SubShader and ShaderRecord nest into a full
 * record, LoadShader turns that into a Shader and enters it in a shared name table, and
 * ShaderKitTest destroys what the table holds when a test ends. A ShaderKitTest must therefore
 * exist before the first shader is loaded. Its device hands out its own copies of state
 * descriptions as handles, which is how a test can read back what a pass has bound.
 */
#pragma once

// Fixtures of the shader runtime's tests: serialized shaders written in
// code, shaders found by a name table, and a recording device whose state
// objects keep the descriptions they were made from.

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace ShaderKitFixtures
{
    // Remembers every description, so a test sees what a pass asked for.
    class StateRecordingDevice : public RecordingGfxDevice
    {
    public:
        using RecordingGfxDevice::RecordingGfxDevice;

        // The address of each copy serves as the device handle. Holding the copies by pointer
        // keeps those addresses fixed while the vector grows, and they stay valid as long as the
        // device lives.
        std::vector<std::unique_ptr<GfxBlendState> > blends;
        std::vector<std::unique_ptr<GfxDepthState> > depths;
        std::vector<std::unique_ptr<GfxRasterState> > rasters;
        std::vector<std::unique_ptr<GfxStencilState> > stencils;
        // Null until the first matching Set call. The Bound functions below dereference these
        // without a check.
        const DeviceStencilState* lastStencil = nullptr;
        const DeviceDepthState* lastDepth = nullptr;
        const DeviceBlendState* lastBlend = nullptr;
        const DeviceRasterState* lastRaster = nullptr;
        int32_t lastStencilReference = -1;

        // The base call is made for its recording and its result is dropped. The returned handle
        // really points to a GfxBlendState, so it must only be used as a handle or cast back as
        // BoundBlend does. Equal descriptions get separate copies, so the vector's size counts the
        // creations. The three functions below work the same way.
        DeviceBlendState* CreateBlendState(const GfxBlendState* s) override
        {
            RecordingGfxDevice::CreateBlendState(s);
            blends.emplace_back(new GfxBlendState(*s));
            return reinterpret_cast<DeviceBlendState*>(blends.back().get());
        }
        DeviceDepthState* CreateDepthState(const GfxDepthState* s) override
        {
            RecordingGfxDevice::CreateDepthState(s);
            depths.emplace_back(new GfxDepthState(*s));
            return reinterpret_cast<DeviceDepthState*>(depths.back().get());
        }
        DeviceRasterState* CreateRasterState(const GfxRasterState* s) override
        {
            RecordingGfxDevice::CreateRasterState(s);
            rasters.emplace_back(new GfxRasterState(*s));
            return reinterpret_cast<DeviceRasterState*>(rasters.back().get());
        }
        DeviceStencilState* CreateStencilState(const GfxStencilState* s) override
        {
            RecordingGfxDevice::CreateStencilState(s);
            stencils.emplace_back(new GfxStencilState(*s));
            return reinterpret_cast<DeviceStencilState*>(stencils.back().get());
        }
        // Keeps only the pointer, which must come from CreateBlendState of this device for
        // BoundBlend to read it.
        void SetBlendState(const DeviceBlendState* s) override
        {
            RecordingGfxDevice::SetBlendState(s);
            lastBlend = s;
        }
        void SetDepthState(const DeviceDepthState* s) override
        {
            RecordingGfxDevice::SetDepthState(s);
            lastDepth = s;
        }
        void SetRasterState(const DeviceRasterState* s) override
        {
            RecordingGfxDevice::SetRasterState(s);
            lastRaster = s;
        }
        // The reference value arrives at bind time and is not part of the description, so it is
        // remembered on its own.
        void SetStencilState(const DeviceStencilState* s, int32_t reference) override
        {
            RecordingGfxDevice::SetStencilState(s, reference);
            lastStencil = s;
            lastStencilReference = reference;
        }
        // The shader name of the last program creation ("" for none).
        std::string createdForShader;
        // The channel mask the last creation was given; what the next ones
        // report back (the property ids they read, their channels, -1: none).
        uint32_t givenChannelMask = 0;
        std::vector<int32_t> reportedProperties;
        int32_t reportedChannelMask = -1;
        // Plays the part of a compiler that reports back through outData. The changes are made
        // before the base call, which therefore sees the reported mask and not the given one. With
        // a null outData only the shader name is cleared.
        GpuProgram* CreateGpuProgram(int32_t programType, const char* source, GpuProgramCreationData* outData) override
        {
            createdForShader = outData != nullptr && outData->shaderName != nullptr ? outData->shaderName : "";
            if (outData != nullptr)
            {
                // Must be read before the reported mask overwrites it below.
                givenChannelMask = outData->vertexChannelMask;
                if (outData->propertyNames != nullptr)
                    for (int32_t id : reportedProperties)
                        outData->propertyNames->push_back(id);
                // -1 leaves the caller's mask as it was, so a mask with all 32 bits set cannot be
                // reported.
                if (reportedChannelMask != -1)
                    outData->vertexChannelMask = (uint32_t)reportedChannelMask;
            }
            return RecordingGfxDevice::CreateGpuProgram(programType, source, outData);
        }
        // A device that takes its programs on the main thread.
        void MakeMainThreadDevice() { SetThreadable(false); }
        // On a threadable device the base class handles the call. Otherwise the base is bypassed
        // and only the call is noted, and that only while recording is on.
        void SetShadersMainThread(GpuProgram* const* programs, const GpuProgramParameters* const* parameters) override
        {
            if (IsThreadable())
                RecordingGfxDevice::SetShadersMainThread(programs, parameters);
            else if (recording)
                calls.push_back(Call{62, "SetShadersMainThread", ""});
        }
        // Call the Bound functions only after the code under test has bound such a state; before
        // that the pointer is null.
        const GfxBlendState& BoundBlend() const { return *reinterpret_cast<const GfxBlendState*>(lastBlend); }
        const GfxDepthState& BoundDepth() const { return *reinterpret_cast<const GfxDepthState*>(lastDepth); }
        const GfxStencilState& BoundStencil() const { return *reinterpret_cast<const GfxStencilState*>(lastStencil); }
        const GfxRasterState& BoundRaster() const { return *reinterpret_cast<const GfxRasterState*>(lastRaster); }
    };

    // Console output (plain lines) as one text.
    class ConsoleCapture
    {
    public:
        // The text outlives each capture, so it is cleared here. Use one capture at a time: a
        // second one would empty the shared text, and the first to end removes the hook for both.
        ConsoleCapture()
        {
            Text().clear();
            SetLogOutputHook(&Handle);
        }
        ~ConsoleCapture() { SetLogOutputHook(nullptr); }
        // Static because the hook is a plain function with no object passed to it.
        static std::string& Text()
        {
            static std::string text;
            return text;
        }

    private:
        static bool Handle(int, const char* format, va_list args)
        {
            // Output longer than 1023 characters is cut; vsnprintf always ends the buffer with a
            // zero.
            char buffer[1024];
            std::vsnprintf(buffer, sizeof(buffer), format, args);
            Text() += buffer;
            return false;
        }
    };

    // An inline function with a local static gives one table for all source files that include
    // this header, created on first use.
    inline std::map<std::string, Shader*>& NameTable()
    {
        static std::map<std::string, Shader*> table;
        return table;
    }

    // Uses find and not operator[], which would add a null entry for each unknown name and leave
    // it for the cleanup to meet.
    inline Shader* LookUp(const char* name)
    {
        const auto found = NameTable().find(name);
        return found != NameTable().end() ? found->second : nullptr;
    }

    inline int32_t Tag(const char* text) { return GetShaderTagID(text); }

    inline int32_t Keyword(const char* name) { return GetShaderKeywordIndex(name, 1); }

    // An empty list gives an empty set, the default for Variant.
    inline ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
    {
        ShaderKeywordSet set;
        for (const char* name : names)
            set.Enable(Keyword(name));
        return set;
    }

    // Stores the characters of code without the closing zero: the default text makes 13 bytes. An
    // empty string leaves the record with no code, which the blob tests use. A null code is not
    // allowed.
    inline SerializedSubProgram Variant(int32_t type, std::initializer_list<const char*> keywords = {}, const char* code = "void main(){}")
    {
        SerializedSubProgram sub;
        sub.m_GpuProgramType = type;
        sub.m_KeywordSet = Keywords(keywords);
        for (const char* c = code; *c != '\0'; ++c)
            sub.m_Code.push_back((uint8_t)*c);
        return sub;
    }

    // A normal pass with one variant of the type in the vertex and fragment
    // stages (no fragment stage when fragment is false).
    inline SerializedPass Pass(const char* name, const char* lightMode, bool fragment = true, int32_t type = 5)
    {
        SerializedPass pass;
        pass.m_Type = 0;
        pass.m_State.m_Name = name;
        // What stored passes carry: comparisons "always", full masks.
        for (SerializedStencilOp* op : {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
            op->comp.val = 8;
        pass.m_State.stencilReadMask.val = 255;
        pass.m_State.stencilWriteMask.val = 255;
        pass.m_State.zTest.val = 4;
        pass.m_State.zWrite.val = 1;
        pass.m_State.zClip.val = 1;
        // With a null light mode the pass has no such tag at all, so the runtime's own choice of a
        // default can be tested.
        if (lightMode != nullptr)
            pass.m_State.m_Tags.tags[kShaderTagLightMode] = Tag(lightMode);
        // The mask has to match the entries that are filled: 2 for the vertex stage alone, 6 with
        // the fragment stage.
        pass.m_ProgramMask = 1u << 1;
        pass.m_Programs[1].m_SubPrograms.push_back(Variant(type));
        if (fragment)
        {
            pass.m_ProgramMask |= 1u << 2;
            pass.m_Programs[2].m_SubPrograms.push_back(Variant(type));
        }
        return pass;
    }

    inline SerializedSubShader SubShader(std::vector<SerializedPass> passes, int32_t lod = 0)
    {
        SerializedSubShader sub;
        sub.m_Passes = std::move(passes);
        sub.m_LOD = lod;
        return sub;
    }

    // Takes the sub shaders by value and moves them in, so the caller's braces can build the whole
    // tree in place.
    inline SerializedShader ShaderRecord(const char* name, std::vector<SerializedSubShader> subShaders, const char* fallback = "")
    {
        SerializedShader shader;
        shader.m_Name = name;
        shader.m_FallbackName = fallback;
        shader.m_SubShaders = std::move(subShaders);
        return shader;
    }

    // A shader as the loader leaves it: read, its borrowed form forgotten,
    // awake. Registered in the name table.
    inline Shader* LoadShader(const SerializedShader& record, bool awake = true)
    {
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        // The shader gets its own copy, so a test can change its record and load it again.
        shader->SetParsedForm(std::unique_ptr<SerializedShader>(new SerializedShader(record)));
        shader->PostLoadAssetWork();
        // Entered before waking, so a lookup by name already finds the shader then. Use a name
        // once per test: a second shader of the same name replaces the pointer, and the cleanup no
        // longer reaches the first.
        NameTable()[record.m_Name.c_str()] = shader;
        if (awake)
            shader->AwakeFromLoad();
        return shader;
    }

    // A recording OpenGL ES 3 device that runs program type 5, the name
    // table as the shader finder, and the error shader; all undone after.
    class ShaderKitTest
    {
    public:
        // The capabilities are saved before anything can change them, then the device is built and
        // installed. The settings in the body come after the save, so the destructor undoes them.
        explicit ShaderKitTest(GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x)
            : m_SavedCaps(GetGraphicsCaps()), device(renderer), m_Previous(SetGfxDevice(&device))
        {
            GetGraphicsCaps().gles.gpuProgramTypes = {5};
            GetGraphicsCaps().activeTier = 2;
            NameTable().clear();
            SetShaderNameLookup(&LookUp);
            // The largest 32-bit value, so no sub shader is left out because of its LOD.
            SetGlobalMaximumShaderLOD(2147483647);
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
        }
        // Shaders go first, while the test's device is still the current one. Only then are the
        // lookup, the previous device and the saved capabilities put back.
        ~ShaderKitTest()
        {
            // The error shader is in the table too, because LoadShader enters it. It is skipped
            // here and destroyed below, as it would otherwise be destroyed twice.
            for (auto& entry : NameTable())
                if (entry.second != m_Error)
                    DestroySingleObject(entry.second);
            // Taken out of use before the object is destroyed, so no pointer to a dead shader
            // stays behind.
            Shader::SetErrorShader(nullptr);
            if (m_Error != nullptr)
                DestroySingleObject(m_Error);
            // By now the entries point to destroyed shaders and must not be looked up again.
            NameTable().clear();
            CleanupShaderGlobals();
            SetShaderNameLookup(nullptr);
            SetGfxDevice(m_Previous);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // An error shader of one pass, programs of type 5 ("error" code).
        Shader* InstallErrorShader()
        {
            SerializedShader record = ShaderRecord("Hidden/InternalErrorShader", {SubShader({Pass("", nullptr)})});
            // Replaces the programs of both stages, so a test can tell the error shader's code
            // from the default text of Variant.
            for (int s = 1; s <= 2; ++s)
                record.m_SubShaders[0].m_Passes[0].m_Programs[s].m_SubPrograms[0] = Variant(5, {}, "error");
            // Call this once per ShaderKitTest: only the last error shader is remembered for the
            // cleanup.
            m_Error = LoadShader(record);
            Shader::SetErrorShader(m_Error);
            return m_Error;
        }

    private:
        // The order of these members is the order of their construction: saved capabilities,
        // device, previous device. Moving them would install the device before it is built or save
        // the capabilities too late.
        GraphicsCaps m_SavedCaps;

    public:
        StateRecordingDevice device;

    private:
        GfxDevice* m_Previous;
        // Stays null unless InstallErrorShader was called, which the destructor checks.
        Shader* m_Error = nullptr;
    };
}
