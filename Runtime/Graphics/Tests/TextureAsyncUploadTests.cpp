/*
 * Checks that textures whose pixels live in a resource file are read and uploaded in the
 * background, using a device that records what it receives. MakeStreamed builds such a texture and
 * then clears the records, so what a test sees afterwards comes from the upload it starts itself.
 * BeginStreamedUpload queues a command, identified by a handle of command and counter; the test
 * then waits with FinishStreamedUpload or pumps the manager through ProcessUploads. Because the
 * command runs later than the call that started it, destruction, a missing file and an unsupported
 * size each get a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureUploadJobs.h"

namespace TextureAsyncUploadTestsFile
{

namespace
{
// Binary mode keeps newline bytes in the pixels from being translated on platforms that do so.
// Each test passes a file name of its own, so the resources do not overwrite one another.
std::string WriteResource(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(::testing::TempDir()) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

class TextureAsyncUploadTest : public TextureTest
{
protected:
    // An unreadable texture whose pixels (byte i is i * 7 + 3 of the whole
    // block) live at offset 32 of a resource file and nowhere else.
    template<class T>
    T* MakeStreamed(int32_t size, int32_t imageCount, const char* file, std::vector<uint8_t>& pixels, int32_t height = 0)
    {
        T* t = CreateObjectOfType<T>(kMemTexture);
        t->SetName("streamed");
        EXPECT_TRUE(t->InitTexture(size, height > 0 ? height : size, 4, kTextureCreateMipChain, imageCount, -1));
        // The mip chains of all images lie back to back: 8 x 8 with one image takes 4 x (64 + 16 +
        // 4 + 1) = 340 bytes, and a cube has six such chains.
        const size_t n = (size_t)t->GetCompleteImageSize() * (size_t)imageCount;
        pixels.resize(n);
        for (size_t i = 0; i < n; ++i)
            pixels[i] = (uint8_t)(i * 7 + 3);
        // A read that ignored the offset would deliver 0xEE first, where the pixel block begins
        // with 3, 10, 17.
        std::vector<uint8_t> resource(32, 0xEE);
        resource.insert(resource.end(), pixels.begin(), pixels.end());
        StreamingInfo& info = t->GetStreamData();
        info.path = WriteResource(file, resource).c_str();
        info.offset = 32;
        info.size = (uint32_t)n;
        // The first upload of an unreadable texture drops its CPU copy: from
        // here on the resource file is the only place of its pixels.
        t->SetIsReadable(false);
        t->UploadToGPU();
        EXPECT_EQ(t->GetTextureData(), nullptr);
        // The upload just made was recorded too and would otherwise mix with the records of the
        // streamed upload.
        device.uploads.clear();
        device.calls.clear();
        return t;
    }
    void ProcessUploads() { GetAsyncUploadManager().ProcessUploads(device, 1000, GetCurrentAsyncUploadSettings()); }
    // Counts calls of this name whose argument text begins with the id; an id found further along
    // in the text does not count.
    int32_t CallsFor(const char* name, uint32_t id) const
    {
        int32_t n = 0;
        for (const RecordingGfxDevice::Call& call : device.calls)
            n += std::string(call.name) == name && call.arguments.find(std::to_string(id)) == 0 ? 1 : 0;
        return n;
    }
};
}

TEST_F(TextureAsyncUploadTest, StreamedPixelsReachTheDeviceInTheBackground)
{
    std::vector<uint8_t> pixels;
    Texture2D* t = MakeStreamed<Texture2D>(8, 1, "async-2d.resS", pixels);
    // Taken after the setup, so the later comparison sees the reads issued since then.
    const uint32_t reads = GetAsyncUploadManager().GetReadsIssued();
    ASSERT_TRUE(t->BeginStreamedUpload(0, true));
    EXPECT_TRUE(t->IsUploaded()) << "marked when the upload starts";
    EXPECT_FALSE(t->BeginStreamedUpload(0, true)) << "one upload at a time";
    // Copied before the upload finishes, because completion is checked afterwards against this
    // same command and counter.
    const AsyncUploadHandle pending = GetAsyncUploadHandle(t);
    EXPECT_EQ(pending.command, t->GetStreamedUploadState().command) << "a load waits for the texture's upload too";
    EXPECT_EQ(pending.counter, t->GetStreamedUploadState().counter);
    EXPECT_TRUE(t->FinishStreamedUpload());
    EXPECT_TRUE(GetAsyncUploadManager().IsComplete(pending));
    EXPECT_GT(GetAsyncUploadManager().GetReadsIssued(), reads);
    ASSERT_FALSE(device.uploads.empty());
    const TextureRecordingDevice::Upload& upload = device.uploads.back();
    EXPECT_EQ(upload.id, t->GetTextureID().m_ID);
    EXPECT_EQ(upload.upload.width, 8);
    EXPECT_EQ(upload.upload.mipCount, 4);
    EXPECT_EQ(upload.upload.size, pixels.size());
    EXPECT_EQ(std::memcmp(upload.firstBytes.data(), pixels.data(), upload.firstBytes.size()), 0) << "the inline form's bytes";
    EXPECT_TRUE(t->IsUploaded());
    DestroySingleObject(t);
}

TEST_F(TextureAsyncUploadTest, ATextureDestroyedBeforeItsReadKeepsItsIdsUntilTheCommandCompletes)
{
    std::vector<uint8_t> pixels;
    Texture2D* t = MakeStreamed<Texture2D>(4, 1, "async-destroyed.resS", pixels);
    ASSERT_TRUE(t->BeginStreamedUpload(0, true));
    // The state belongs to the texture, so the handle and the id are copied out before the texture
    // is destroyed and the reference dangles.
    const StreamedUploadState& state = t->GetStreamedUploadState();
    const AsyncUploadHandle handle{static_cast<AsyncUploadCommand*>(state.command), state.counter};
    const uint32_t id = t->GetTextureID().m_ID;
    // The reads start with the device's first upload slice: this one is still queued.
    ASSERT_FALSE(GetAsyncUploadManager().IsComplete(handle));
    DestroySingleObject(t);
    EXPECT_EQ(CallsFor("FreeTextureID", id), 0) << "the id waits for the command";

    // A deletion record waiting on the same command answers 2 meanwhile.
    TextureDeletionRecord record;
    record.awaited = handle;
    record.textureId = TextureID(999);
    // The record is passed as the command's first argument. This call has to come before the loop
    // below, while the awaited command is still incomplete.
    AsyncUploadArgs args{&record, nullptr, 0, nullptr, 0};
    EXPECT_EQ(DeleteAsyncTexture(device, args), kAsyncUploadPostpone);

    // With the texture gone there is no FinishStreamedUpload to call, so the test drives the
    // manager itself. The sleep gives the read time to progress, and 2000 passes bound the wait if
    // the free does not come.
    for (int i = 0; i < 2000 && CallsFor("FreeTextureID", id) == 0; ++i)
    {
        ProcessUploads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(GetAsyncUploadManager().IsComplete(handle));
    EXPECT_EQ(CallsFor("FreeTextureID", id), 1) << "the deferred deletion ran";
    // Index 0 doubles as "not found", which is why the upload is expected at a greater index.
    size_t uploadAt = 0, freeAt = 0;
    for (size_t i = 0; i < device.calls.size(); ++i)
    {
        const std::string name = device.calls[i].name;
        if (device.calls[i].arguments.find(std::to_string(id)) == 0)
        {
            if (name == "UploadTexture2D")
                uploadAt = i;
            if (name == "FreeTextureID")
                freeAt = i;
        }
    }
    EXPECT_GT(uploadAt, 0u) << "the read's own upload still ran";
    EXPECT_LT(uploadAt, freeAt);
}

// The file holds each face's whole chain, so after skipping two levels the kept parts of the six
// faces are not adjacent. They have to be packed together to form one upload of 6 x kept bytes.
TEST_F(TextureAsyncUploadTest, ACubeWithSkippedMipsCompactsItsSixFacesBeforeUpload)
{
    std::vector<uint8_t> pixels;
    Cubemap* cube = MakeStreamed<Cubemap>(64, 6, "async-cube.resS", pixels);
    ASSERT_TRUE(cube->BeginStreamedUpload(2, true));
    EXPECT_TRUE(cube->FinishStreamedUpload());
    ASSERT_FALSE(device.uploads.empty());
    const TextureRecordingDevice::Upload& upload = device.uploads.back();
    // At four bytes a texel, face is 21844 and kept is 1364. The kept levels therefore start at
    // byte 20480, after the 64 x 64 level (16384 bytes) and the 32 x 32 level (4096 bytes).
    const uint64_t face = CalculateMipChainSize(64, 64, 4, 7), kept = CalculateMipChainSize(16, 16, 4, 5);
    EXPECT_EQ(upload.upload.dimension, 4);
    EXPECT_EQ(upload.upload.width, 16);
    EXPECT_EQ(upload.upload.mipCount, 5);
    EXPECT_EQ(upload.upload.faceSize, kept);
    EXPECT_EQ(upload.upload.size, 6 * kept);
    // The first face's kept mips are the last bytes of its whole chain.
    EXPECT_EQ(std::memcmp(upload.firstBytes.data(), pixels.data() + face - kept, upload.firstBytes.size()), 0);
    DestroySingleObject(cube);
}

TEST_F(TextureAsyncUploadTest, AFailedReadLeavesTheTextureUnmarked)
{
    GfxLogCapture log;
    std::vector<uint8_t> pixels;
    Texture2D* t = MakeStreamed<Texture2D>(4, 1, "async-missing.resS", pixels);
    // Changed after the setup, so the first upload works and the background read is what fails.
    // The copy is kept for the expected log text.
    const core::string missing = t->GetStreamData().path + ".gone";
    t->GetStreamData().path = missing;
    ASSERT_TRUE(t->BeginStreamedUpload(0, true));
    t->FinishStreamedUpload();
    EXPECT_TRUE(Logged(log, std::string("async texture load: failed to load streamed from ") + missing.c_str()));
    EXPECT_FALSE(t->IsUploaded()) << "no device texture stands behind the mark";
    t->UploadToGPU();
    EXPECT_TRUE(Logged(log, "No texture data available to upload"));
    DestroySingleObject(t);
}


// A texture the device cannot take at its own size goes in the background
// too: the job scales it to the device's size for its own id and pads it
// for its padded id, as the synchronous upload does.
TEST_F(TextureAsyncUploadTest, ASizeTheDeviceCannotTakeIsScaledAndPaddedInTheBackground)
{
    // The caps are shared with other tests, so the old value is put back at the end. It is changed
    // before the texture is made, whose device size depends on it: 100 x 60 becomes 128 x 64.
    const int32_t npot = GetGraphicsCaps().npotSupport;
    GetGraphicsCaps().npotSupport = 0;
    std::vector<uint8_t> pixels;
    Texture2D* t = MakeStreamed<Texture2D>(100, 1, "async-npot.resS", pixels, 60);
    ASSERT_EQ(t->GetGPUWidth(), 128);
    ASSERT_TRUE(t->BeginStreamedUpload(0, true));
    EXPECT_TRUE(t->FinishStreamedUpload());
    ASSERT_EQ(device.uploads.size(), 2u);
    const TextureRecordingDevice::Upload& scaled = device.uploads[0];
    const TextureRecordingDevice::Upload& padded = device.uploads[1];
    EXPECT_EQ(scaled.id, t->GetUnpaddedTextureID().m_ID);
    EXPECT_EQ(padded.id, t->GetPaddedTextureID().m_ID);
    for (const TextureRecordingDevice::Upload* upload : {&scaled, &padded})
    {
        EXPECT_EQ(upload->upload.width, 128);
        EXPECT_EQ(upload->upload.height, 64);
        EXPECT_EQ(upload->upload.mipCount, t->GetMipmapCount());
        EXPECT_EQ(upload->upload.size, CalculateMipChainSize(128, 64, 4, t->GetMipmapCount()));
    }
    // The padded copy starts with the texture's own first row.
    const size_t row = std::min<size_t>(100 * 4, padded.firstBytes.size());
    EXPECT_EQ(std::memcmp(padded.firstBytes.data(), pixels.data(), row), 0);
    EXPECT_EQ(scaled.firstBytes[0], pixels[0]) << "the corner texel keeps its value when scaled";
    EXPECT_TRUE(t->HasPaddedTexture());
    EXPECT_EQ(t->GetTextureID(), t->GetPaddedTextureID());
    DestroySingleObject(t);
    GetGraphicsCaps().npotSupport = npot;
}
}
