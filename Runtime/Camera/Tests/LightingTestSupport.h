#pragma once

// What the lighting tests share: the started engine, a log recorder that
// keeps each entry's context object, a recording device with texture
// capabilities installed as the current device, and reads of hand-made
// stored records through the type-tree reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace LightingTest
{
    class LogRecorder
    {
    public:
        struct Entry
        {
            std::string message;
            int32_t instanceID;
        };
        LogRecorder() { RegisterLogCallback(&Capture, this); }
        ~LogRecorder() { UnregisterLogCallback(&Capture, this); }
        LogRecorder(const LogRecorder&) = delete;
        LogRecorder& operator=(const LogRecorder&) = delete;

        int Count(const std::string& message) const
        {
            int n = 0;
            for (const Entry& e : entries)
                n += e.message == message ? 1 : 0;
            return n;
        }
        std::vector<Entry> entries;

    private:
        static void Capture(void* userData, const LogEntry& entry, LogType, bool)
        {
            static_cast<LogRecorder*>(userData)->entries.push_back(
                Entry{entry.message != nullptr ? entry.message : "", entry.instanceID});
        }
    };

    // A recording device as the current device while it lives.
    class ScopedDevice
    {
    public:
        ScopedDevice() : m_SavedCaps(GetGraphicsCaps())
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.npotSupport = 2;
            caps.maxTextureSize = 16384;
            device.recording = false;
            m_Previous = SetGfxDevice(&device);
        }
        ~ScopedDevice()
        {
            SetGfxDevice(m_Previous);
            GetGraphicsCaps() = m_SavedCaps;
        }
        ScopedDevice(const ScopedDevice&) = delete;
        ScopedDevice& operator=(const ScopedDevice&) = delete;

        RecordingGfxDevice device;

    private:
        GraphicsCaps m_SavedCaps;
        GfxDevice* m_Previous = nullptr;
    };

    // The active colour space the tests ask for while one lives.
    class ScopedColorSpace
    {
    public:
        explicit ScopedColorSpace(int space)
        {
            s_Space = space;
            SetActiveColorSpaceQuery(&Query);
        }
        ~ScopedColorSpace() { SetActiveColorSpaceQuery(nullptr); }

    private:
        static bool Query(int* colorSpace)
        {
            *colorSpace = s_Space;
            return true;
        }
        static inline int s_Space = 0;
    };

    inline Texture2D* NewTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(width, height, 4, 0, 1, -1));
        return texture;
    }

    // Writes a stored record with its own type tree and reads it into the
    // object as a file of that version would be read.
    template<class Stored, class Target>
    bool ReadStored(Target& target, Stored& stored, const char* className)
    {
        TypeTree tree;
        BuildTypeTreeForValue(stored, className, tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        return ReadValueWithTypeTree(target, className, tree, bytes);
    }

    // Caps under which render textures of every format can be made on the
    // recording device (the test restores the caps).
    inline void AllowAllRenderTextures(GraphicsCaps& caps)
    {
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        caps.maxRenderTextureSize = 4096;
        caps.hasRenderToCubemap = caps.hasShadows = true;
        caps.gles.hasDepthTextures = true;
        for (uint32_t& usage : caps.formatUsage)
            usage |= 0xFFFFu;
    }
}
