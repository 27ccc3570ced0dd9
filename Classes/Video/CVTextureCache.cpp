/*
 * Turns CPU pixel buffers into OpenGL ES textures and keeps, for each sampling record, the last
 * frame and the texture made from it. A call to CMVideoSampling_SampleBuffer stores the new frame,
 * releases the old texture, picks an upload by pixel format and returns the texture as an integer,
 * 0 meaning none. Both upload kinds end in CVUploadTexture, which makes a fresh GL texture per
 * frame. A record must go through CMVideoSampling_Initialize before sampling and
 * CMVideoSampling_Uninitialize after it, and uploads need a current GL context.
 */
#include "Classes/Video/CVTextureCache.h"

#include "Platform/AppShell/GLLibrary.h"

#include <atomic>
#include <new>

#include "Classes/VezozAppController.h"
#include "Platform/AppShell/GLContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"

// The extension values the uploads use (EXT_texture_format_BGRA8888,
// EXT_texture_rg, OES_texture_half_float).
constexpr GLenum kVideoGLBGRA = 0x80E1;
constexpr GLenum kVideoGLRedExt = 0x1903;
constexpr GLenum kVideoGLHalfFloatOES = 0x8D61;

// Owns no textures: the create functions only check that a cache exists, so releasing it leaves
// its textures alive until ReleaseCVTexture is called on them.
struct CVTextureCacheObject
{
    int flushes = 0;
};

struct CVTextureObject
{
    uint32_t glName = 0;
    void* metalTexture = nullptr;
    // Shares ownership of the source frame, so the pixels live at least as long as the texture.
    mediakit::PixelBufferRef image;
};

namespace
{
    // Process-wide: goes up only after a successful upload and down in ReleaseCVTexture, so failed
    // uploads never count.
    std::atomic<int> s_LiveCVTextures{0};

    bool CVUsesGLES()
    {
        const int32_t api = VezozSelectedRenderingAPI();
        return api == apiOpenGLES2 || api == apiOpenGLES3;
    }

    // Uploads a frame into a new texture; false with the GL error when the
    // context refuses it.
    CVTextureRef CVUploadTexture(const mediakit::PixelBufferRef& image, size_t width, size_t height, GLint internalFormat, GLenum format, GLenum type)
    {
        if (!CVUsesGLES())
        {
            // No Metal textures are made from CPU frames here.
            PrintConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", -6680);
            return nullptr;
        }
        // The null test must come first, as the rest reads through image. A 64 x 64 BGRA frame
        // with 256 bytes per row needs 256 * 64 = 16384 bytes. A width or height below the frame's
        // passes and uploads only its first columns or rows.
        if (!image || image->bytes.size() < (size_t)image->bytesPerRow * height || width > image->width || height > image->height)
        {
            PrintConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", -6661);
            return nullptr;
        }
        // GL keeps errors until they are read. Older ones are drained here, or the check after the
        // upload would blame this texture for them.
        while (appshell::Gl().GetError() != GL_NO_ERROR)
        {
        }
        // The caller's 2D binding is remembered and put back below, on the failing path too.
        GLint previous = 0;
        appshell::Gl().GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLuint name = 0;
        appshell::Gl().GenTextures(1, &name);
        appshell::Gl().BindTexture(GL_TEXTURE_2D, name);
        // With the default alignment of 4, GL would expect a row of three half floats to take 8
        // bytes, not 6, and shear the image.
        appshell::Gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Only two pixel sizes reach this point: 4 bytes for BGRA and 2 for a single half float.
        // Another format needs its own case here, since the padding test depends on it.
        const size_t bytesPerPixel = type == GL_UNSIGNED_BYTE ? 4 : 2;
        // Tightly packed rows go up in one call: 64 BGRA pixels are 256 bytes, equal to a
        // bytesPerRow of 256. At width 60 the row is 240 bytes, so the branch below skips the 16
        // spare bytes by uploading row by row.
        if (image->bytesPerRow == width * bytesPerPixel)
            appshell::Gl().TexImage2D(GL_TEXTURE_2D, 0, internalFormat, (GLsizei)width, (GLsizei)height, 0, format, type, image->bytes.data());
        else
        {
            // A null pointer only allocates the storage, which TexSubImage2D needs before it can
            // fill rows. With 256 bytes per row, row 2 is read from offset 512.
            appshell::Gl().TexImage2D(GL_TEXTURE_2D, 0, internalFormat, (GLsizei)width, (GLsizei)height, 0, format, type, nullptr);
            for (size_t row = 0; row < height; ++row)
                appshell::Gl().TexSubImage2D(GL_TEXTURE_2D, 0, 0, (GLint)row, (GLsizei)width, 1, format, type, image->bytes.data() + row * image->bytesPerRow);
        }
        const GLenum error = appshell::Gl().GetError();
        appshell::Gl().BindTexture(GL_TEXTURE_2D, (GLuint)previous);
        if (error != GL_NO_ERROR)
        {
            // The name was already generated, so it has to be deleted here; no CVTextureObject
            // exists yet that could own it.
            appshell::Gl().DeleteTextures(1, &name);
            PrintConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", (int)error);
            return nullptr;
        }
        // Placement new into labelled memory: ReleaseCVTexture must undo it with an explicit
        // destructor call and FreeWithLabel under the same label, not with delete.
        CVTextureObject* texture = new (AllocateWithLabel(sizeof(CVTextureObject), kMemVideo)) CVTextureObject();
        texture->glName = name;
        texture->image = image;
        s_LiveCVTextures.fetch_add(1);
        return texture;
    }
}

