/*
 * Writes command ids and their arguments by hand into a stream and has a GfxDeviceWorker perform
 * them against a recording device. Most tests use the fixture's ring on a single thread: they
 * write values, then call Run, which appends an ending command, publishes and executes. The
 * results show up as recorded calls, captured log messages, and reader or writer positions. Since
 * no type information travels in the stream, a test must write the values with exactly the widths
 * and order the worker reads. Two further tests write no commands and compare the operation list
 * with the id and client tables.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"

namespace GfxCommandStreamTestsFile
{
// A worker over a recording device reading a stream the test writes by
// hand, on the test's own thread.
class GfxCommandStreamTest : public ::testing::Test
{
protected:
    // The worker is given the ring's address, so m_Ring is declared before m_Worker and is
    // destroyed after it.
    GfxCommandStreamTest() : m_Ring(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxDevice), m_Worker(&m_Ring)
    {
        m_Worker.SetRealDevice(&m_Device);
    }
    // This body runs before the members are destroyed, so the worker's own destructor already
    // finds no real device.
    ~GfxCommandStreamTest() override { m_Worker.SetRealDevice(nullptr); }

    static constexpr uint32_t kRingSize = 4096;

    // The uint32_t parameter fixes the width at four bytes, whichever literal or enumerator a test
    // passes.
    void Id(uint32_t id) { WriteStreamValue(m_Ring, id); }
    // Ends the loop, publishes and runs everything written.
    void Run(uint32_t end = kGfxCmdEndWithoutRelease)
    {
        // The ending id has to be in the stream before it is published: RunCommands returns only
        // at such a command, and here no other thread could supply one later.
        Id(end);
        m_Ring.WriteSubmitData();
        m_Worker.RunCommands(m_Ring);
    }
    // Keeps call order and repeats, so comparing the whole vector also catches extra or missing
    // calls.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const RecordingGfxDevice::Call& call : m_Device.calls)
            names.push_back(call.name);
        return names;
    }
    // Gives an empty string when nothing was recorded, because back() on an empty vector is
    // undefined.
    std::string LastArguments() const { return m_Device.calls.empty() ? "" : m_Device.calls.back().arguments; }

    ContentRecordingDevice m_Device{kGfxRendererMetal};
    ThreadedStreamBuffer m_Ring;
    GfxDeviceWorker m_Worker;
};

TEST_F(GfxCommandStreamTest, EveryIdHasOneCaseExceptTheUnassignedOnes)
{
    int unassigned = 0;
    std::set<uint32_t> listed;
// Expands the operation list into one test per entry. An entry whose id is 0 has no command and is
// left out of the set.
#define VZ_GFX_OPERATION(no, name, result, params, args, body, group, flag, published, waits, failed, id) \
    if (id != 0)                                                                                      \
        listed.insert(id);
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
    for (uint32_t id = kGfxCommandFirst; id <= kGfxCommandLast; ++id)
    {
        if (IsUnassignedGfxCommand(id))
        {
            ++unassigned;
            EXPECT_FALSE(GfxCommandHasCase(id)) << id;
            EXPECT_EQ(listed.count(id), 0u) << id << " is unassigned but the list writes it";
        }
        else
            EXPECT_TRUE(GfxCommandHasCase(id)) << id;
    }
    // Pins the number of exempt ids. Without it, marking one more id as unassigned would hide a
    // missing case from the loop above.
    EXPECT_EQ(unassigned, 22);
    EXPECT_FALSE(GfxCommandHasCase(10000));
    EXPECT_FALSE(GfxCommandHasCase(10216));
}

TEST_F(GfxCommandStreamTest, TheListsColumnsMatchTheClientTable)
{
    // Spot checks of each group, tested flag, publish, wait and failure
    // column against the client's operation table.
    struct Row
    {
        int number;
        int group;
        char tested;
        bool published, waits, marksFailed;
        uint32_t command;
    };
    // Columns follow Row. For example, operation 61 is in group 6, tested 'T', published and
    // waiting, does not mark failure, and writes command 10205. A command of 0, as for 21 and 70,
    // means the operation writes none.
    const Row rows[] = {
        {8, 5, 'S', true, false, false, 10003},
        {13, 5, 'S', true, false, false, 10008},
        {17, 4, 'S', false, false, false, 10012},
        {21, 3, '-', false, false, false, 0},
        {58, 7, 'E', true, false, false, 10034},
        {61, 6, 'T', true, true, false, 10205},
        {64, 5, 'S', true, false, true, 10038},
        {70, 2, '-', false, false, false, 0},
        {83, 6, 'T', true, false, false, 10131},
        {89, 6, 'T', false, false, false, 10045},
        {147, 7, 'E', true, false, true, 10082},
        {158, 5, 'S', true, true, true, 10089},
        {170, 5, 'S', true, true, false, 10102},
        {174, 6, 'T', true, true, false, 10150},
        {206, 4, 'S', false, false, true, 10206},
        {209, 5, 'S', true, false, true, 10209},
        {230, 5, 'S', true, true, false, 10175},
        {240, 5, 'S', true, false, false, 10184},
        {271, 4, 'S', false, false, false, 10215},
    };
    auto check = [](const Row& row, int group, char tested, bool published, bool waits, bool failed, uint32_t command) {
        EXPECT_EQ(group, row.group) << row.number;
        EXPECT_EQ(tested, row.tested) << row.number;
        EXPECT_EQ(published, row.published) << row.number;
        EXPECT_EQ(waits, row.waits) << row.number;
        EXPECT_EQ(failed, row.marksFailed) << row.number;
        EXPECT_EQ(command, row.command) << row.number;
    };
    for (const Row& row : rows)
    {
        // GfxOpInfo takes the number as a template argument, so a runtime value cannot select it
        // directly. The list therefore expands to one case per operation, and a row whose number
        // is not in the list fails in the default case.
        switch (row.number)
        {
#define VZ_GFX_OPERATION(no, ...) \
    case no: check(row, GfxOpInfo<no>::kGroup, GfxOpInfo<no>::kTested, GfxOpInfo<no>::kPublished, GfxOpInfo<no>::kWaits, GfxOpInfo<no>::kMarksFailed, GfxOpInfo<no>::kCommand); break;
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef VZ_GFX_OPERATION
            default: ADD_FAILURE() << row.number;
        }
    }
}

// An unassigned id is consumed as a bare id, so the next word is read as a command. It also
// becomes the last command: the first 10050 is reported after 10031, the second after 10050.
TEST_F(GfxCommandStreamTest, AnUnassignedIdIsReportedAndExecutionGoesOn)
{
    GfxLogCapture log;
    Id(10031);
    Id(10050);
    Id(10050);
    Id(10020);
    Run();
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Gfx command not handled: 10050 (Last command: 10031)",
                                "Gfx command not handled: 10050 (Last command: 10050)"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"DisableScissor", "UpdateViewProjectionMatrix"}));
}

TEST_F(GfxCommandStreamTest, AValueCrossingTheEndIsPlacedAtZeroByBothSides)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64, kMemGfxDevice);
    // Fourteen ids and the end marker fill 60 of the 64 bytes. The marker also releases them,
    // which frees offset 0 for the rectangle written later.
    for (int i = 0; i < 14; ++i)
        WriteStreamValue(ring, (uint32_t)10031);
    WriteStreamValue(ring, (uint32_t)kGfxCmdEndOfStream);
    ring.WriteSubmitData();
    m_Worker.RunCommands(ring);
    // The id ends exactly at the end; the rectangle would cross it.
    WriteStreamValue(ring, (uint32_t)10027);
    WriteStreamValue(ring, RectInt(1, 2, 3, 4));
    ring.WriteSubmitData();
    // Positions count running bytes and do not wrap: 60 from the first round, 4 for the id, then
    // 16 for the rectangle make 80, which is offset 16 in the ring.
    EXPECT_EQ(ring.GetWriterPosition(), 64u + 16u) << "the rectangle went to offset 0";
    WriteStreamValue(ring, (uint32_t)kGfxCmdEndOfStream);
    ring.WriteSubmitData();
    m_Worker.RunCommands(ring);
    ASSERT_EQ(m_Device.viewports.size(), 1u);
    EXPECT_EQ(m_Device.viewports[0].width, 3);
    EXPECT_EQ(m_Device.viewports[0].height, 4);

    // An 8-aligned value whose aligned start is the end goes to 0 exactly.
    ThreadedStreamBuffer second(ThreadedStreamBuffer::kModeThreaded, 64, kMemGfxDevice);
    // Fifteen words end at 60. Aligning to 8 skips four bytes to 64, so the pointer takes offsets
    // 0 to 8 and the running position becomes 72.
    for (int i = 0; i < 15; ++i)
        WriteStreamValue(second, (uint32_t)i);
    second.WriteSubmitData();
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ReadStreamValue<uint32_t>(second), (uint32_t)i);
    // The pointer will land on offset 0, which the words just read occupy until they are released.
    second.ReadReleaseData();
    WriteStreamValue(second, (void*)&second);
    second.WriteSubmitData();
    EXPECT_EQ(second.GetWriterPosition(), 64u + 8u);
    EXPECT_EQ(ReadStreamValue<void*>(second), (void*)&second);
}

TEST_F(GfxCommandStreamTest, AByteBooleanReadsItsFirstByteOnly)
{
    for (const uint8_t first : {uint8_t(1), uint8_t(0)})
    {
        Id(10026);
        // The filler bytes are nonzero on purpose: with a first byte of 0, reading the whole word
        // as a boolean would give true.
        const uint8_t slot[4] = {first, 0xAA, 0xBB, 0xCC};
        std::memcpy(m_Ring.ReserveWriteData(4, 4), slot, 4);
    }
    Run();
    ASSERT_EQ(m_Device.calls.size(), 2u);
    EXPECT_EQ(m_Device.calls[0].arguments, "true");
    EXPECT_EQ(m_Device.calls[1].arguments, "false");
}

// Offset 25 plus size 8 ends at 33, one past the 32-byte buffer. The refused command must still
// consume its eight data bytes, or they would be taken for the next command id.
TEST_F(GfxCommandStreamTest, ABufferWriteBeyondTheBufferIsRefusedAndTheStreamStaysInStep)
{
    ContentRecordingDevice::Buffer storage;
    storage.bytes.assign(32, 7);
    GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(&storage);
    const std::vector<uint8_t> data(8, 9);
    Id(10127);
    WriteStreamValue(m_Ring, buffer);
    WriteStreamValue(m_Ring, uint64_t(25));
    WriteStreamValue(m_Ring, uint64_t(8));
    WriteStreamValue(m_Ring, uint32_t(32));
    m_Ring.WriteSubmitData();
    WriteStreamBytes(m_Ring, data.data(), 8);
    Id(10031);
    GfxLogCapture log;
    Run();
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Illegal offset/size in BeginBufferWrite()"}));
    EXPECT_EQ(storage.bytes, std::vector<uint8_t>(32, 7)) << "unchanged";
    EXPECT_EQ(Names(), (std::vector<std::string>{"DisableScissor"})) << "the next command reads correctly";
}

TEST_F(GfxCommandStreamTest, ManyRangesGiveTheSameDescriptorsAsFew)
{
    ContentRecordingDevice::Buffer storage;
    storage.bytes.assign(256, 0);
    std::string arguments[2];
    const int counts[2] = {124, 125};
    for (int c = 0; c < 2; ++c)
    {
        ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxDevice);
        const int count = counts[c];
        // The block holds all offset and size pairs first, eight bytes each, then one data byte
        // per range. For 124 ranges that is 992 + 124 = 1116 bytes.
        std::vector<uint8_t> block((size_t)count * 8 + count);
        for (int i = 0; i < count; ++i)
        {
            const uint32_t offset = (uint32_t)i * 2, size = 1;
            std::memcpy(block.data() + i * 8, &offset, 4);
            std::memcpy(block.data() + i * 8 + 4, &size, 4);
            block[(size_t)count * 8 + i] = (uint8_t)i;
        }
        WriteStreamValue(ring, uint32_t(10128));
        WriteStreamValue(ring, reinterpret_cast<GfxBuffer*>(&storage));
        WriteStreamValue(ring, uint32_t(0));
        WriteStreamValue(ring, int32_t(count));
        WriteStreamValue(ring, uint64_t(0));
        WriteStreamValue(ring, uint64_t(250));
        WriteStreamValue(ring, uint64_t(block.size()));
        WriteStreamBytes(ring, block.data(), (uint32_t)block.size());
        WriteStreamValue(ring, uint32_t(kGfxCmdEndOfStream));
        ThreadedStreamBuffer reader(ring.GetReadDataPointer(), ring.GetCurrentSize());
        // Drops the previous round's calls, so the last call belongs to this count.
        m_Device.calls.clear();
        while (!ExecuteGfxCommand(m_Worker, reader))
        {
        }
        ASSERT_FALSE(m_Device.calls.empty());
        // The device's own body writes the ranges; the last call carries them.
        arguments[c] = m_Device.calls.back().arguments;
        // Each range is printed after " [". Checking for it here keeps the later searches from
        // handing npos to substr, which would throw.
        ASSERT_NE(arguments[c].find(" ["), std::string::npos) << m_Device.calls.back().name << "(" << arguments[c] << ")";
        const size_t last = arguments[c].rfind(" [");
        // Same descriptors for the common 124, the 125th on its own.
        arguments[c] = c == 0 ? arguments[c] : arguments[c].substr(0, last);
    }
    // The last of 124 ranges starts at 123 * 2 = 246. Text before the first range is left out of
    // the comparison below.
    EXPECT_NE(arguments[0].find("[246: 1 bytes"), std::string::npos);
    EXPECT_EQ(arguments[0].substr(arguments[0].find(" [")), arguments[1].substr(arguments[1].find(" [")));
}

TEST_F(GfxCommandStreamTest, ReleasesComeEvery64CommandsAndAtTheEndMarker)
{
    for (int i = 0; i < 63; ++i)
        Id(10031);
    Run(kGfxCmdStopAndAnswer);
    // The stop command signals the caller semaphore. Run has already performed it, so this returns
    // at once.
    m_Worker.WaitForSignal();
    EXPECT_EQ(m_Ring.GetReaderPosition(), 0u) << "63 commands and the stop: no release";

    // The count of 64 starts anew with each RunCommands call, while a release covers everything
    // read so far, including the 64 words left from the first run: 128 * 4 = 512.
    for (int i = 0; i < 64; ++i)
        Id(10031);
    Run(kGfxCmdEndWithoutRelease);
    EXPECT_EQ(m_Ring.GetReaderPosition(), (64u + 64u) * 4u) << "released after the 64th command, not at 10204";

    Id(10031);
    Run(kGfxCmdEndOfStream);
    EXPECT_EQ(m_Ring.GetReaderPosition(), (64u + 65u + 1u + 1u) * 4u) << "10137 releases up to its own end";
}

TEST_F(GfxCommandStreamTest, HalfTheRingIsCopiedInlineAndMoreIsStreamed)
{
    // Sizes 2048 and 2049 sit on either side of the limit. The values written ahead of the data
    // differ only in size and width, so writer and worker must draw the line at the same place.
    for (const uint32_t size : {kRingSize / 2, kRingSize / 2 + 1})
    {
        std::vector<uint8_t> image(size);
        // Since 7 is odd, 256 consecutive bytes are all different, and data shifted by less than
        // that no longer matches. Byte 37, for instance, is 259 cut to 3.
        for (uint32_t i = 0; i < size; ++i)
            image[i] = (uint8_t)(i * 7);
        GfxTextureUpload upload;
        upload.size = size;
        upload.width = (int32_t)size;
        Id(10082);
        WriteStreamValue(m_Ring, TextureID(3));
        WriteStreamValue(m_Ring, upload);
        if (size <= kRingSize / 2)
        {
            m_Ring.WriteSubmitData();
            WriteStreamBytes(m_Ring, image.data(), size);
        }
        else
        {
            // The chunks must be read as they come: a reader on its own thread.
            std::thread reader([&] { m_Worker.RunCommands(m_Ring); });
            m_Ring.WriteStreamingData(image.data(), size, true, 4, kGfxStreamChunkSize);
            Id(kGfxCmdEndWithoutRelease);
            m_Ring.WriteSubmitData();
            // The reader thread fills the device's call list, so it must have finished before the
            // arguments are looked at. The end id written above is what lets it return.
            reader.join();
            EXPECT_NE(LastArguments().find(ContentRecordingDevice::Digest(image.data(), size)), std::string::npos);
            continue;
        }
        Run();
        EXPECT_NE(LastArguments().find(ContentRecordingDevice::Digest(image.data(), size)), std::string::npos);
    }
}
} // namespace GfxCommandStreamTestsFile
