#pragma once

// The JPEG codec's source and destination managers over the engine's byte
// streams: the encoder hands its output to a callback in fixed-size chunks,
// the decoder pulls its input from a reader callback.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

enum
{
    kJpegSourceBufferSize = 65536,
    kJpegEncodeBufferSize = 0xFFFF,
};

// (user data, buffer, maximum) -> bytes delivered, 0 at the end.
struct JpegReader
{
    void* userData = nullptr;
    size_t (*read)(void* userData, uint8_t* buffer, size_t maximum) = nullptr;
};

// (user data, buffer, byte count) for each full output buffer.
typedef void (*JpegWriteCallback)(void* userData, const uint8_t* buffer, size_t count);

struct JpegDestination
{
    jpeg_destination_mgr manager;
    uint8_t* buffer;
    uint32_t size;
    uint32_t overflowCount;
    void* userData;
    JpegWriteCallback write;
    uint64_t* runningTotal;
    uint32_t finalCount;
};

struct JpegSource
{
    jpeg_source_mgr manager;
    const JpegReader* reader;
    // Room for the end-of-image marker after a full read.
    JOCTET buffer[kJpegSourceBufferSize + 2];
};

// Installs (or re-arms) the destination adapter of a compression object.
JpegDestination* InstallJpegDestination(j_compress_ptr cinfo, uint8_t* buffer, uint32_t size, uint64_t* runningTotal,
                                        void* userData, JpegWriteCallback write);
// Installs the source adapter of a decompression object and fills it once.
JpegSource* InstallJpegSource(j_decompress_ptr cinfo, const JpegReader* reader);