CVTextureCacheRef CreateCVTextureCache()
{
    // Either the shell's main display context or one current on this thread is enough. Otherwise
    // the result is null, which the create functions accept and answer with null.
    if (!CVUsesGLES() || (IosShellMainDisplayContextGLES() == nullptr && appshell::GLContext::GetCurrent() == nullptr))
    {
        PrintConsole("Error at CVOpenGLESTextureCacheCreate: %d\n", -6660);
        return nullptr;
    }
    return new (AllocateWithLabel(sizeof(CVTextureCacheObject), kMemVideo)) CVTextureCacheObject();
}

void ReleaseCVTextureCache(CVTextureCacheRef cache)
{
    if (cache == nullptr)
        return;
    cache->~CVTextureCacheObject();
    FreeWithLabel(cache, kMemVideo);
}

void FlushCVTextureCache(CVTextureCacheRef cache)
{
    if (cache != nullptr)
        ++cache->flushes;
}

int GetCVTextureCacheFlushCount(CVTextureCacheRef cache) { return cache != nullptr ? cache->flushes : 0; }

CVTextureRef CreateBGRATextureFromCVTextureCache(CVTextureCacheRef cache, const mediakit::PixelBufferRef& image, size_t width, size_t height)
{
    if (cache == nullptr)
        return nullptr;
    return CVUploadTexture(image, width, height, kVideoGLBGRA, kVideoGLBGRA, GL_UNSIGNED_BYTE);
}

CVTextureRef CreateHalfFloatTextureFromCVTextureCache(CVTextureCacheRef cache, const mediakit::PixelBufferRef& image, size_t width, size_t height)
{
    if (cache == nullptr)
        return nullptr;
    // ES 2 has no sized R16F format: the extension wants the same unsized red enum as internal
    // format and format, and its half-float type has a different value from the ES 3
    // GL_HALF_FLOAT.
    if (VezozSelectedRenderingAPI() == apiOpenGLES2)
        return CVUploadTexture(image, width, height, kVideoGLRedExt, kVideoGLRedExt, kVideoGLHalfFloatOES);
    return CVUploadTexture(image, width, height, GL_R16F, GL_RED, GL_HALF_FLOAT);
}

void ReleaseCVTexture(CVTextureRef texture)
{
    if (texture == nullptr)
        return;
    // Deleting a name needs a current context, so the GL call is skipped without one; the record
    // is freed and the count lowered either way.
    if (texture->glName != 0 && appshell::GLContext::GetCurrent() != nullptr)
        appshell::Gl().DeleteTextures(1, &texture->glName);
    texture->~CVTextureObject();
    FreeWithLabel(texture, kMemVideo);
    s_LiveCVTextures.fetch_sub(1);
}

int GetLiveCVTextureCount() { return s_LiveCVTextures.load(); }

uint32_t GetGLTextureFromCVTextureCache(CVTextureRef texture)
{
    AssertMsg(VezozSelectedRenderingAPI() != apiMetal, "VezozSelectedRenderingAPI() != apiMetal");
    return texture != nullptr ? texture->glName : 0;
}

