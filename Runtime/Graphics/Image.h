#pragma once

// The CPU image: a described block of pixels (ImageReference, never owning)
// and an image that owns its buffer (Image). Every CPU path that touches
// pixels goes through these two and BlitImage.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"

// Whether a width, height and format describe an image that may hold pixels.
bool IsValidImage(int32_t width, int32_t height, int32_t format);

struct ImageReference
{
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;

    ImageReference() = default;
    // The pixels stay null when the description is not a valid image.
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* pixels);

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int32_t row) const { return m_Image + (intptr_t)row * m_RowBytes; }
    bool HasPixels() const { return m_Image != nullptr && m_Width > 0 && m_Height > 0; }

    // The part of the image inside the rectangle; null pixels when empty.
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void FlipVertically();
    // Channel mask bit 0: red, green and blue; bit 1: alpha.
    void ClearImage(const ColorRGBA32& color, uint32_t channelMask = 3);
    // Blit modes: 0 copy or convert, 1 point, 2 bilinear, 3 high-quality resampling.
    void BlitImage(const ImageReference& source, int32_t mode = 0);
    void BlitImageAt(int32_t x, int32_t y, const ImageReference& source);
    // One pixel, unchecked coordinates (ImagePixelAccess.cpp); the write
    // applies clamp or repeat addressing first.
    ColorRGBAf GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, bool clampX, bool clampY, const ColorRGBAf& color);
};

class Image : public ImageReference
{
public:
    Image() = default;
    Image(int32_t width, int32_t height, int32_t format, MemLabelId label = kMemImage);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    MemLabelId GetMemLabel() const { return m_Label; }
    // A new shape; the buffer is kept when large enough (or exactly as
    // large with exact set). The contents are not converted.
    void SetImage(int32_t width, int32_t height, int32_t format, bool exact);
    // The source's shape and pixels (mode 0 copy).
    void SetImage(const ImageReference& source, bool exact);
    void ReformatImage(int32_t width, int32_t height, int32_t format, int32_t mode = 0);

private:
    void Allocate();
    void Free();
    MemLabelId m_Label = kMemImage;
};

// Bytes of one image of a size and texture format, block rules included.
uint64_t ComputeTextureSize(int32_t width, int32_t height, int32_t format);

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth);
uint64_t CalculateMipLevelSize(int32_t width, int32_t height, int32_t format, int32_t level);
uint64_t CalculateMipChainSize(int32_t width, int32_t height, int32_t format, int32_t mipCount);
uint64_t CalculateFullMipChainSize(int32_t width, int32_t height, int32_t format);
// The mip count of a full chain of a 2D size, at least 1.
int32_t CalculateFullMipCount(int32_t width, int32_t height);

// Repeats the content's last column and row into the rest of the image.
void PadImageEdges(const ImageReference& image, int32_t contentWidth, int32_t contentHeight);
// Block-compressed data into a destination with wider (and more) rows of blocks.
void ConvertImageBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                               uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);

// Mip generation in place: level 0 first, each level as depth slices.
// Fills the levels below the first; a positive mipCount says how many levels
// the buffer holds (the top one included), else the whole chain is written.
void CreateMipMaps(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount = 0);

// The shared-exponent encoding of RGB9E5.
uint32_t PackRGB9E5(float r, float g, float b);
void UnpackRGB9E5(uint32_t packed, float* rgb);
