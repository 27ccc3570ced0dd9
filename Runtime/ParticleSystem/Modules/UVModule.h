#pragma once

// The texture-sheet animation of each particle: a grid of tiles or a list
// of sprites, stepped over its lifetime, by its speed or at a frame rate.

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"

class ParticleStorage;

// One sprite of the sprites mode.
struct UVModuleSprite
{
    PPtr<Object> sprite;
    static const char* GetTypeString() { return "SpriteData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sprite, "sprite");
    }
};

// One sprite of the sprites mode as the renderer reads it: its texture
// rectangle in texture units, 0.5 less its pivot, and its size against the
// width of the first usable sprite.
struct SpriteFrameRect
{
    float uMin, vMin, uMax, vMax;
    float pivotX, pivotY;
    float widthRatio, heightRatio;
};

class UVModule : public ParticleSystemModule
{
public:
    explicit UVModule(MemLabelId label = kMemParticles) : frameOverTime(label), startFrame(label), sprites(label), spriteFrames(label)
    {
        UVModule::Reset();
    }

    static const char* GetTypeString() { return "UVModule"; }

    void Reset() override
    {
        enabled = false;
        mode = 0;
        timeMode = 0;
        fps = 30.0f;
        frameOverTime.Reset(MinMaxCurveMode::Curve, 0.9999f);
        startFrame.Reset(MinMaxCurveMode::Constant, 0.0f);
        speedRange = Vector2f(0.0f, 1.0f);
        tilesX = tilesY = 1;
        animationType = 0;
        rowIndex = 0;
        cycles = 1.0f;
        uvChannelMask = -1;
        randomRow = true;
        flipU = flipV = 0.0f;
        sprites.resize_initialized(1);
        sprites[0] = UVModuleSprite();
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(mode, "mode");
        mode = std::clamp(mode, 0, 1);
        transfer.Transfer(timeMode, "timeMode");
        timeMode = std::clamp(timeMode, 0, 2);
        transfer.Transfer(fps, "fps");
        fps = fps < 0.0001f ? 0.0001f : (fps > 100000.0f ? 100000.0f : fps);
        transfer.Transfer(frameOverTime, "frameOverTime");
        frameOverTime.ClampScalarsBelowOne();
        transfer.Transfer(startFrame, "startFrame");
        startFrame.ClampScalarsBelowOne();
        transfer.Transfer(speedRange, "speedRange");
        ClampSpeedRange(speedRange);
        transfer.Transfer(tilesX, "tilesX");
        tilesX = tilesX <= 0 ? 1 : tilesX;
        transfer.Transfer(tilesY, "tilesY");
        tilesY = tilesY <= 0 ? 1 : tilesY;
        transfer.Transfer(animationType, "animationType");
        animationType = std::clamp(animationType, 0, 1);
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        if (cycles < 1.0f)
            cycles = 1.0f;
        transfer.Transfer(uvChannelMask, "uvChannelMask");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
        TransferSprites(transfer);
        transfer.Align();
        transfer.Transfer(flipU, "flipU");
        transfer.Transfer(flipV, "flipV");
    }

    // Every live particle's sheet position: its place in the sheet as a
    // fraction of the whole, in [0, 1) (within its row in the single-row
    // layout). The array has room for the count rounded up to four.
    void Update(const ParticleStorage& particles, float* sheetPositions) const;
    // Rebuilds spriteFrames from the sprite list (sprites mode, enabled) and
    // gives the texture of the first sprite met in spriteTexture (0 for
    // none). Called where the renderer prepares the system.
    void UpdateSpriteFrames(std::int32_t& spriteTexture);

    // The row stays within the grid.
    void CheckConsistency() { rowIndex = std::clamp(rowIndex, 0, std::max(tilesY, 1) - 1); }

    // A read fills a copy of the list and keeps it only when the stream
    // took it whole: a damaged count or element leaves the list as it was.
    template<class TransferFunction>
    void TransferSprites(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.HasError(); })
        {
            if (transfer.IsReading())
            {
                dynamic_array<UVModuleSprite> read(sprites);
                transfer.Transfer(read, "sprites");
                if (!transfer.HasError())
                    sprites.assign(read.begin(), read.end());
                return;
            }
        }
        transfer.Transfer(sprites, "sprites");
    }

    // 0 grid, 1 sprites.
    std::int32_t mode;
    // 0 lifetime, 1 speed, 2 frames a second.
    std::int32_t timeMode;
    float fps;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    Vector2f speedRange;
    std::int32_t tilesX;
    std::int32_t tilesY;
    // 0 whole sheet, 1 single row.
    std::int32_t animationType;
    std::int32_t rowIndex;
    float cycles;
    std::int32_t uvChannelMask;
    bool randomRow;
    float flipU;
    float flipV;
    dynamic_array<UVModuleSprite> sprites;
    // Derived from sprites at each preparation; not stored.
    dynamic_array<SpriteFrameRect> spriteFrames;
};