void* GetMetalTextureFromCVTextureCache(CVTextureRef texture)
{
    AssertMsg(VezozSelectedRenderingAPI() == apiMetal, "VezozSelectedRenderingAPI() == apiMetal");
    return texture != nullptr ? texture->metalTexture : nullptr;
}

uintptr_t GetTextureFromCVTextureCache(CVTextureRef texture)
{
    if (texture == nullptr)
        return 0;
    // Branches on the API first, so that the assertion in the getter it calls holds.
    if (VezozSelectedRenderingAPI() == apiMetal)
        return (uintptr_t)GetMetalTextureFromCVTextureCache(texture);
    return GetGLTextureFromCVTextureCache(texture);
}

mediakit::PixelBufferRef CreatePixelBufferForCVTextureCache(size_t width, size_t height)
{
    return mediakit::CreatePixelBuffer((uint32_t)width, (uint32_t)height, mediakit::kPixelFormat32BGRA);
}

// Hands out the buffer even when the upload fails, so callers must check the returned texture. GL
// copies the pixels during the upload, so later writes to the buffer don't show in the texture.
CVTextureRef CreateTargetFromCVTextureCache(CVTextureCacheRef cache, size_t width, size_t height, mediakit::PixelBufferRef* pixelBuffer)
{
    mediakit::PixelBufferRef buffer = CreatePixelBufferForCVTextureCache(width, height);
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    return CreateBGRATextureFromCVTextureCache(cache, buffer, width, height);
}

// Overwrites both pointers without releasing them, so it is meant for a fresh or uninitialized
// record. The cache may stay null; sampling then returns 0.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    sampling->cvTextureCache = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCache = CreateCVTextureCache();
}

// Each pointer is cleared after its release, so a second call does nothing.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        ReleaseCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const mediakit::PixelBufferRef& buffer, size_t* width, size_t* height)
{
    // An empty buffer is allowed: it drops the held frame and texture, reports 0 x 0, prints the
    // format message with an empty code and returns 0.
    sampling->cvImageBuffer = buffer;
    const size_t w = buffer ? buffer->width : 0, h = buffer ? buffer->height : 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        FlushCVTextureCache(sampling->cvTextureCache);
        // The unexpected-format branch assigns nothing, so without this reset the lookup below
        // would read the freed texture.
        sampling->cvTextureCacheTexture = nullptr;
    }
    const uint32_t format = buffer ? buffer->pixelFormat : 0;
    if (format == mediakit::kPixelFormatDepthFloat16)
        sampling->cvTextureCacheTexture = CreateHalfFloatTextureFromCVTextureCache(sampling->cvTextureCache, buffer, w, h);
    else if (format == mediakit::kPixelFormat32BGRA)
        sampling->cvTextureCacheTexture = CreateBGRATextureFromCVTextureCache(sampling->cvTextureCache, buffer, w, h);
    else
    {
        // Unpacks the four-character code, high byte first: 0x34323076 becomes '4', '2', '0', 'v'.
        // The trailing 0 ends the string for %s.
        const char code[5] = {(char)(format >> 24), (char)(format >> 16), (char)(format >> 8), (char)format, 0};
        PrintConsole("CMVideoSampling_SampleBuffer: unexpected pixel format '%s'\n", code);
    }
    const uintptr_t texture = GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    if (texture != 0 && CVUsesGLES())
    {
        GLint previous = 0;
        appshell::Gl().GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        appshell::Gl().BindTexture(GL_TEXTURE_2D, (GLuint)texture);
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so the
        // texture would be incomplete without this. Clamping is also what core ES 2 demands for
        // sizes that aren't powers of two.
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        appshell::Gl().BindTexture(GL_TEXTURE_2D, (GLuint)previous);
    }
    return texture;
}

uintptr_t CMVideoSampling_SampleMediaBuffer(CMVideoSampling* sampling, const mediakit::SampleBufferRef& sample, size_t* width, size_t* height)
{
    // A null sample becomes an empty buffer and takes the same path, so the previous texture is
    // released then too.
    return CMVideoSampling_SampleBuffer(sampling, sample ? sample->imageBuffer : mediakit::PixelBufferRef(), width, height);
}

uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}
