/*
 * Keeps a table of sparse 2D textures by id and uses it to turn tile coordinates into page
 * commitments and uploads. Creation fills the texture record, then stores an entry only if sparse
 * storage was made. Tile uploads look that entry up and do nothing for an id without one, while
 * forgetting an id drops just the entry and leaves the texture record alone.
 */
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"

#include <algorithm>
#include <map>

#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"

namespace
{
    // Render thread only, like the device that uses it.
    std::map<uint32_t, SparseTextureEntryGLES>& Table()
    {
        static std::map<uint32_t, SparseTextureEntryGLES> s_Table;
        return s_Table;
    }

    // A 128 x 64 tile packs to 0x0000004000000080.
    uint64_t TileSize(int width, int height) { return (uint64_t)(uint32_t)width | ((uint64_t)(uint32_t)height << 32); }
}

uint64_t CreateSparseTextureGLES(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t id, int width, int height,
                                 int format, int mipCount)
{
    // Erased first, so a failure below leaves no stale entry for UploadSparseTile to act on.
    Table().erase(id);
    TextureRecordGLES* record = GetOrCreateTextureRecord(layer, GL_TEXTURE_2D, id);
    if (record == nullptr)
        return TileSize(1, 1);
    record->graphicsFormat = format;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = mipCount;
    // CreateSparseTexture is given a target and no name, so the texture must be bound before it.
    BindTextureForDraw(layer, units, record->name, record->target, 0, kInvalidGLName);
    int tileWidth = 1, tileHeight = 1, levels = 0;
    if (!CreateSparseTexture(layer, GL_TEXTURE_2D, format, mipCount, width, height, tileWidth, tileHeight, levels))
        return TileSize(1, 1);
    SparseTextureEntryGLES entry;
    entry.width = width;
    entry.height = height;
    entry.tileWidth = tileWidth;
    entry.tileHeight = tileHeight;
    entry.sparseLevels = levels;
    entry.graphicsFormat = format;
    Table()[id] = entry;
    return TileSize(tileWidth, tileHeight);
}

void UploadSparseTile(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t id, int x, int y, int mip, const void* data)
{
    const auto found = Table().find(id);
    if (found == Table().end())
        return;
    const SparseTextureEntryGLES& e = found->second;
    TextureRecordGLES* record = GetTextureRecord(id);
    if (record == nullptr)
        return;
    BindTextureForDraw(layer, units, record->name, record->target, 0, kInvalidGLName);
    // Pages must be committed before they are written; null data decommits them and ends the call.
    // Levels from sparseLevels on are not paged by tile, so they skip this and are only uploaded.
    if (mip < e.sparseLevels && layer.api.glTexPageCommitment != nullptr)
        layer.api.glTexPageCommitment(GL_TEXTURE_2D, mip, e.tileWidth * x, e.tileHeight * y, 0, e.tileWidth, e.tileHeight, 1,
                                      data != nullptr ? GL_TRUE : GL_FALSE);
    if (data == nullptr)
        return;
    // Small levels can be narrower than a tile: 1024 wide at mip 3 is 128, so a 256-wide tile
    // uploads 128 texels.
    const int levelWidth = std::max(1, e.width >> mip), levelHeight = std::max(1, e.height >> mip);
    const int w = std::min(e.tileWidth, levelWidth), h = std::min(e.tileHeight, levelHeight);
    UploadTextureRegion(layer, record->name, GL_TEXTURE_2D, e.graphicsFormat, mip, e.tileWidth * x, e.tileHeight * y, w, h,
                        (int)FormatImageSizeGLES(e.graphicsFormat, w, h, 1), data);
}

void ForgetSparseTexture(uint32_t id)
{
    Table().erase(id);
}

// The pointer stays valid until this id is erased or created again.
const SparseTextureEntryGLES* FindSparseTexture(uint32_t id)
{
    const auto found = Table().find(id);
    return found != Table().end() ? &found->second : nullptr;
}
