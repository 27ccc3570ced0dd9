/*
 * Gives render texture tests a device that remembers what was bound and a fixture that installs
 * it. SetUp saves the graphics capabilities, raises them and swaps the device in; the tests make
 * textures through NewRenderTexture; TearDown destroys those textures and then puts the device and
 * the capabilities back. The tests read the results from the recorded calls, setups and resolves
 * or from the captured log.
 */
#pragma once

// A recording device that keeps the render targets it was given and answers
// the active-surface queries from them, makes every surface, and counts the
// readbacks it was asked for; with capabilities of a device limited to 4096
// that renders to every format, multisamples and samples depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"

class RenderTargetRecordingDevice : public TextureRecordingDevice
{
public:
    explicit RenderTargetRecordingDevice(GfxDeviceRenderer renderer = kGfxRendererNull) : TextureRecordingDevice(renderer)
    {
        // Makes a query for colour surface 0 fall in range even before a first SetRenderTargets.
        active.colorCount = 1;
    }

    void SetRenderTargets(const RenderTargetSetup* setup) override
    {
        // The base goes first so that the call takes its place in the recorded order. The setup is
        // then copied twice, so the caller's object need not outlive the call; it must not be
        // null.
        TextureRecordingDevice::SetRenderTargets(setup);
        active = *setup;
        setups.push_back(*setup);
    }
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override
    {
        // An index outside the bound count gives null: with one colour target, both -1 and 1 do.
        return index >= 0 && (uint32_t)index < active.colorCount ? active.color[index] : nullptr;
    }
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return active.depth; }
    // A setup with no colour target still counts as one.
    int32_t GetActiveRenderTargetCount() override { return (int32_t)std::max(active.colorCount, 1u); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    void SetViewport(const RectInt& rect) override
    {
        TextureRecordingDevice::SetViewport(rect);
        viewport = rect;
    }
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override
    {
        TextureRecordingDevice::ResolveColorSurface(source, destination);
        resolves.push_back({source, destination});
    }

    // Index of the first recorded call of that name at or after a position.
    size_t Find(const char* name, size_t from = 0) const
    {
        for (size_t i = from; i < calls.size(); ++i)
            if (std::string(calls[i].name) == name)
                return i;
        // A call that was never made yields the end position, which compares as later than every
        // recorded call. A test that one call comes before another therefore fails if the first is
        // missing, but not if the second is.
        return calls.size();
    }

    RenderTargetSetup active;
    std::vector<RenderTargetSetup> setups;
    std::vector<std::pair<RenderSurfaceBase*, RenderSurfaceBase*>> resolves;
    RectInt viewport;
};

class RenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        // Lower than the limit for ordinary textures, so a size such as 8192 passes that one and
        // is caught by the render texture limit.
        caps.maxRenderTextureSize = 4096;
        caps.hasRenderToCubemap = true;
        caps.has3DTexture = true;
        caps.hasShadows = true;
        caps.gles.has3DTextures = true;
        caps.gles.has2DArrayTextures = true;
        caps.gles.hasDepthTextures = true;
        caps.gles.hasMSAA = true;
        // Adds the low 16 usage bits to every format and keeps whatever else was set.
        for (uint32_t& usage : caps.formatUsage)
            usage |= 0xFFFFu;
        previous = SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The textures go while the recording device is still installed, because destroying one
        // releases its surfaces through the current device.
        for (Object* object : made)
            DestroySingleObject(object);
        SetGfxDevice(previous);
        GetGraphicsCaps() = savedCaps;
    }

    // A described texture (not yet created), destroyed after the test.
    RenderTexture* NewRenderTexture(int32_t width = 64, int32_t height = 64, int32_t colorFormat = 0, int32_t depthFormat = 0)
    {
        RenderTexture* texture = CreateObjectOfType<RenderTexture>();
        // Reset comes before the setters so that it cannot undo the values asked for.
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(colorFormat);
        texture->SetDepthFormat(depthFormat);
        made.push_back(texture);
        return texture;
    }
    // For a test that destroys an object itself: without this, TearDown would destroy it a second
    // time. An object that is not in the list changes nothing.
    void Forget(Object* object) { made.erase(std::remove(made.begin(), made.end(), object), made.end()); }

    // Counts the messages that contain the text, so a test may pass just a part of the message.
    static int32_t CountLogged(const GfxLogCapture& log, const std::string& text)
    {
        return (int32_t)std::count_if(log.messages.begin(), log.messages.end(),
                                      [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }

    RenderTargetRecordingDevice device;
    GfxDevice* previous = nullptr;
    GraphicsCaps savedCaps;
    std::vector<Object*> made;
};
