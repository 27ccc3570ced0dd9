#pragma once

// Block decompressors of archives: one object per compression type, used for
// one-call decompression of whole blocks or streamed decompression in steps.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionCount = 5,
};

// Stateless: one object may serve several threads at once; a streaming
// context belongs to one reader at a time.
class IDecompressor
{
public:
    virtual ~IDecompressor() {}
    virtual uint32_t GetCompressionType() const = 0;
    // destinationSize goes in as the capacity and comes out as the bytes produced.
    virtual bool DecompressMemory(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) = 0;
    // Creates a context when *context is null, else resets it.
    virtual bool StartStreaming(void** context) = 0;
    virtual void EndStreaming(void* context) = 0;
    // One step: the sizes go in as the input available and the room for
    // output and come out as the bytes consumed and produced.
    virtual bool DecompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                                  size_t& destinationSize, bool finish) = 0;
};

class Lz4Decompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLz4; }
    bool DecompressMemory(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) override;
    bool StartStreaming(void**) override { return false; }
    void EndStreaming(void*) override {}
    bool DecompressStream(void*, const void*, size_t&, void*, size_t&, bool) override { return false; }
};

// The source is the 5 property bytes followed by the compressed stream.
class LzmaDecompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLzma; }
    bool DecompressMemory(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) override;
    bool StartStreaming(void** context) override;
    void EndStreaming(void* context) override;
    bool DecompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                          size_t& destinationSize, bool finish) override;

    // The most a stream will produce in all (0: unknown). The window the
    // decoder allocates is then no larger than that, whatever dictionary
    // size the property bytes ask for: a stream never refers further back
    // than its own start. Set after StartStreaming, before the first step.
    static void SetStreamOutputSize(void* context, uint64_t totalOutput);
};

// The most bytes a block of the given compression can decode to from
// compressedSize stored bytes: LZ4 expands at most 255 times, LZMA (whose
// cheapest encoding is a repeated 273-byte match of 14 near-certain range
// coder decisions) a little over 7,000 times. Stored data is its own size.
uint64_t MaxDecompressedSize(uint32_t compressionType, uint64_t compressedSize);

// Null for type 0 (silently) and for unsupported types (with an error).
// The caller deletes the object with DeleteDecompressor and the same label.
IDecompressor* CreateDecompressor(uint32_t compressionType, MemLabelId label);
void DeleteDecompressor(IDecompressor* decompressor, MemLabelId label);
