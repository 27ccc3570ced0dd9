/*
 * Wires a GlesRecorder into a CallLayerGLES, so that device code can issue GL calls which a test
 * then counts or reads back by entry-point name. The constructor installs the recorder, derives
 * the capability flags from the level, and fills the translation tables last because they take
 * those capabilities as input.
 */
#pragma once

// A call layer over the recording entry-point table, with capabilities the
// test sets, for the device code that needs no context.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GlesRecordingApi.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GlesCapabilities.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"

namespace GlesRecordingSupport
{
    struct RecordingDevice
    {
        GlesRecorder recorder;
        CallLayerGLES layer;
        GraphicsCaps caps;
        TextureUnitCacheGLES units;

        explicit RecordingDevice(GLContextLevel level = 4)
        {
            GlesPictureSupport::InstallFormatServices();
            recorder.Install(layer.api);
            layer.SetCaps(&caps);
            caps.gles.glesLevel = level;
            caps.gles.isES = IsGLESLevel(level);
            caps.gles.maxTextureUnits = 16;
            // Level 2 has texture storage but no compute; levels 3 and 4 have both.
            caps.gles.hasTextureStorage = level >= 2;
            caps.gles.hasCompute = level >= 3;
            FillTranslationTables(layer.tables, caps, level);
            units.hasCompute = caps.gles.hasCompute;
        }
        // A linear search turns the name into its slot. An unknown name gives 0, the same answer
        // as an entry point that was not called.
        size_t Count(const char* name) const
        {
            for (int slot = 0; slot < kGlesEntryPointCount; ++slot)
                if (std::string(GetGlesEntryPointName(slot)) == name)
                    return recorder.Count(slot);
            return 0;
        }
        std::vector<GlesCall> Of(const char* name) const
        {
            for (int slot = 0; slot < kGlesEntryPointCount; ++slot)
                if (std::string(GetGlesEntryPointName(slot)) == name)
                    return recorder.Of(slot);
            return {};
        }
    };
}
