#pragma once

// Pure queries over texture-format and render-texture-format codes, and the
// small sizing helpers textures and image copies share.

#include <cstdint>

enum
{
    // Zeroed bytes an image buffer carries after its last row.
    kImagePaddingBytes = 16,
};

int32_t GetBytesFromTextureFormat(int32_t textureFormat);
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t textureFormat);
int32_t GetUncompressedBytesPerPixel(int32_t textureFormat);
bool IsValidTextureFormat(int32_t textureFormat);
int32_t GetTextureFormatBlockSize(int32_t textureFormat);
int32_t GetTextureFormatMinimumSize(int32_t textureFormat);
int32_t GetUncrunchedTextureFormat(int32_t textureFormat);
bool HasAlphaTextureFormat(int32_t textureFormat);
bool IsHalfTextureFormat(int32_t textureFormat);
bool IsFloatTextureFormat(int32_t textureFormat);
bool IsHDRTextureFormat(int32_t textureFormat);
// graphicsApi is the renderer id of the device.
bool IsReadbackTextureFormat(int32_t textureFormat, int32_t graphicsApi);

bool IsDepthRenderTextureFormat(int32_t renderTextureFormat);
bool IsHalfOrFloatRenderTextureFormat(int32_t renderTextureFormat);

inline int32_t ImagePaddingBytes()
{
    return kImagePaddingBytes;
}

// The number of whole halvings from size b down to size a (powers of two).
int32_t ComputeMipDifference(uint32_t widthA, uint32_t heightA, uint32_t widthB, uint32_t heightB);

// From the capabilities' non-power-of-two level (0 none, 1 restricted, 2 full).
bool IsNPOTSupported(bool mipmapped);

// A texture bound as a shader property.
struct TexturePropertyInfo
{
    int32_t textureID = 0;
    int32_t classValue0 = 0;
    int32_t stereoUsage = 0;
    int32_t classValue2 = 0;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float hdrDecode[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
class Texture;
// Fills the record of a bound texture: its stored id with usePlainID, else
// the id it binds (a padded copy's); its dimension, stereo usage and usage
// mode; texel size, size and the decode values of its usage. A null texture
// sets the id to 0 and leaves the rest.
void FillTexturePropertyInfo(TexturePropertyInfo& info, const Texture* texture, bool usePlainID);

// The graphics format of a texture format: the sRGB column when asked for
// and the format has one, else the linear column; 0 for no format.
int32_t GetGraphicsFormat(int32_t textureFormat, bool sRGB);
// Crunched texture formats (28, 29, 64, 65).
bool IsCrunchedTextureFormat(int32_t textureFormat);
bool IsCompressedTextureFormat(int32_t textureFormat);

struct GraphicsCaps;
// The format records scripts read (SystemInfo), from the format usage the
// device detected; filled once the device exists. A texture format counts as
// supported when the device samples its graphics format, or when it is a
// compressed format the engine decodes on the CPU before the upload.
// Sampling is bit 0 of a format's usage, or bit 1 as the OpenGL ES device
// sets it.
void FillScriptingFormatCaps(GraphicsCaps& caps);
