#pragma once

// The background upload of a texture kept in a resource file: the upload
// request (what the read fills and the device upload takes), its pools, the
// one CPU job a request may need between read and upload (image
// conversion, crunch decompression, cube mip compaction) and the table of
// pixel layouts by texture format.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/CoreString.h"

class AtomicStack;
class Texture;

// One image target of a request: where converted pixels go.
struct TextureUploadImage
{
    uint8_t* data = nullptr;
    uint64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    int32_t format = 0;
    int32_t mipCount = 0;
};

enum TextureUploadJobKind : int32_t
{
    kTextureUploadJobNone = 0,
    kTextureUploadJobConvertImages = 1,
    kTextureUploadJobDecrunch = 2,
    kTextureUploadJobTrimCubeMips = 3,
};

enum TextureUploadFlags : uint8_t
{
    kTextureUploadColorSpaceMask = 0x3,
    kTextureUploadNeedsConversion = 0x4,
    kTextureUploadNeedsPaddedTexture = 0x8,
    kTextureUploadHasMips = 0x10,
    kTextureUploadDownscaleFallback = 0x20,
};

// The packed sampler and layout word.
struct TextureUploadSettings
{
    static uint32_t Pack(int32_t mipCount, int32_t aniso, int32_t dimension, int32_t usageMode, int32_t filter,
                         int32_t wrapU, int32_t wrapV, int32_t wrapW);
    static int32_t MipCount(uint32_t packed) { return (int32_t)(packed & 0xFFu); }
    static int32_t Aniso(uint32_t packed) { return (int32_t)((packed >> 8) & 0x3Fu); }
    static int32_t Dimension(uint32_t packed) { return (int32_t)((packed >> 14) & 0xFu); }
    static int32_t UsageMode(uint32_t packed) { return (int32_t)((packed >> 18) & 0xFu); }
    static int32_t Filter(uint32_t packed) { return (int32_t)((packed >> 22) & 0x7u); }
    static int32_t WrapU(uint32_t packed) { return (int32_t)((packed >> 25) & 0x3u); }
    static int32_t WrapV(uint32_t packed) { return (int32_t)((packed >> 27) & 0x3u); }
    static int32_t WrapW(uint32_t packed) { return (int32_t)((packed >> 29) & 0x3u); }
    static uint32_t WithMipCount(uint32_t packed, int32_t mipCount) { return (packed & ~0xFFu) | ((uint32_t)mipCount & 0xFFu); }
};

struct alignas(16) TextureUploadRequest
{
    // The pool's link comes first.
    AtomicNode poolNode;
    TextureID textureId;
    TextureID paddedTextureId;
    uint64_t dataSize = 0;
    uint64_t faceSize = 0;
    uint64_t auxiliary = 0;
    int32_t imageCount = 1;
    int32_t auxiliaryCount = 0;
    int32_t gpuWidth = 0;
    int32_t gpuHeight = 0;
    int32_t depth = 0;
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    float mipBias = 0.0f;
    int32_t format = 0;
    int32_t fallbackFormat = 4;
    uint32_t packedSettings = 0;
    uint8_t flags = 0;
    // The read bytes; the decompressed bytes a job made (freed after the
    // upload); where the jobs and the upload read now (one of the two, or the
    // compacted faces behind the read bytes).
    uint8_t* readBuffer = nullptr;
    uint8_t* convertedBuffer = nullptr;
    uint8_t* data = nullptr;
    // Bytes the read put into the buffer.
    uint64_t readSize = 0;
    TextureUploadImage paddedBlock;
    TextureUploadImage uploadBlock;
    uint64_t fileOffset = 0;
    // The whole read buffer: the read bytes and the room the jobs write behind them.
    uint64_t bufferSize = 0;
    int32_t firstMip = 0;
    // Top mips the jobs drop.
    int32_t mipSkip = 0;
    core::string path;
    core::string name;
    int32_t jobKind = kTextureUploadJobNone;
    Texture* textureToNotify = nullptr;
    // A job could not make uploadable data: nothing is uploaded.
    bool failed = false;

    void Reset();
    int32_t MipCount() const { return TextureUploadSettings::MipCount(packedSettings); }
    int32_t Dimension() const { return TextureUploadSettings::Dimension(packedSettings); }
    bool NeedsConversion() const { return (flags & kTextureUploadNeedsConversion) != 0; }
};

// The record of a deletion waiting for a read to finish.
struct alignas(16) TextureDeletionRecord
{
    AtomicNode poolNode;
    AsyncUploadHandle awaited;
    TextureID textureId;
    TextureID paddedTextureId;
};

enum
{
    kTextureUploadPoolSize = 32,
};

// The two pools: lock-free stacks filled with count entries under the label.
AtomicStack* CreateUploadRequestPool(int32_t count, MemLabelId label);
AtomicStack* CreateUploadRecordPool(int32_t count, MemLabelId label);
// Every entry (and a request's strings) freed, then the stack.
void DestroyUploadRequestPool(AtomicStack* pool, MemLabelId label);
void DestroyUploadRecordPool(AtomicStack* pool, MemLabelId label);
// Taking from an empty pool makes a new entry with the label.
TextureUploadRequest* TakeUploadRequest(AtomicStack* pool, MemLabelId label);
void ReturnUploadRequest(AtomicStack* pool, TextureUploadRequest* request);
TextureDeletionRecord* TakeDeletionRecord(AtomicStack* pool, MemLabelId label);
void ReturnDeletionRecord(AtomicStack* pool, TextureDeletionRecord* record);

// The job a read request needs: conversion for two images, else cube mip
// compaction for a cube with skipped mips, else decompression of crunched
// data; none otherwise.
int32_t ChooseUploadJob(const TextureUploadRequest& request);
// Runs at once (empty fence) when the job queue has no workers; the queue
// is the main one unless given.
void ScheduleUploadJob(JobFence& fence, void (*job)(void*), TextureUploadRequest* request, JobQueue* queue);
void ScheduleUploadJob(JobFence& fence, void (*job)(void*), TextureUploadRequest* request);
// The job of the request's kind scheduled (or run); the kind is recorded.
JobFence ScheduleChosenUploadJob(TextureUploadRequest& request, JobQueue* queue);
JobFence ScheduleChosenUploadJob(TextureUploadRequest& request);
// Whether the request's sizes fit its buffer before any job reads it; a
// request that does not is refused with a logged error and marked failed.
bool CheckUploadRequest(TextureUploadRequest& request);

void ConvertUploadImagesJob(void* request);
void DecrunchUploadJob(void* request);
void TrimCubeMipsJob(void* request);


struct PixelFormatDescriptor
{
    uint32_t words[2];
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};
const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t textureFormat);
