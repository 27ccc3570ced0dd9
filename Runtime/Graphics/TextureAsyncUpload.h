#pragma once

// Textures whose pixels live in a resource file reach the device in the
// background: the texture fills an upload request, the asynchronous upload
// manager reads the bytes, one preparation job may run, and the device
// upload happens within the manager's time slice. A texture destroyed while
// its read is in flight hands its ids to a deletion that waits for it.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncUploadManager.h"

class Texture;
struct TextureUploadRequest;

void CreateTextureUploadPools();
void DestroyTextureUploadPools();

// Fills a request from the texture and queues its read; a null handle when
// no upload manager runs.
AsyncUploadHandle StartAsyncTextureUpload(Texture& texture, int32_t firstMip, bool notify);
// Deletes (and frees) the ids once the awaited command has completed.
void QueueAsyncTextureDelete(TextureID id, TextureID paddedId, const AsyncUploadHandle& awaited);

// The manager's callbacks.
JobFence OnAsyncTextureReadDone(int32_t stage, const AsyncUploadArgs& args);
int32_t UploadAsyncTexture(GfxDevice& device, const AsyncUploadArgs& args);
int32_t DeleteAsyncTexture(GfxDevice& device, const AsyncUploadArgs& args);

// The read and record sizes of a filled request: the read bytes, then the
// room its job writes into, rounded up to 4.
void ComputeTextureUploadLayout(const TextureUploadRequest& request, uint64_t& readSize, uint64_t& totalSize);

// Waits until the texture's pending upload has been read and uploaded;
// false when none is pending.
bool WaitForStreamedUpload(Texture& texture);
// The texture's pending upload forgets it; true when the command is still
// in flight (its ids must then wait for it).
bool DetachStreamedUpload(Texture& texture, AsyncUploadHandle& pending);
