/*
 * Turns particle state into texture-sheet positions, and the sprite list into the rectangles the
 * renderer reads. Update only gathers channel pointers and settings, then hands them to one of
 * three kernels chosen by timeMode, leaving the module unchanged. UpdateSpriteFrames works apart
 * from it, resolving the sprites and rewriting spriteFrames. It has to run again after the sprite
 * list changes, since the frames are derived from it.
 */
#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include <algorithm>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/UVModuleKernels.h"

void UVModule::Update(const ParticleStorage& particles, float* sheetPositions) const
{
    using S = ParticleStorage;
    // The kernels read the storage's own arrays through these pointers. Animated velocity is an
    // optional channel, and null tells the kernel that it is absent.
    UVFrameParticles p;
    p.count = particles.GetCount();
    p.seeds = particles.Get(S::kRandomSeed);
    p.agePercent = particles.Get(S::kAgePercent);
    p.inverseLifetime = particles.Get(S::kInvStartLifetime);
    for (int c = 0; c < 3; ++c)
    {
        p.velocity[c] = particles.Get(S::FloatChannel(S::kVelocityX + c));
        const auto animated = S::FloatChannel(S::kAnimatedVelocityX + c);
        p.animatedVelocity[c] = particles.IsPresent(animated) ? particles.Get(animated) : nullptr;
    }
    // Sprites mode takes precedence, so animationType matters only for a grid.
    const UVSheetLayout layout = mode == 1 ? UVSheetLayout::Sprites : (animationType == 1 ? UVSheetLayout::SingleRow : UVSheetLayout::WholeSheet);
    UVSheetArgs args;
    args.randomRow = randomRow;
    args.tilesX = tilesX;
    args.tilesY = tilesY;
    args.rowIndex = rowIndex;
    switch (timeMode)
    {
        case 1:
            // Slightly under the full cycle count: one cycle gives 0.999999, short of 1, which the
            // range of sheet positions excludes.
            args.rate = cycles * 0.999999f;
            args.remap = RangeToScaleOffset(speedRange.x, speedRange.y);
            UVFramesBySpeedDispatch(layout, frameOverTime, startFrame, p, args, sheetPositions);
            break;
        case 2:
            // The tile product in 64 bits: two stored counts may overflow 32.
            args.rate = fps / float(std::int64_t(tilesX) * std::int64_t(tilesY));
            UVFramesAtRateDispatch(layout, frameOverTime, startFrame, p, args, sheetPositions);
            break;
        default:
            args.rate = cycles;
            UVFramesOverLifetimeDispatch(layout, frameOverTime, startFrame, p, args, sheetPositions);
            break;
    }
}

void UVModule::UpdateSpriteFrames(std::int32_t& spriteTexture)
{
    // Set before the early return, so a disabled module or grid mode reports no texture. The
    // spriteFrames are then left as they were.
    spriteTexture = 0;
    if (!enabled || mode != 1)
        return;
    // Room for every entry; skipped sprites leave no gap, and the array is trimmed to the number
    // filled.
    spriteFrames.resize_uninitialized(sprites.size());
    size_t n = 0;
    // A negative width means that no usable sprite has been met yet.
    float firstWidth = -1.0f;
    const Texture2D* firstTexture = nullptr;
    bool sameTexture = true;
    const Sprite* firstSprite = nullptr;
    for (const UVModuleSprite& entry : sprites)
    {
        const Sprite* sprite = PPtr<Sprite>(entry.sprite.GetInstanceID()).ResolveChecked();
        if (sprite == nullptr)
            continue;
        // Taken before the texture check, so a first sprite without a texture still decides
        // spriteTexture, which is then 0.
        if (firstSprite == nullptr)
            firstSprite = sprite;
        const SpriteRenderData& data = sprite->GetRenderData();
        const Texture2D* texture = data.ResolveTexture();
        if (texture == nullptr)
        {
            // A sprite without a texture counts as a mismatch, so the remaining frames all fall
            // back to the first.
            sameTexture = false;
            continue;
        }
        const float k = data.downscaleMultiplier;
        const float x = data.textureRect.x * k, y = data.textureRect.y * k;
        const float width = data.textureRect.width * k, height = data.textureRect.height * k;
        sameTexture = sameTexture && (texture == firstTexture || firstWidth < 0.0f);
        if (firstWidth < 0.0f)
        {
            firstTexture = texture;
            firstWidth = width;
        }
        const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
        const Vector2f& pivot = sprite->GetPivot();
        // Both sizes are divided by the first width, which preserves proportions: after a 64 by 32
        // first sprite (1 and 0.5), one of 128 by 64 gets 2 and 1. A rectangle at x 32, 64 wide,
        // in a 256-wide texture spans u 0.125 to 0.375.
        spriteFrames[n++] = {x / w, y / h, (x + width) / w, (y + height) / h, 0.5f - pivot.x, 0.5f - pivot.y, width / firstWidth, height / firstWidth};
    }
    if (n > 0)
    {
        spriteFrames.resize_uninitialized(n);
        // Sprites of different textures cannot share one draw: all show the first.
        if (n >= 2 && !sameTexture)
            for (size_t i = 1; i < n; ++i)
                spriteFrames[i] = spriteFrames[0];
    }
    else
    {
        // With no usable sprite, one frame with an empty rectangle and unit size remains, so the
        // list is never empty after a rebuild.
        spriteFrames.resize_uninitialized(1);
        spriteFrames[0] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    }
    if (firstSprite != nullptr)
    {
        const Texture2D* texture = firstSprite->GetRenderData().ResolveTexture();
        spriteTexture = texture != nullptr ? std::int32_t(texture->GetTextureID().m_ID) : 0;
    }
}
