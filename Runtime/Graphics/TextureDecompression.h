#pragma once

// Software decompression of compressed texture formats the device cannot
// sample, and of every compressed image whose pixels the CPU needs: PVRTC
// (decoded here), the ETC family (ETCDecompression.h) and ASTC (through the
// astc-encoder library). DXT, BC4 to BC7, crunched and signed EAC data have
// no decoder.

#include <cstdint>

// True for a compressed format the device cannot sample (sampling usage, no
// fallback), judged by its sRGB graphics format when asked and it has one.
bool ShouldDecompressTextureFormat(int32_t textureFormat, bool sRGB);
// One console line naming the format family.
void PrintDecompressionWarning(int32_t textureFormat);
// The destination format an upload asks for: RGBAHalf for BC6H when the
// device samples it, else RGBA32.
int32_t GetDecompressionFormat(int32_t sourceFormat);
// Bytes per destination pixel a decode of the pair writes (PVRTC, ASTC and
// EAC into another layout write RGBA32 whatever the destination says).
int32_t GetDecompressedBytesPerPixel(int32_t sourceFormat, int32_t destinationFormat);
// Formats DecompressTextureImage has a decoder for.
bool HasSoftwareDecoder(int32_t sourceFormat);

// Decodes one width x height image into rows of destinationWidth pixels
// (destinationHeight rows, at least width and height). The destination is
// zeroed first, so a refused call leaves no stale bytes behind. False when
// the format has no decoder or the source holds fewer bytes than an image of
// its size and format needs.
bool DecompressTextureImage(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                            const uint8_t* source, uint64_t sourceBytes, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination);
// The form the pixel readers use; the extra argument is ignored.
bool DecompressTextureImage(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                            int32_t ignored, const uint8_t* source, uint64_t sourceBytes, int32_t destinationWidth,
                            int32_t destinationHeight, uint8_t* destination);

// One block-compressed mip decoded into targetFormat pixels, rows of
// paddedWidth (paddedHeight rows: width and height rounded up to whole
// blocks), as the upload jobs decode a level; the mip number is for the
// caller's records. False as DecompressTextureImage.
bool DecompressImageBlocks(int32_t format, int32_t targetFormat, int32_t width, int32_t height, int32_t mip,
                           const uint8_t* source, int32_t paddedWidth, int32_t paddedHeight, uint8_t* target);

// The library's error report; prints and returns.
void ReportASTCInternalError(const char* file, int32_t line);

// The block edge of an ASTC format (48 to 59), else 0.
int32_t GetASTCBlockEdge(int32_t textureFormat);
