#pragma once

// A threadable device that records every operation called on it, with its
// arguments, and otherwise behaves as the base class: base bodies run as
// they are (and record what they call in turn), operations a device must
// supply do nothing and answer zero, except BeginFrame and EndFrame, which
// keep the inside-frame flag. Any renderer id may be given. It is also a
// stereo implementation whose calls go to a list of their own. Tests of the
// device and of its callers run on it; benchmarks may use it too.

#include <cstdio>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/RecordingGpuProgram.h"

class RecordingGfxDevice : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    struct Call
    {
        int32_t number;
        const char* name;
        std::string arguments;
    };

    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererNull)
        : GfxThreadableDevice(renderer),
          m_PreviousGlesClass(SetGpuProgramClass(kGpuProgramFamilyGLES, &RecordingGpuProgram::Create)),
          m_PreviousMetalClass(SetGpuProgramClass(kGpuProgramFamilyMetal, &RecordingGpuProgram::Create))
    {
    }
    ~RecordingGfxDevice() override
    {
        // What the test made for this device goes while it still records.
        EndRenderContextOf(*this);
        SetGpuProgramClass(kGpuProgramFamilyGLES, m_PreviousGlesClass);
        SetGpuProgramClass(kGpuProgramFamilyMetal, m_PreviousMetalClass);
    }

    std::vector<Call> calls;
    std::vector<Call> stereoCalls;
    // Off while a test sets a device up.
    bool recording = true;
    // What StereoSupportsInstancedEyeIndices answers.
    bool instancedEyeIndices = false;
    uint32_t lastStereoBuffer = 0;

    std::vector<std::string> StereoNames() const
    {
        std::vector<std::string> names;
        for (const Call& call : stereoCalls)
            names.push_back(call.name);
        return names;
    }

    void StereoSetViewport(const RectInt& rect) override { RecordStereo(0, "StereoSetViewport", FormatArguments(rect)); }
    void StereoSetScissorRects(const RectInt* rects) override { RecordStereo(1, "StereoSetScissorRects", FormatArguments(rects[0], rects[1])); }
    void StereoApplyScissorRect(const RectInt& rect) override { RecordStereo(2, "StereoApplyScissorRect", FormatArguments(rect)); }
    void StereoBeginEye(int32_t eye, bool restore) override { RecordStereo(3, "StereoBeginEye", FormatArguments(eye, restore)); }
    uint32_t StereoCreateConstantBuffer(const char* name, uint32_t size, const void* data) override
    {
        std::string values;
        const int32_t* words = static_cast<const int32_t*>(data);
        for (uint32_t i = 0; i < size / 4 && size <= 32; ++i)
            values += (i == 0 ? "" : " ") + std::to_string(words[i]);
        RecordStereo(4, "StereoCreateConstantBuffer", std::string(name) + ", " + std::to_string(size) + (values.empty() ? "" : ", " + values));
        return ++lastStereoBuffer;
    }
    void StereoUploadConstants(uint32_t buffer, const void* data, uint32_t size) override
    {
        RecordStereo(5, "StereoUploadConstants", FormatArguments(buffer, data, size));
    }
    void StereoWriteMatrix(int32_t block, uint32_t offset, const Matrix4x4f&) override
    {
        RecordStereo(6, "StereoWriteMatrix", FormatArguments(block, offset));
    }
    void StereoWriteVector(int32_t block, uint32_t offset, const Vector4f&) override
    {
        RecordStereo(7, "StereoWriteVector", FormatArguments(block, offset));
    }
    // One pass of a draw through the stereo plan, recorded as stereo call 8.
    void StereoDraw(bool instanceEye) { RecordStereo(8, "StereoDraw", FormatArguments(instanceEye)); }
    void DrawThroughStereo()
    {
        DrawStereoPasses([this](bool instanceEye) { StereoDraw(instanceEye); });
    }
    bool StereoSupportsInstancedEyeIndices() const override { return instancedEyeIndices; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.name);
        return names;
    }

