#pragma once

// The one place where the engine's formats become Metal's and back: texture,
// render-texture, depth and vertex formats and shader data types. Metal
// values are the platform's pixel-format, vertex-format and data-type numbers
// (0 is invalid in each). Every function is a pure lookup.

#include <cstdint>

namespace metal
{
    typedef uint32_t PixelFormat;
    typedef uint32_t VertexFormat;

    // Texture format (and sRGB) to pixel format; `storedAs` (when given) gets
    // the texture format the data must be converted to before upload.
    PixelFormat PixelFormatOfTextureFormat(int textureFormat, bool sRGB, int* storedAs = nullptr);
    // Render-texture formats 0 to 28; callers pass valid formats.
    PixelFormat PixelFormatOfRenderTextureFormat(int renderTextureFormat, bool sRGB);
    PixelFormat DepthPixelFormatOfDepthFormat(int depthFormat);
    PixelFormat StencilPixelFormatOfDepthFormat(int depthFormat);
    int DepthFormatOfDepthPixelFormat(PixelFormat format);
    // For re-creating a surface from its recorded pixel format.
    int RenderTextureFormatOfPixelFormat(PixelFormat format);
    // The texture format that read-back pixels of a pixel format arrive in.
    int ReadbackTextureFormatOfPixelFormat(PixelFormat format);

    uint32_t BytesPerPixel(PixelFormat format);
    // The smallest region a copy may address: 4 to 16 for compressed formats, else 1.
    uint32_t BlockWidth(PixelFormat format);
    bool IsColorRenderTargetFormat(PixelFormat format);
    bool IsBlendableColorFormat(PixelFormat format);

    // Engine vertex channel format (0 to 12) and dimension (1 to 4).
    VertexFormat VertexFormatOfChannel(int channelFormat, int dimension);
    // For a shader input that no mesh channel feeds.
    VertexFormat VertexFormatOfDataType(uint32_t dataType);
    // The vertex format of a data type and its element size (the bytes of its
    // components rounded up to a power of two); 0 and 0 for types without one.
    VertexFormat VertexFormatAndSizeOfDataType(uint32_t dataType, uint32_t* elementSize);
}
