/*
 * Runs AsyncUploadManager with real temporary files and threads against a recording device. A
 * queued command reads its bytes into a ring buffer, reports through the read callback, and is
 * then uploaded from inside ProcessUploads, which the tests call in a loop until the handle
 * completes. That same call delivers the settings and decides whether the ring is kept, dropped or
 * replaced. Client counts the callbacks of one command, so the tests can prove that each stage ran
 * exactly as often as it should.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/RingBufferBlockAllocator.h"

// This file's own names: its test program compiles as one unit.
namespace AsyncUploadManagerTestsFile
{

namespace
{
// A file of the given size whose byte i is i mod 251.
std::string WriteTestFile(const char* name, size_t size)
{
    const std::string path = std::string(::testing::TempDir()) + name;
    std::vector<uint8_t> bytes(size);
    // The value tells which offset a byte was read from: offset 100 holds 100, and offset 251
    // starts again at 0.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i % 251);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Counts what happens to one command. The counters are atomic because callbacks and test may run
// on different threads. The vector seen is not, so it is read only after the handle is complete.
struct Client
{
    std::atomic<int> reads{0};
    std::atomic<int> failedReads{0};
    std::atomic<int> uploads{0};
    // What Upload returns. A test sets it to kAsyncUploadPostpone to keep a command waiting, and
    // back to kAsyncUploadDone to let it finish.
    std::atomic<int> result{kAsyncUploadDone};
    std::vector<uint8_t> seen;

    static JobFence Read(int32_t stage, const AsyncUploadArgs& args)
    {
        // Stage 0 reports a failed read; other stages count as a successful one.
        Client* c = static_cast<Client*>(args.userData);
        (stage == 0 ? c->failedReads : c->reads).fetch_add(1);
        return JobFence();
    }
    static int32_t Upload(GfxDevice&, const AsyncUploadArgs& args)
    {
        Client* c = static_cast<Client*>(args.userData);
        c->uploads.fetch_add(1);
        // Without staging memory seen stays empty. Otherwise up to 16 bytes are kept, and never
        // more than the command has.
        if (args.staging != nullptr)
            c->seen.assign(args.staging, args.staging + std::min<uint32_t>(args.byteCount, 16));
        return c->result.load();
    }
    // The raw this pointer travels with the command as userData, so a Client must stay at its
    // address until its command has ended.
    AsyncUploadCallbacks Callbacks() { return AsyncUploadCallbacks{&Read, &Upload, this}; }
};

AsyncUploadSettings Settings(int32_t megabytes, bool persistent)
{
    AsyncUploadSettings s;
    s.bufferSizeMB = megabytes;
    s.persistentBuffer = persistent;
    return s;
}

// Processes slices until the handle completes (or a second has passed).
bool RunUntilComplete(AsyncUploadManager& manager, GfxDevice& device, const AsyncUploadHandle& handle,
                      const AsyncUploadSettings& settings)
{
    // The limit counts rounds: 5000 of them, each sleeping at least 1 ms, before a handle that
    // never completes fails the test rather than hanging it.
    for (int i = 0; i < 5000 && !manager.IsComplete(handle); ++i)
    {
        manager.ProcessUploads(device, 2, settings);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked again, because the loop also ends when its rounds run out.
    return manager.IsComplete(handle);
}
}

TEST(AsyncUploadManager, ReadsIntoTheRingAndUploadsOnTheDevice)
{
    const std::string path = WriteTestFile("upload-small.bin", 4096);
    RecordingGfxDevice device;
    AsyncUploadManager manager;
    Client client;
    const AsyncUploadHandle handle = manager.QueueUpload(path.c_str(), 100, 64, 32, client.Callbacks());
    EXPECT_FALSE(manager.IsComplete(handle)) << "nothing starts before the first settings arrive";
    ASSERT_TRUE(RunUntilComplete(manager, device, handle, Settings(1, true)));
    EXPECT_EQ(client.reads.load(), 1);
    EXPECT_EQ(client.uploads.load(), 1);
    // The command starts at file offset 100, so by the file's pattern its first 16 bytes are 100
    // to 115.
    EXPECT_EQ(client.seen, std::vector<uint8_t>({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}));
    ASSERT_NE(manager.GetRingBuffer(), nullptr) << "persistent with the configured size";
    EXPECT_EQ(manager.GetRingBuffer()->GetSize(), 1048576u);

    // A zero-byte command completes without a read.
    Client empty;
    // Reads are counted over the manager's whole life, so the zero-byte command is judged by the
    // difference.
    const uint32_t reads = manager.GetReadsIssued();
    const AsyncUploadHandle none = manager.QueueUpload(path.c_str(), 0, 0, 0, empty.Callbacks());
    ASSERT_TRUE(RunUntilComplete(manager, device, none, Settings(1, true)));
    EXPECT_EQ(manager.GetReadsIssued(), reads);
    // The read callback still runs, although no read was issued for it.
    EXPECT_EQ(empty.reads.load(), 1);
    EXPECT_EQ(empty.uploads.load(), 1);

    // Without the persistent flag the empty ring goes.
    manager.ProcessUploads(device, 2, Settings(1, false));
    EXPECT_EQ(manager.GetRingBuffer(), nullptr);

    // A failed read reports stage 0 and completes the command.
    Client missing;
    // No file was written under this name, so opening it is what fails.
    const AsyncUploadHandle failed = manager.QueueUpload((path + ".missing").c_str(), 0, 16, 0, missing.Callbacks());
    ASSERT_TRUE(RunUntilComplete(manager, device, failed, Settings(1, false)));
    EXPECT_EQ(missing.failedReads.load(), 1);
    EXPECT_EQ(missing.uploads.load(), 0);
}

TEST(AsyncUploadManager, ACommandLargerThanTheRingWaitsForAnEmptyRingOfItsOwnSize)
{
    // One byte over 2 MB, twice the configured ring, and odd, so that the rounding of the ring
    // size shows as well.
    const uint32_t big = 2u * 1048576u + 1u;
    const std::string path = WriteTestFile("upload-big.bin", big + 16);
    RecordingGfxDevice device;
    AsyncUploadManager manager;
    const AsyncUploadSettings settings = Settings(1, true);
    Client first, second;
    // While the first command postpones, its block stays in the ring, and the second cannot get
    // the empty ring it needs.
    first.result = kAsyncUploadPostpone;
    const AsyncUploadHandle a = manager.QueueUpload(path.c_str(), 0, 1000, 0, first.Callbacks());
    const AsyncUploadHandle b = manager.QueueUpload(path.c_str(), 0, big, 0, second.Callbacks());
    for (int i = 0; i < 5000 && first.uploads.load() == 0; ++i)
    {
        manager.ProcessUploads(device, 2, settings);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(first.uploads.load(), 0);
    EXPECT_EQ(second.reads.load(), 0) << "waits while the ring holds a block";
    EXPECT_EQ(manager.GetRingBuffer()->GetSize(), 1048576u);

    // A postponed upload runs once per time slice.
    const int before = first.uploads.load();
    // The slice is far longer than the 2 used elsewhere, yet each of the two calls makes one
    // attempt, hence before + 2.
    manager.ProcessUploads(device, 1000, settings);
    manager.ProcessUploads(device, 1000, settings);
    EXPECT_EQ(first.uploads.load(), before + 2);

    // The next attempt now completes the first command, which empties the ring and lets the larger
    // one take its place.
    first.result = kAsyncUploadDone;
    ASSERT_TRUE(RunUntilComplete(manager, device, a, settings));
    // Stops at the read callback instead of at completion, because the larger ring has to be
    // measured before it empties and goes.
    for (int i = 0; i < 5000 && second.reads.load() == 0; ++i)
    {
        manager.ProcessUploads(device, 2, settings);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(manager.GetRingBuffer(), nullptr);
    // The size is the command plus 8 bytes, rounded up to a multiple of 4: 2097153 + 8 = 2097161
    // becomes 2097164.
    EXPECT_EQ(manager.GetRingBuffer()->GetSize(), (big + 8 + 3) & ~3u);
    ASSERT_TRUE(RunUntilComplete(manager, device, b, settings));
    EXPECT_EQ(second.uploads.load(), 1);
    manager.ProcessUploads(device, 2, settings);
    EXPECT_EQ(manager.GetRingBuffer(), nullptr) << "a ring of another size than configured goes when empty";
}

TEST(AsyncUploadManager, DestructionCompletesWhatIsInFlight)
{
    const std::string path = WriteTestFile("upload-flight.bin", 1024);
    RecordingGfxDevice device;
    // Sized once and declared outside the inner scope: queued commands hold pointers to the
    // elements, and destroying the manager may still call them.
    std::vector<Client> clients(40);
    std::vector<AsyncUploadHandle> handles;
    {
        AsyncUploadManager manager;
        // Nothing starts without settings, so this call delivers them and lets commands be in
        // flight when the scope ends.
        manager.ProcessUploads(device, 0, Settings(1, false));
        for (Client& c : clients)
            handles.push_back(manager.QueueUpload(path.c_str(), 0, 512, 0, c.Callbacks()));
    }
    // Counted after the manager is gone. How many were read and how many cancelled depends on
    // timing, so only the sum is fixed.
    int finished = 0;
    for (Client& c : clients)
        finished += c.reads.load() + c.failedReads.load();
    EXPECT_EQ(finished, 40) << "every command read or was cancelled";
}

// Clients queue from any thread while the device uploads: every command
// reaches the device once, with more of them than the pools start with.
TEST(AsyncUploadManager, CommandsQueuedFromManyThreadsEachUploadOnce)
{
    RecordingGfxDevice device;
    device.recording = false;
    AsyncUploadManager manager;
    const AsyncUploadSettings settings = Settings(1, false);
    manager.ProcessUploads(device, 0, settings);
    const int kThreads = 4, kEach = 40;
    std::vector<Client> clients(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&clients, &manager, t] {
            // Each thread has its own 40 clients, thread 1 for example those from 40 to 79. The
            // commands have zero bytes and issue no read, so they need no path.
            for (int i = 0; i < kEach; ++i)
                manager.QueueUpload("", 0, 0, 0, clients[size_t(t * kEach + i)].Callbacks());
        });
    const auto pump = [&](int rounds) {
        int uploaded = 0;
        for (int round = 0; round < rounds && uploaded < kThreads * kEach; ++round)
        {
            manager.ProcessUploads(device, 2, settings);
            // The sum is taken afresh each round, since the counters hold running totals. Pumping
            // stops early at 4 * 40 = 160.
            uploaded = 0;
            for (const Client& c : clients)
                uploaded += c.uploads.load();
        }
    };
    pump(5000);
    // On a loaded machine the threads may still be queueing when those
    // rounds are done: what they queued later is pumped after they end.
    for (std::thread& t : threads)
        t.join();
    pump(5000);
    // Checked client by client, because a total of 160 could also come from one command uploaded
    // twice and another missed.
    for (const Client& c : clients)
    {
        EXPECT_EQ(c.reads.load(), 1);
        EXPECT_EQ(c.uploads.load(), 1);
    }
    EXPECT_EQ(manager.GetPendingCount(), 0);
}

}  // namespace AsyncUploadManagerTestsFile