#define VZ_REC_CALL_Pure(result, name, args) return PureAnswer<result>(std::forward_as_tuple args)
#define VZ_REC_CALL_PureThreadable(result, name, args) return GfxThreadableDevice::name args
#define VZ_REC_CALL_Base(result, name, args) return GfxDevice::name args
#define VZ_REC_CALL_Nothing VZ_REC_CALL_Base
#define VZ_REC_CALL_Null VZ_REC_CALL_Base
#define VZ_REC_CALL_Zero VZ_REC_CALL_Base
#define VZ_REC_CALL_False VZ_REC_CALL_Base
#define VZ_REC_CALL_True VZ_REC_CALL_Base
#define VZ_GFX_OPERATION(no, name, result, params, args, body, ...) \
    result name params override                                     \
    {                                                               \
        Record(no, #name, FormatArguments args);                    \
        VZ_REC_CALL_##body(result, name, args);                     \
    }
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
#undef VZ_REC_CALL_Pure
#undef VZ_REC_CALL_PureThreadable
#undef VZ_REC_CALL_Base
#undef VZ_REC_CALL_Nothing
#undef VZ_REC_CALL_Null
#undef VZ_REC_CALL_Zero
#undef VZ_REC_CALL_False
#undef VZ_REC_CALL_True

    void FinishCreation(bool onRenderThread) override
    {
        Record(279, "FinishCreation", FormatArguments(onRenderThread));
    }
    void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData) override
    {
        Record(280, "SetShadersOnRenderThread", FormatArguments(programs, parameterBlocks, propertyData));
    }

    template<typename... T>
    static std::string FormatArguments(const T&... values)
    {
        std::string text;
        (Append(text, values), ...);
        return text;
    }

private:
    // Operations a device must supply answer zero; a destroyed variant is
    // freed, as every device does.
    template<typename R, typename... T>
    static R PureAnswer(std::tuple<T...>)
    {
        return GfxZeroAnswer<R>();
    }
    template<typename R>
    static R PureAnswer(std::tuple<SubProgram*&> subProgram)
    {
        delete std::get<0>(subProgram);
    }

    GpuProgramClassConstructor m_PreviousGlesClass;
    GpuProgramClassConstructor m_PreviousMetalClass;

    // The render thread and the threads that hand it work record alike; the
    // lists are read once they are done.
    std::mutex m_RecordLock;

    void RecordStereo(int32_t number, const char* name, std::string arguments)
    {
        std::lock_guard<std::mutex> lock(m_RecordLock);
        if (recording)
            stereoCalls.push_back(Call{number, name, std::move(arguments)});
    }

    void Record(int32_t number, const char* name, std::string arguments)
    {
        if (number == 162)
            SetInsideFrameFlag(true);
        else if (number == 163)
            SetInsideFrameFlag(false);
        std::lock_guard<std::mutex> lock(m_RecordLock);
        if (recording)
            calls.push_back(Call{number, name, std::move(arguments)});
    }

    template<typename T>
    static void Append(std::string& text, const T& value)
    {
        if (!text.empty())
            text += ", ";
        char buffer[64];
        if constexpr (std::is_same_v<T, bool>)
            text += value ? "true" : "false";
        else if constexpr (std::is_floating_point_v<T>)
        {
            std::snprintf(buffer, sizeof(buffer), "%g", (double)value);
            text += buffer;
        }
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            text += std::to_string((long long)value);
        else if constexpr (std::is_pointer_v<T>)
            text += value == nullptr ? "null" : "ptr";
        else if constexpr (std::is_same_v<T, RectInt>)
        {
            std::snprintf(buffer, sizeof(buffer), "(%d, %d, %d, %d)", value.x, value.y, value.width, value.height);
            text += buffer;
        }
        else if constexpr (std::is_same_v<T, TextureID>)
            text += std::to_string(value.m_ID);
        else
            text += "{}";
    }
};
