/*
 * Decompresses LZ4 blocks in one call, and LZMA either in one call or in steps. Streaming state
 * lives in a context the caller holds, not in the decompressor object: StartStreaming creates or
 * resets it, DecompressStream advances it and EndStreaming frees it. Objects are built in labelled
 * memory, so they have to go back through DeleteDecompressor.
 */
#include "Runtime/File/Decompressor.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include "lzma/LzmaDec.h"
}

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The decoder's buffers come from the memory manager under "File".
    void* LzmaAlloc(void*, size_t size) { return size ? AllocateWithLabel(size, kMemFile, 16) : nullptr; }
    void LzmaFree(void*, void* address)
    {
        if (address)
            FreeWithLabel(address, kMemFile);
    }
    ISzAlloc g_LzmaAlloc = { LzmaAlloc, LzmaFree };

    struct LzmaStreamContext
    {
        CLzmaDec decoder;
        // Also tells whether the decoder owns buffers that must be freed.
        bool propertiesRead;
        uint64_t outputSize;
    };

    // Decoders round dictionaries below this up to it.
    constexpr uint32_t kLzmaMinDictionary = 1u << 12;
    constexpr uint64_t kLzmaMaxExpansion = 8192;
    constexpr uint64_t kLz4MaxExpansion = 255;

    // LZ4 takes sizes as int, and a larger value could turn negative in the casts below.
    constexpr size_t kLz4MaxSize = 0x7FFFFFFE;
}

bool Lz4Decompressor::DecompressMemory(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize)
{
    if (sourceSize > kLz4MaxSize || destinationSize > kLz4MaxSize)
        return false;
    int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                       (int)sourceSize, (int)destinationSize);
    // A negative result means malformed input or too little room; a result of 0 bytes counts as
    // failure too.
    if (produced <= 0)
        return false;
    destinationSize = (size_t)produced;
    return true;
}

bool LzmaDecompressor::DecompressMemory(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize)
{
    if (sourceSize < LZMA_PROPS_SIZE)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT inSize = sourceSize - LZMA_PROPS_SIZE;
    SizeT outSize = destinationSize;
    ELzmaStatus status;
    // LZMA_FINISH_ANY accepts a stream that has more to give than the destination holds, so
    // success does not prove that the stream has ended.
    SRes res = LzmaDecode(static_cast<Byte*>(destination), &outSize, bytes + LZMA_PROPS_SIZE, &inSize, bytes,
                          LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &g_LzmaAlloc);
    if (res != SZ_OK)
        return false;
    sourceSize = inSize + LZMA_PROPS_SIZE;
    destinationSize = outSize;
    return true;
}

bool LzmaDecompressor::StartStreaming(void** context)
{
    LzmaStreamContext* ctx = static_cast<LzmaStreamContext*>(*context);
    if (!ctx)
    {
        ctx = static_cast<LzmaStreamContext*>(AllocateWithLabel(sizeof(LzmaStreamContext), kMemFile, 8));
        *context = ctx;
    }
    else if (ctx->propertiesRead)
    {
        // Must come before LzmaDec_Construct, which clears the buffer pointers without freeing
        // them.
        LzmaDec_Free(&ctx->decoder, &g_LzmaAlloc);
    }
    ctx->propertiesRead = false;
    ctx->outputSize = 0;
    LzmaDec_Construct(&ctx->decoder);
    return true;
}

void LzmaDecompressor::SetStreamOutputSize(void* context, uint64_t totalOutput)
{
    // Used only when the property bytes are read, so a later change does not affect the current
    // stream.
    if (LzmaStreamContext* ctx = static_cast<LzmaStreamContext*>(context))
        ctx->outputSize = totalOutput;
}

uint64_t MaxDecompressedSize(uint32_t compressionType, uint64_t compressedSize)
{
    switch (compressionType)
    {
        case kCompressionNone: return compressedSize;
        case kCompressionLzma: return compressedSize * kLzmaMaxExpansion;
        case kCompressionLz4:
        // 100 stored bytes allow 25564 here, against 819200 for LZMA.
        case kCompressionLz4HC: return compressedSize * kLz4MaxExpansion + 64;
        default: return 0;
    }
}

