/*
 * Each device override first calls the base recorder, so the call can be counted by name, then
 * copies its arguments into a vector that tests read. The fixture copies the global capabilities,
 * sets permissive ones and makes its own device current. Teardown undoes this in reverse order, so
 * a test may change the capabilities freely without cleaning up.
 */
#pragma once

// A recording device that hands out texture ids and keeps what each texture
// upload and sampler call carried, installed as the current device with
// capabilities a test may change; both go back afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture.h"

class TextureRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        uint32_t id;
        GfxTextureUpload upload;
        std::vector<uint8_t> firstBytes;
    };
    struct Sampler
    {
        uint32_t id;
        GfxSamplerParams params;
    };

    explicit TextureRecordingDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : RecordingGfxDevice(renderer) { recording = true; }

    TextureID AllocateTextureID() override
    {
        // The base call is made for its record and its result is dropped. Ids come from the
        // counter, so the first texture gets 100 and no two share an id.
        RecordingGfxDevice::AllocateTextureID();
        return TextureID(nextID++);
    }
    void UploadTexture2D(TextureID id, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTexture2D(id, upload);
        Keep(id, *upload);
    }
    void UploadTextureCube(TextureID id, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTextureCube(id, upload);
        Keep(id, *upload);
    }
    void SetTextureSamplerParams(TextureID id, const GfxSamplerParams* params) override
    {
        RecordingGfxDevice::SetTextureSamplerParams(id, params);
        samplers.push_back(Sampler{id.m_ID, *params});
    }

    int32_t Count(const char* name) const
    {
        int32_t n = 0;
        for (const Call& call : calls)
            n += std::string(call.name) == name ? 1 : 0;
        return n;
    }

    uint32_t nextID = 100;
    std::vector<Upload> uploads;
    std::vector<Sampler> samplers;

private:
    // Copies up to 64 leading bytes, because the struct copy holds just a pointer to pixels that
    // the texture may free after uploading. That pointer is then cleared so no test can follow it
    // later.
    void Keep(TextureID id, const GfxTextureUpload& upload)
    {
        Upload u{id.m_ID, upload, {}};
        if (upload.data != nullptr)
            u.firstBytes.assign(upload.data, upload.data + std::min<uint64_t>(upload.size, 64));
        u.upload.data = nullptr;
        uploads.push_back(u);
    }
};

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        caps.hasMirrorOnce = true;
        previous = SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // These settings are static and outlive the test. They are reset while the recording
        // device is still current, because changing the anisotropic mode sends sampler calls to
        // live textures.
        Texture::SetAnisotropicMode(1);
        Texture::SetMasterTextureLimit(0, false);
        SetGfxDevice(previous);
        GetGraphicsCaps() = savedCaps;
    }

    static bool Logged(const GfxLogCapture& log, const std::string& text)
    {
        for (const std::string& m : log.messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

    TextureRecordingDevice device;
    GfxDevice* previous = nullptr;
    GraphicsCaps savedCaps;
};
