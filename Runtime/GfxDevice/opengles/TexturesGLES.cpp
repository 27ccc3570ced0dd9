/*
 * Creates, fills, copies, configures and deletes GL textures and sampler objects, choosing GL
 * entry points by capability flags, format table entries and target dimension. Functions that take
 * a texture name and need it bound borrow the active unit through BindForWork and put the earlier
 * binding back with Restore. ApplyTextureSwizzle, ApplySamplerToTexture and CreateSparseTexture
 * take no name and act on the texture already bound to the target, so the caller binds first.
 * Drawing goes through BindTextureForDraw, which skips GL calls when TextureUnitCacheGLES says the
 * state is already set; ForgetTextureInUnits and Reset clear that cache when its entries no longer
 * hold.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // What a unit had bound before BindForWork replaced it; a target of 0 means there is no
    // recorded target to go back to.
    struct SavedBinding
    {
        uint32_t name;
        GLenum target;
    };

    // Works on the active unit, or selects unit 0 when none is known yet. Pair it with Restore on
    // each path out, and do not switch units in between, or the old binding would land on the
    // wrong unit.
    SavedBinding BindForWork(CallLayerGLES& layer, uint32_t name, GLenum target)
    {
        const int unit = layer.GetActiveTextureUnit() < 0 ? 0 : layer.GetActiveTextureUnit();
        if (layer.GetActiveTextureUnit() < 0)
            layer.ActiveTexture(0);
        SavedBinding saved{layer.GetBoundTexture(unit), layer.GetBoundTextureTarget(unit)};
        layer.BindTexture(name, target);
        return saved;
    }

    void Restore(CallLayerGLES& layer, const SavedBinding& saved)
    {
        // A bind needs a valid target, so when none was recorded the saved name goes back on
        // GL_TEXTURE_2D.
        layer.BindTexture(saved.name, saved.target != 0 ? saved.target : GL_TEXTURE_2D);
    }

    // External textures always clamp; mirror-once falls back to mirror.
    GLint WrapParameter(const GraphicsCapsGLES& g, bool external, int mode)
    {
        // External image textures accept no other wrap mode, so the requested one is ignored.
        if (external)
            return GL_CLAMP_TO_EDGE;
        if (mode == 3 && !g.hasMirrorOnce)
            return GL_MIRRORED_REPEAT;
        return (GLint)TranslateWrapMode(mode);
    }

    // Multisample textures carry no sampler state, and GL raises an error if filter or wrap
    // parameters are set on them. Callers use this test to skip those calls.
    bool IsMultisampleTarget(GLenum target) { return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY; }

    // ES 2.0 wants the internal format equal to the format.
    GLenum MutableInternalFormat(const CallLayerGLES& layer, const GLFormatEntry& entry)
    {
        // Only the mutable glTexImage calls go through here; the glTexStorage calls take the sized
        // internal format straight from the entry.
        return layer.Caps().gles.glesLevel == 1 ? entry.format : entry.internalFormat;
    }
}

uint32_t GenTexture(CallLayerGLES& layer)
{
    GLuint name = 0;
    layer.api.glGenTextures(1, &name);
    return name;
}

// Returns the number of levels the texture may use, or 0 when it is refused. Formats flagged
// immutable get their whole chain from one glTexStorage call; the others get level 0 from
// glTexImage and the rest from mipmap generation. No pixels are uploaded here.
int AllocateTextureStorage(CallLayerGLES& layer, uint32_t name, GLenum target, int format, int n, int samples, int width,
                           int height, int depth)
{
    GlesApi& api = layer.api;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const int dimension = GetTextureDimension(layer.tables, target);
    const GLFormatEntry& entry = *GetFormatEntry(layer.tables, format);
    const bool multisample = IsMultisampleTarget(target) && g.hasMSAA;
    const bool compressed = IsCompressedGLFormat(format);

    int levels = n;
    if (n >= 2)
    {
        const int block = GetGLFormatBlockSize(format);
        int t = 1;
        // Counts the mips that are smaller than a block, plus one. For block size 4, t ends at 3,
        // so a 512 x 512 chain of 10 levels keeps 10 - 3 + 1 = 8, the last being 4 x 4. A chain of
        // 2 is shorter than t and keeps just level 0. Block size 1 leaves t at 1 and drops
        // nothing.
        for (int b = block; b > 1; b >>= 1)
            ++t;
        levels = n < t ? 1 : n - t + 1;
    }
    // The capability widens only the immutable allocation. GL_TEXTURE_MAX_LEVEL and the return
    // value still use the trimmed count.
    const int storageLevels = g.hasLevelsBelowBlockSize ? n : levels;
    const bool immutable = (entry.flags & kGLFormatImmutableStorage) != 0;

    // Compressed 3D and array images on the mutable path need their own
    // entry point; without it such a texture is refused, never called
    // through an empty slot.
    if (!immutable && compressed && (dimension == 3 || dimension == 5 || dimension == 6) && api.glCompressedTexImage3D == nullptr)
    {
        ErrorString(FormatString("OpenGL ES: compressed 3D and array textures are not supported on this device (format %d)", format));
        return 0;
    }

    // Bound only after the refusal above, so that early return has no binding to undo.
    const SavedBinding saved = BindForWork(layer, name, target);
    bool alreadyImmutable = false;
    // Immutable storage cannot be specified twice; GL rejects a second glTexStorage on the same
    // texture. Such a texture keeps its storage and parameters, and the function just returns the
    // level count for the request.
    if (g.canQueryImmutability && api.glGetTexParameteriv != nullptr)
    {
        GLint value = 0;
        api.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &value);
        alreadyImmutable = value == 1;
    }
    if (!alreadyImmutable)
    {
        if (!multisample)
        {
            // GL's default minification filter expects mips, which would leave a single-level
            // texture incomplete. Nearest filtering is a starting point until a sampler state is
            // applied.
            api.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, n > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
            api.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            if (g.canSetBaseLevel)
                api.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
            // Keeps sampling away from dropped levels, which would otherwise make the texture
            // incomplete: with 8 levels kept, the maximum is 7.
            if (g.canSetMaxLevel)
                api.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
        }
        if (!immutable)
        {
            if (dimension >= 2 && dimension <= 6)
            {
                if (!compressed)
                {
                    const GLenum internal = MutableInternalFormat(layer, entry);
                    if (dimension == 2)
                    {
                        if (multisample)
                            api.glTexImage2DMultisample(target, samples, internal, width, height, GL_TRUE);
                        else
                            api.glTexImage2D(target, 0, (GLint)internal, width, height, 0, entry.format, entry.type, nullptr);
                    }
                    else if (dimension == 4)
                    {
                        // Each cube face is a 2D image with its own target, and the six face
                        // targets are consecutive enum values starting at positive X.
                        for (int face = 0; face < 6; ++face)
                            api.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face, 0, (GLint)internal, width, height, 0,
                                             entry.format, entry.type, nullptr);
                    }
                    else
                        api.glTexImage3D(target, 0, (GLint)internal, width, height, depth, 0, entry.format, entry.type, nullptr);
                }
                else
                {
                    if (dimension == 2)
                        api.glCompressedTexImage2D(target, 0, entry.internalFormat, width, height, 0, 0, nullptr);
                    else if (dimension == 4)
                    {
                        for (int face = 0; face < 6; ++face)
                            api.glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)face, 0, entry.internalFormat,
                                                       width, height, 0, 0, nullptr);
                    }
                    else
                        api.glCompressedTexImage3D(target, 0, entry.internalFormat, width, height, depth, 0, 0, nullptr);
                }
                // Defines the levels below 0. Array uploads on the mutable path write with
                // glTexSubImage3D, which needs the level to exist already.
                if (target != kGL_TEXTURE_EXTERNAL_OES && n > 1)
                    api.glGenerateMipmap(target);
            }
        }
        else if (dimension == 3 || dimension == 5 || dimension == 6)
        {
            // Volumes, arrays and cube arrays share the 3D calls. For a cube array, depth counts
            // faces, six per cube, and the caller does that multiplication. A plain cube goes to
            // glTexStorage2D below, which allocates its six faces at once.
            if (multisample)
                api.glTexStorage3DMultisample(target, samples, entry.internalFormat, width, height, depth, GL_FALSE);
            else
                api.glTexStorage3D(target, storageLevels, entry.internalFormat, width, height, depth);
        }
        else if (multisample)
            api.glTexStorage2DMultisample(target, samples, entry.internalFormat, width, height, GL_TRUE);
        else
            api.glTexStorage2D(target, storageLevels, entry.internalFormat, width, height);
    }
    Restore(layer, saved);
    return levels;
}

// The caller owns the returned name and releases it with DeleteTexture. A result of 0 means
// storage was refused and nothing is left to delete.
uint32_t CreateTexture(CallLayerGLES& layer, GLenum target, int format, int mipCount, int samples, int width, int height, int depth)
{
    const uint32_t name = GenTexture(layer);
    if (AllocateTextureStorage(layer, name, target, format, mipCount, samples, width, height, depth) == 0)
    {
        // DeleteTexture overwrites the name it is given, so it gets a copy.
        uint32_t refused = name;
        DeleteTexture(layer, refused);
        return 0;
    }
    return name;
}

// Needs the texture bound to the target beforehand. The tile size is written even on failure, so a
// caller can see what was required, but sparseLevels is set only on success.
bool CreateSparseTexture(CallLayerGLES& layer, GLenum target, int format, int mipCount, int width, int height,
                         int& tileWidth, int& tileHeight, int& sparseLevels)
{
    GlesApi& api = layer.api;
    const GLFormatEntry& entry = *GetFormatEntry(layer.tables, format);
    GLint x = 0, y = 0;
    api.glGetInternalformativ(target, entry.internalFormat, kGL_VIRTUAL_PAGE_SIZE_X, 1, &x);
    api.glGetInternalformativ(target, entry.internalFormat, kGL_VIRTUAL_PAGE_SIZE_Y, 1, &y);
    tileWidth = x;
    tileHeight = y;
    auto divides = [](int tile, int size) {
        // An all-ones tile size fits any dimension. A tile of 0 is rejected, which also avoids a
        // division by zero. With a tile of 128, a width of 512 passes and 300 fails, as 300 % 128
        // is 44.
        if ((uint32_t)tile == 0xFFFFFFFFu)
            return true;
        return tile != 0 && size % tile == 0;
    };
    if (!divides(x, width) || !divides(y, height))
    {
        ErrorString(FormatString("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to create texture of size %ix%i",
                                 x, y, width, height));
        return false;
    }
    // Sparseness has to be set before glTexStorage2D, because it cannot change once storage is
    // immutable.
    api.glTexParameteri(target, kGL_TEXTURE_SPARSE, 1);
    api.glTexStorage2D(target, mipCount, entry.internalFormat, width, height);
    GLint levels = 0;
    api.glGetTexParameteriv(target, kGL_NUM_SPARSE_LEVELS, &levels);
    sparseLevels = levels;
    // Levels from this count on form the mip tail, whose pages are committed as one unit, so
    // committing its first level backs them all. For width 1024 and 3 sparse levels, that level is
    // 1024 >> 3 = 128 wide.
    if (levels < mipCount && api.glTexPageCommitment != nullptr)
        api.glTexPageCommitment(target, levels, 0, 0, 0, std::max(width >> levels, 1), std::max(height >> levels, 1), 1, GL_TRUE);
    return true;
}

// Writes one whole level of one face, layer or volume. The format must be the one the storage was
// allocated with, since its table entry decides between filling existing storage and redefining
// the level. imageSize is used only by the compressed calls; for other formats GL works the size
// out from the dimensions and type.
void UploadTextureLevel(CallLayerGLES& layer, uint32_t name, GLenum target, int faceOrLayer, int format, int level,
                        int width, int height, int depth, int imageSize, const void* data)
{
    GlesApi& api = layer.api;
    const GLFormatEntry& entry = *GetFormatEntry(layer.tables, format);
    const int dimension = GetTextureDimension(layer.tables, target);
    const bool compressed = IsCompressedGLFormat(format);
    const bool arrays = dimension == 5 || dimension == 6;
    const SavedBinding saved = BindForWork(layer, name, target);
    // Cube faces are chosen through the target, array layers through the z offset of the calls
    // below.
    const GLenum imageTarget = dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)faceOrLayer : target;
    // Immutable storage accepts only the sub-image calls; a glTexImage call on it is a GL error.
    if (entry.flags & kGLFormatImmutableStorage)
    {
        if (compressed)
        {
            if (arrays)
                api.glCompressedTexSubImage3D(imageTarget, level, 0, 0, faceOrLayer, width, height, depth, entry.internalFormat, imageSize, data);
            else
                api.glCompressedTexSubImage2D(imageTarget, level, 0, 0, width, height, entry.internalFormat, imageSize, data);
        }
        else if (dimension == 3)
            api.glTexSubImage3D(imageTarget, level, 0, 0, 0, width, height, depth, entry.format, entry.type, data);
        else if (arrays)
            api.glTexSubImage3D(imageTarget, level, 0, 0, faceOrLayer, width, height, 1, entry.format, entry.type, data);
        else
            api.glTexSubImage2D(imageTarget, level, 0, 0, width, height, entry.format, entry.type, data);
    }
    else
    {
        if (compressed)
        {
            // Arrays use a sub-image call on the mutable path too, because a full-image call would
            // redefine the level for all layers, not just this one.
            if (arrays)
                api.glCompressedTexSubImage3D(imageTarget, level, 0, 0, faceOrLayer, width, height, depth, entry.internalFormat, imageSize, data);
            else if (dimension == 3 && api.glCompressedTexImage3D != nullptr)
                api.glCompressedTexImage3D(imageTarget, level, entry.internalFormat, width, height, depth, 0, imageSize, data);
            else if (dimension != 3)
                api.glCompressedTexImage2D(imageTarget, level, entry.internalFormat, width, height, 0, imageSize, data);
        }
        else if (dimension == 3)
            api.glTexImage3D(imageTarget, level, (GLint)MutableInternalFormat(layer, entry), width, height, depth, 0, entry.format, entry.type, data);
        else if (arrays)
            api.glTexSubImage3D(imageTarget, level, 0, 0, faceOrLayer, width, height, 1, entry.format, entry.type, data);
        else
            api.glTexImage2D(imageTarget, level, (GLint)MutableInternalFormat(layer, entry), width, height, 0, entry.format, entry.type, data);
    }
    Restore(layer, saved);
}

// Writes a rectangle into an existing level, so storage must already be allocated. A 3D texture
// gets it in slice 0. For compressed formats, x and y have to fall on block boundaries.
void UploadTextureRegion(CallLayerGLES& layer, uint32_t name, GLenum target, int format, int level, int x, int y,
                         int width, int height, int imageSize, const void* data)
{
    GlesApi& api = layer.api;
    const GLFormatEntry& entry = *GetFormatEntry(layer.tables, format);
    const SavedBinding saved = BindForWork(layer, name, target);
    if (IsCompressedGLFormat(format))
        api.glCompressedTexSubImage2D(target, level, x, y, width, height, entry.internalFormat, imageSize, data);
    else if (GetTextureDimension(layer.tables, target) == 3)
        api.glTexSubImage3D(target, level, x, y, 0, width, height, 1, entry.format, entry.type, data);
    else
        api.glTexSubImage2D(target, level, x, y, width, height, entry.format, entry.type, data);
    Restore(layer, saved);
}

void GenerateTextureMips(CallLayerGLES& layer, uint32_t name, GLenum target)
{
    // External textures have no mip chain to generate.
    if (target == kGL_TEXTURE_EXTERNAL_OES)
        return;
    const SavedBinding saved = BindForWork(layer, name, target);
    layer.api.glGenerateMipmap(target);
    Restore(layer, saved);
}

void CopyTextureRegion(CallLayerGLES& layer, uint32_t sourceName, GLenum sourceTarget, int sourceLevel, int sourceX,
                       int sourceY, int sourceSlice, uint32_t destinationName, GLenum destinationTarget,
                       int destinationLevel, int destinationX, int destinationY, int destinationSlice, int width,
                       int height, int slices, int mipCount)
{
    // Copies nothing, without an error, when image copies are unavailable or no slices are
    // requested. The copy works on texture names, so no unit is touched and no binding needs
    // restoring.
    if (layer.Caps().gles.textureCopyMask == 0 || slices <= 0 || layer.api.glCopyImageSubData == nullptr)
        return;
    // One slice per copy; a 3D source's slices lie along z.
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < mipCount; ++j)
        {
            // Extents halve per mip and stop at 1: a 16 x 4 region at j = 3 copies 2 x 1.
            const int w = std::max(width >> j, 1), h = std::max(height >> j, 1);
            layer.api.glCopyImageSubData(sourceName, sourceTarget, sourceLevel + j, sourceX, sourceY, sourceSlice + i,
                                         destinationName, destinationTarget, destinationLevel + j, destinationX,
                                         destinationY, destinationSlice + i, w, h, 1);
        }
}

// A buffer texture takes its texels from the buffer, so it needs this call rather than
// AllocateTextureStorage. Without the entry point, nothing is attached.
void AttachBufferToTexture(CallLayerGLES& layer, uint32_t textureName, int format, uint32_t bufferName)
{
    if (layer.api.glTexBuffer == nullptr)
        return;
    const SavedBinding saved = BindForWork(layer, textureName, GL_TEXTURE_BUFFER);
    layer.api.glTexBuffer(GL_TEXTURE_BUFFER, GetFormatEntry(layer.tables, format)->internalFormat, bufferName);
    Restore(layer, saved);
}

void ApplyTextureSwizzle(CallLayerGLES& layer, GLenum target, int r, int g, int b, int a)
{
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    const int sources[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        layer.api.glTexParameteri(target, names[i], (GLint)TranslateSwizzle(sources[i]));
}

// Writes the sampler state into the texture bound to the target, replacing the nearest filters set
// at allocation. Optional parameters are sent only when the matching capability is present,
// because GL raises an error on enums it does not know.
void ApplySamplerToTexture(CallLayerGLES& layer, GLenum target, const GLSamplerDesc& desc, int srgbDecodeIndex)
{
    if (IsMultisampleTarget(target))
        return;
    GlesApi& api = layer.api;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const bool external = target == kGL_TEXTURE_EXTERNAL_OES;
    auto wrap = [&](int mode) { return WrapParameter(g, external, mode); };
    api.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap(desc.wrapU));
    api.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap(desc.wrapV));
    if (g.has3DTextures)
        api.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap(desc.wrapW));
    api.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, (GLint)TranslateMagFilter(desc.filter));
    // External textures cannot use the mipmapped minification filters, so they have their own
    // translation.
    api.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        (GLint)(external ? TranslateExternalFilter(desc.filter) : TranslateMinFilter(desc.filter, desc.hasMipmaps)));
    // Zero leaves anisotropy untouched. Larger requests are capped: 16 on a device whose limit is
    // 8 becomes 8.
    if (desc.anisotropy > 0 && g.hasAnisotropicFilter)
        api.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)std::min(desc.anisotropy, g.maxAnisotropy));
    if (g.isDesktopGL)
        api.glTexParameterf(target, kGL_TEXTURE_LOD_BIAS, desc.mipBias);
    if (g.hasShadowSamplers || g.isNotES2)
    {
        // Mode 1 turns depth comparison off and mode 0 turns it on with less-or-equal; other
        // values leave the texture's setting alone.
        if (desc.compareMode == 1)
            api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        else if (desc.compareMode == 0)
        {
            api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            api.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    if (g.hasSRGBDecode)
        api.glTexParameteri(target, kGL_TEXTURE_SRGB_DECODE_EXT, (GLint)TranslateSRGBDecode(srgbDecodeIndex));
}

// Builds a sampler object, whose state overrides the texture's own parameters while it is bound to
// the unit. The target matters only for the external texture rules. The caller owns the returned
// name.
uint32_t CreateSamplerObject(CallLayerGLES& layer, GLenum target, int filter, int wrapU, int wrapV, int wrapW, int anisotropy, bool keepDecode)
{
    GlesApi& api = layer.api;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const bool external = target == kGL_TEXTURE_EXTERNAL_OES;
    auto wrap = [&](int mode) { return WrapParameter(g, external, mode); };
    GLuint sampler = 0;
    api.glGenSamplers(1, &sampler);
    api.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(wrapU));
    api.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(wrapV));
    if (g.has3DTextures)
        api.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap(wrapW));
    api.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (GLint)TranslateMagFilter(filter));
    // Passing false for mipmaps means the translated filter is the one meant for textures without
    // a mip chain.
    api.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            (GLint)(external ? TranslateExternalFilter(filter) : TranslateMinFilter(filter, false)));
    if (anisotropy > 0 && g.hasAnisotropicFilter)
        api.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, g.maxAnisotropy));
    // With keepDecode false, sRGB texels are read without conversion to linear. Otherwise the
    // sampler keeps GL's default, which decodes them.
    if (!keepDecode && g.hasSRGBDecode)
        api.glSamplerParameteri(sampler, kGL_TEXTURE_SRGB_DECODE_EXT, (GLint)kGL_SKIP_DECODE_EXT);
    return sampler;
}

void DeleteSamplerObject(CallLayerGLES& layer, uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    layer.api.glDeleteSamplers(1, &name);
    // Marking the name invalid makes a second call return early instead of deleting a name GL may
    // have handed out again.
    name = kInvalidGLName;
}

void DeleteTexture(CallLayerGLES& layer, uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    // Unbinding comes first so no unit is still recorded as holding this name, which GL may reuse
    // for a new texture. TextureUnitCacheGLES is not touched here; ForgetTextureInUnits clears its
    // entries.
    layer.UnbindTextureEverywhere(name);
    layer.api.glDeleteTextures(1, &name);
    name = kInvalidGLName;
}

// Marks the units' state as unknown, so the next bind reaches GL instead of being skipped. The
// sampler objects created so far stay in the cache.
void TextureUnitCacheGLES::Reset()
{
    unitsInUse = 0;
    activeUnit = -1;
    for (int i = 0; i < kUnits; ++i)
    {
        names[i] = kInvalidGLName;
        samplerKeys[i] = kInvalidGLName;
        targets[i] = 0;
    }
}

// Binds a texture, and where used a sampler, to one unit while skipping redundant GL calls. This
// works only while the cache matches the real GL state, so code that changes bindings behind it
// must reset or update the cache.
void BindTextureForDraw(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t name, GLenum target, int unit, uint32_t samplerKey)
{
    // A unit must be within both the device limit and the size of the cache arrays.
    const int count = std::min(layer.Caps().gles.maxTextureUnits, (int)TextureUnitCacheGLES::kUnits);
    if (unit < 0 || unit >= count)
    {
        ErrorString("OpenGL Error: Invalid texture unit!");
        return;
    }
    if (units.activeUnit != unit)
    {
        layer.ActiveTexture(unit);
        units.activeUnit = unit;
    }
    if (samplerKey != units.samplerKeys[unit] && units.hasCompute)
    {
        uint32_t sampler = 0;
        // Keys below 512 index the sampler table; larger ones bind sampler 0, which leaves
        // filtering to the texture's own parameters.
        if (samplerKey < 512)
        {
            // Samplers are created on first use, with 0 marking an empty slot. The key packs two
            // bits each for filter, wrapU, wrapV and wrapW, lowest first: key 89 gives filter 1,
            // wrapU 2, wrapV 1 and wrapW 1.
            if (units.samplers[samplerKey] == 0)
                units.samplers[samplerKey] = CreateSamplerObject(layer, target, samplerKey & 3, (samplerKey >> 2) & 3,
                                                                 (samplerKey >> 4) & 3, (samplerKey >> 6) & 3, 0, true);
            sampler = units.samplers[samplerKey];
        }
        layer.BindSampler(unit, sampler);
        units.samplerKeys[unit] = samplerKey;
    }
    // A unit beyond the used range is bound without looking at its cached name. Inside the range,
    // a matching name ends the call here, after any unit or sampler change has been made.
    if (unit >= units.unitsInUse)
        units.unitsInUse = unit + 1;
    else if (units.names[unit] == name)
        return;
    layer.BindTexture(name, target);
    units.names[unit] = name;
    units.targets[unit] = target;
}

// Removes a texture from the cache without any GL call. If GL hands the same name out again,
// BindTextureForDraw would otherwise take the new texture for the old one and skip the bind.
void ForgetTextureInUnits(CallLayerGLES& layer, TextureUnitCacheGLES& units, uint32_t name)
{
    const int count = std::min(layer.Caps().gles.maxTextureUnits, (int)TextureUnitCacheGLES::kUnits);
    for (int unit = 0; unit < count; ++unit)
        if (units.names[unit] == name)
        {
            units.names[unit] = kInvalidGLName;
            units.samplerKeys[unit] = kInvalidGLName;
            units.targets[unit] = 0;
        }
}