void LzmaDecompressor::EndStreaming(void* context)
{
    LzmaStreamContext* ctx = static_cast<LzmaStreamContext*>(context);
    if (!ctx)
        return;
    // The decoder's state lies inside the context, so its buffers go first.
    if (ctx->propertiesRead)
        LzmaDec_Free(&ctx->decoder, &g_LzmaAlloc);
    FreeWithLabel(ctx, kMemFile);
}

// Input beyond the returned sourceSize has not been used and must be passed again in the next
// step. Success may bring fewer bytes than asked for, or none.
bool LzmaDecompressor::DecompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                                        size_t& destinationSize, bool finish)
{
    LzmaStreamContext* ctx = static_cast<LzmaStreamContext*>(context);
    if (!ctx)
        return false;
    // The decoder copies from its input even when none is left: never hand it null.
    static const Byte kNoInput = 0;
    const Byte* in = source ? static_cast<const Byte*>(source) : &kNoInput;
    if (!source)
        sourceSize = 0;
    size_t consumed = 0;
    if (!ctx->propertiesRead)
    {
        // The property bytes cannot be split between steps: a first step with too few of them
        // fails and keeps nothing.
        if (sourceSize < LZMA_PROPS_SIZE)
            return false;
        // The dictionary size only limits how far back the stream may refer;
        // one larger than all the stream produces is never needed.
        Byte properties[LZMA_PROPS_SIZE];
        std::memcpy(properties, in, LZMA_PROPS_SIZE);
        const uint32_t dictionary = (uint32_t)properties[1] | ((uint32_t)properties[2] << 8) |
                                    ((uint32_t)properties[3] << 16) | ((uint32_t)properties[4] << 24);
        if (ctx->outputSize != 0 && dictionary > ctx->outputSize && dictionary > kLzmaMinDictionary)
        {
            // For a dictionary of 64 MB and an output size of 100000, capped is 100000, stored low
            // byte first as A0 86 01 00. An output size of 1000 gives 4096.
            const uint32_t capped = (uint32_t)std::max<uint64_t>(ctx->outputSize, kLzmaMinDictionary);
            for (int i = 0; i < 4; ++i)
                properties[1 + i] = (Byte)(capped >> (8 * i));
        }
        if (LzmaDec_Allocate(&ctx->decoder, properties, LZMA_PROPS_SIZE, &g_LzmaAlloc) != SZ_OK)
            return false;
        LzmaDec_Init(&ctx->decoder);
        ctx->propertiesRead = true;
        consumed = LZMA_PROPS_SIZE;
    }
    size_t produced = 0;
    Byte* out = static_cast<Byte*>(destination);
    while (produced < destinationSize)
    {
        SizeT inLeft = sourceSize - consumed;
        SizeT outLeft = destinationSize - produced;
        ELzmaStatus status;
        // With finish set, a stream that would go on past the room left is an error.
        SRes res = LzmaDec_DecodeToBuf(&ctx->decoder, out + produced, &outLeft, in + consumed, &inLeft,
                                       finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        if (res != SZ_OK)
            return false;
        consumed += inLeft;
        produced += outLeft;
        // Running out of input is no failure: the step ends with what it has.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // Without progress on either side the loop would never end.
        if (inLeft == 0 && outLeft == 0)
            break;
    }
    sourceSize = consumed;
    destinationSize = produced;
    return true;
}

IDecompressor* CreateDecompressor(uint32_t compressionType, MemLabelId label)
{
    switch (compressionType)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLzma:
            return new (AllocateWithLabel(sizeof(LzmaDecompressor), label)) LzmaDecompressor();
        case kCompressionLz4:
        case kCompressionLz4HC:
            // An object made for kCompressionLz4HC also reports kCompressionLz4 as its type.
            return new (AllocateWithLabel(sizeof(Lz4Decompressor), label)) Lz4Decompressor();
        default:
            ErrorString(FormatString("Decompressing this format (%d) is not supported on this platform.", (int)compressionType));
            return nullptr;
    }
}

void DeleteDecompressor(IDecompressor* decompressor, MemLabelId label)
{
    if (!decompressor)
        return;
    // Placement new in CreateDecompressor means the destructor is called by hand and the memory
    // returned under its label.
    decompressor->~IDecompressor();
    FreeWithLabel(decompressor, label);
}
