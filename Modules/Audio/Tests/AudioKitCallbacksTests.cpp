/*
 * Checks the callbacks through which the audio kit gets its memory and files, first by calling
 * them directly and then through a running kit. The file tests share a fixture that creates the
 * global file system and writes byte vectors to mem: paths, which the open callback then finds.
 * Open hands out an opaque handle that read, seek and close take. The last test registers the four
 * file callbacks with a kit system, so that loading a sound drives the same path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/Audio/AudioKitCallbacks.h"
#include "Platform/AudioKit/SoundData.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"

namespace AudioKitCallbacksTestsFile
{
namespace
{
TEST(AudioKitCallbacks, MemoryTypesTakeTheirLabels)
{
    // A type with just one of the bits 1, 2, 4 or 8 gets that bit's label, while a mix such as 3
    // falls back to kMemFMOD. 0x10004 gives the same label as 4, so its high bit takes no part in
    // the choice.
    const struct
    {
        unsigned type;
        MemLabelId label;
    } cases[] = {{1, kMemFMODStream}, {2, kMemFMODStream},  {4, kMemFMODSample}, {8, kMemFMODExtraDSP},
                 {0x10, kMemFMOD},    {0x10004, kMemFMODSample}, {3, kMemFMOD},  {0, kMemFMOD}};
    for (const auto& c : cases)
        EXPECT_EQ(AudioKitMemoryLabel(c.type).GetIdentifier(), c.label.GetIdentifier()) << c.type;

    void* p = AudioKitAlloc(100, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    std::memset(p, 7, 100);
    p = AudioKitRealloc(p, 5000, 4);
    ASSERT_NE(p, nullptr);
    // Index 99 is the last byte of the first block, so growing it must have carried the old
    // content over.
    EXPECT_EQ(static_cast<uint8_t*>(p)[99], 7);
    AudioKitFree(p, 4);
}

class AudioKitFiles : public ::testing::Test
{
protected:
    void SetUp() override { CreateGlobalFileSystem(); }

    void Write(const char* path, const std::vector<uint8_t>& bytes)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        FileAccessor writer;
        ASSERT_TRUE(writer.OpenPath(path, kFileOpenWrite));
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
        writer.Close();
    }
};

TEST_F(AudioKitFiles, CodesOfOpenReadSeekAndClose)
{
    Write("mem:/audio/ten.bin", std::vector<uint8_t>(10, 0x5A));
    unsigned size = 0;
    void* handle = nullptr;
    ASSERT_EQ(AudioKitFileOpen("mem:/audio/ten.bin", 0, &size, &handle, nullptr), audiokit::kOk);
    EXPECT_EQ(size, 10u);
    uint8_t buffer[16] = {};
    unsigned read = 0;
    EXPECT_EQ(AudioKitFileSeek(handle, 4, nullptr), audiokit::kOk);
    EXPECT_EQ(AudioKitFileRead(handle, buffer, 4, &read, nullptr), audiokit::kOk);
    EXPECT_EQ(read, 4u);
    // The seek to 4 and the read of 4 leave the position at 8, so asking for 16 bytes gets the
    // last 2 of the 10 together with the end-of-file code.
    EXPECT_EQ(AudioKitFileRead(handle, buffer, 16, &read, nullptr), audiokit::kErrFileEof);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(AudioKitFileClose(handle, nullptr), audiokit::kOk);

    // The handle still holds the closed file's value here, so the null below shows that a failed
    // open clears it.
    EXPECT_EQ(AudioKitFileOpen("mem:/audio/missing.bin", 0, &size, &handle, nullptr), audiokit::kErrFileNotFound);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(AudioKitFileRead(nullptr, buffer, 4, &read, nullptr), audiokit::kErrInternal);
    EXPECT_EQ(AudioKitFileSeek(nullptr, 0, nullptr), audiokit::kErrInternal);
    EXPECT_EQ(AudioKitFileClose(nullptr, nullptr), audiokit::kErrFileBad);
}

// Names come from asset data, downloaded bundles among them.
TEST_F(AudioKitFiles, NamesOutsideTheDataAndTheMountedFileSystemsAreNotFound)
{
    Write("mem:/audio/ok.bin", {1, 2, 3});
    // The first name would resolve to the file just written, so it is refused for the .. in its
    // path.
    const char* refused[] = {"mem:/audio/../audio/ok.bin", "../ok.bin", "/etc/hostname", "/tmp", "", "sounds/../../secret"};
    for (const char* name : refused)
    {
        unsigned size = 0;
        void* handle = nullptr;
        EXPECT_EQ(AudioKitFileOpen(name, 0, &size, &handle, nullptr), audiokit::kErrFileNotFound) << name;
        EXPECT_EQ(handle, nullptr) << name;
    }
}

// The kit reads a sound of an archive-like file at its offset and length
// through these callbacks.
TEST_F(AudioKitFiles, KitReadsASoundAtItsOffsetThroughTheCallbacks)
{
    const std::vector<float> samples(256, 0.5f);
    const std::vector<uint8_t> sound = audiokit::WritePcmContainer({{audiokit::kFormatPcmFloat, 1, 48000, 256, samples.data()}}, false);
    // The sound starts at byte 100 with filler on both sides, so a load that ignored the offset
    // would meet 0xEE instead of a container.
    std::vector<uint8_t> archive(100 + sound.size() + 50, 0xEE);
    std::copy(sound.begin(), sound.end(), archive.begin() + 100);
    Write("mem:/audio/bundle.bin", archive);

    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System_Create(&system), audiokit::kOk);
    ASSERT_EQ(system->setFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek, -1), audiokit::kOk);
    ASSERT_EQ(system->setOutput(audiokit::kOutputManual), audiokit::kOk);
    ASSERT_EQ(system->init(4, 0, nullptr), audiokit::kOk);
    audiokit::CreateSoundExInfo ex{};
    ex.size = sizeof(ex);
    ex.fileOffset = 100;
    ex.length = unsigned(sound.size());
    audiokit::Sound* s = nullptr;
    ASSERT_EQ(system->createSound("mem:/audio/bundle.bin", audiokit::kModeCreateSample, &ex, &s), audiokit::kOk);
    unsigned frames = 0;
    ASSERT_EQ(s->getLength(&frames, audiokit::kTimeUnitPcm), audiokit::kOk);
    EXPECT_EQ(frames, 256u);
    EXPECT_EQ(system->createSound("/etc/hostname", 0, nullptr, &s), audiokit::kErrFileNotFound);
    system->release();
}
}
}
