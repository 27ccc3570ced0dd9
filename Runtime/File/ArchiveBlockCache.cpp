// Reads of an archive's uncompressed space over its blocks, and the cache of
// decompressed blocks shared by the reader's threads.

#include <algorithm>
#include <cstring>

#include "Runtime/File/ArchiveMemory.h"
#include "Runtime/File/ArchiveStorageReader.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    uint32_t TypeOf(const ArchiveStorageBlock& block) { return block.flags & kArchiveBlockCompressionTypeMask; }
    bool IsStreamed(const ArchiveStorageBlock& block) { return (block.flags & kArchiveBlockStreamed) != 0; }

    // 0 all bytes read, 1 fewer bytes than asked, -2 the read failed.
    int ReadAtFully(FileAccessor& file, uint64_t position, uint64_t size, uint8_t* destination)
    {
        uint64_t read = 0;
        if (size == 0)
            return 0;
        // A null result from the file and a short count are kept apart: the first is -2, the
        // second 1. A request for no bytes succeeds without touching the file.
        if (!file.ReadAt(position, size, destination, &read))
            return -2;
        return read == size ? 0 : 1;
    }
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t type)
{
    // The type comes from the block flags and may lie beyond the array, so such a value must not
    // be used as an index. Known types are created on first use under the mutex and then shared.
    if (type >= kCompressionCount)
        return CreateDecompressor(type, m_BlockLabel);
    std::lock_guard<std::mutex> lock(m_DecompressorMutex);
    if (!m_Decompressors[type])
        m_Decompressors[type] = CreateDecompressor(type, m_BlockLabel);
    return m_Decompressors[type];
}

bool ArchiveStorageReader::FindBlock(uint64_t position, size_t& block) const
{
    if (m_UncompressedStarts.empty())
        return false;
    const uint64_t* begin = m_UncompressedStarts.begin();
    // Finds the first start beyond the position; the block before it holds the position. With
    // starts 0, 100, 200 and position 150 this points at 200, so the index is 1. Where empty
    // blocks share a start, the last of them is chosen.
    const uint64_t* first = std::upper_bound(begin, m_UncompressedStarts.end(), position);
    if (first == begin)
        return false;
    size_t index = (size_t)(first - begin) - 1;
    // The table of starts may be longer than the block list, so a position past the last block is
    // refused here.
    if (index >= m_Blocks.size())
        return false;
    block = index;
    return true;
}

// Stored bytes, counted from the start of the block data. A short read is a
// failure: the block would otherwise be handed on with bytes missing.
bool ArchiveStorageReader::ReadStored(uint64_t storedPosition, uint64_t size, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Held over both reads below, so the file cannot be used by another holder of this mutex
    // between the two halves of one request.
    ScopedMutexLock lock(m_FileMutex);
    if (!m_File.IsOpen())
        return false;
    if (m_WebSkip)
    {
        // The stream's 5 property bytes are followed by an 8-byte length that
        // the decoder must not see.
        uint64_t head = storedPosition < 5 ? std::min<uint64_t>(5 - storedPosition, size) : 0;
        if (head && ReadAtFully(m_File, m_DataOffset + storedPosition, head, out) != 0)
            return false;
        // A request for 20 bytes from 0 takes 5 bytes at 0 and then 15 at 13. A request from 10
        // has no head and reads at 18. If the head already covers the request, the remaining size
        // is 0, which counts as success.
        return ReadAtFully(m_File, m_DataOffset + storedPosition + head + 8, size - head, out + head) == 0;
    }
    return ReadAtFully(m_File, m_DataOffset + storedPosition, size, out) == 0;
}

bool ArchiveStorageReader::ReadStoredBlock(uint32_t block, dynamic_array<uint8_t>& destination)
{
    if (block >= m_Blocks.size())
        return false;
    const uint64_t stored = m_StoredStarts[block];
    const uint32_t size = m_Blocks[block].compressedSize;
    // A damaged table must not decide an allocation beyond the file.
    if (!StoredRangeInFile(stored, size))
        return false;
    destination.resize_uninitialized(size);
    return ReadStored(stored, size, destination.data());
}

bool ArchiveStorageReader::StoredRangeInFile(uint64_t storedPosition, uint64_t size)
{
    return StoredBytesInFile(storedPosition, size) == size;
}

uint64_t ArchiveStorageReader::StoredBytesInFile(uint64_t storedPosition, uint64_t size)
{
    ScopedMutexLock lock(m_FileMutex);
    if (!m_File.IsOpen())
        return 0;
    // Positions from 5 upwards are moved by the 8 skipped bytes, matching where ReadStored reads
    // them.
    const uint64_t start = m_DataOffset + storedPosition + (m_WebSkip && storedPosition >= 5 ? 8 : 0);
    const uint64_t fileSize = m_FileSize;
    // A sum smaller than one of its parts has wrapped around, which a damaged table can cause; it
    // counts as outside the file.
    if (start < storedPosition || start >= fileSize)
        return 0;
    uint64_t available = fileSize - start;
    // The skipped length field lies inside a range that starts below it.
    if (m_WebSkip && storedPosition < 5 && storedPosition + size > 5)
        available = available > 8 ? available - 8 : 0;
    return std::min(size, available);
}

bool ArchiveStorageReader::BlockExpansionPlausible(uint32_t block, uint64_t storedBytes)
{
    const ArchiveStorageBlock& b = m_Blocks[block];
    // Compared in 64 bits against the most this compression type can yield from the given stored
    // bytes, before anything is sized by the block's own claim.
    if ((uint64_t)b.uncompressedSize <= MaxDecompressedSize(TypeOf(b), storedBytes))
        return true;
    ErrorString(FormatString("The archive file %s is damaged: block %u cannot decode to %u bytes from %llu stored bytes.",
                             m_FileEntry.GetPath(), block, b.uncompressedSize, (unsigned long long)storedBytes));
    return false;
}

void ArchiveStorageReader::EndRecordStreaming(ArchiveCachedBlock& record)
{
    // Calling this on a record without an open stream does nothing, so callers need not check.
    // Clearing the pointer afterwards keeps a second call from ending the same stream twice.
    if (!record.streamContext)
        return;
    // Uses the type the stream was started with, not that of the record's current block, since the
    // record may be changing to another block.
    if (IDecompressor* d = GetDecompressor(record.streamType))
        d->EndStreaming(record.streamContext);
    record.streamContext = nullptr;
}

// Points a record at the start of a block without reading anything. The caller must have the
// record to itself, as the window, input and stream state are all replaced.
void ArchiveStorageReader::ResetRecord(ArchiveCachedBlock& record, uint32_t block)
{
    const ArchiveStorageBlock& b = m_Blocks[block];
    const uint32_t type = TypeOf(b);
    // The streamed flag has no effect on an uncompressed block, which needs no decoder state.
    const bool streamed = IsStreamed(b) && type != kCompressionNone;
    // An open stream is kept when the next block is streamed with the same type, and
    // StartStreaming then receives the existing context. Otherwise it is ended before streamType
    // is overwritten.
    if (record.streamContext && (!streamed || type != record.streamType))
        EndRecordStreaming(record);
    record.block = block;
    record.windowStart = 0;
    record.windowLength = 0;
    if (streamed)
    {
        if (IDecompressor* d = GetDecompressor(type))
            d->StartStreaming(&record.streamContext);
        // The LZMA decoder is told the output size separately, and this has to come after
        // StartStreaming because it works on the context.
        if (type == kCompressionLzma)
            LzmaDecompressor::SetStreamOutputSize(record.streamContext, b.uncompressedSize);
        record.streamType = type;
        m_Decompressions.fetch_add(1, std::memory_order_relaxed);
    }
    // Empty input and a zero count make the next StreamStep read from the first stored byte of the
    // block.
    record.input.clear();
    record.inputPosition = 0;
    record.storedRead = 0;
    record.stamp = ++m_UseStamp;
}

// Fills the window with the entire block. Returns 0 on success, -2 when stored bytes cannot be
// read and -1 when they cannot be decoded; the window length stays 0 on failure.
int ArchiveStorageReader::DecompressWhole(ArchiveCachedBlock& record)
{
    const ArchiveStorageBlock& b = m_Blocks[record.block];
    const uint64_t stored = m_StoredStarts[record.block];
    record.windowStart = 0;
    record.windowLength = 0;
    const uint32_t type = TypeOf(b);
    // Equal sizes mean the bytes were stored as they are, even if the flags name a compression
    // type, so no decoder is run.
    const bool plain = type == kCompressionNone || b.compressedSize == b.uncompressedSize;
    // Sizes from a damaged table must not decide how much is allocated: the
    // stored bytes have to be in the file, and no compression expands
    // beyond its bound.
    if (!StoredRangeInFile(stored, plain ? b.uncompressedSize : b.compressedSize))
        return -2;
    if (!plain && !BlockExpansionPlausible(record.block, b.compressedSize))
        return -1;
    // A buffer that is neither null nor the record's own storage belongs to the caller and is
    // written directly. Own storage may move when resized, so its pointer is fetched again.
    if (record.buffer == nullptr || record.buffer == record.storage.data())
    {
        record.storage.resize_uninitialized(b.uncompressedSize);
        record.buffer = record.storage.data();
    }
    if (plain)
    {
        if (!ReadStored(stored, b.uncompressedSize, record.buffer))
            return -2;
        record.windowLength = b.uncompressedSize;
        return 0;
    }
    IDecompressor* d = GetDecompressor(type);
    if (!d)
        return -1;
    record.input.resize_uninitialized(b.compressedSize);
    if (!ReadStored(stored, b.compressedSize, record.input.data()))
        return -2;
    m_Decompressions.fetch_add(1, std::memory_order_relaxed);
    size_t sourceSize = b.compressedSize, produced = b.uncompressedSize;
    // A decoder that reports success but yields another length is still treated as a failure, so a
    // window never claims bytes that were not produced.
    if (!d->DecompressMemory(record.input.data(), sourceSize, record.buffer, produced) || produced != b.uncompressedSize)
        return -1;
    record.windowLength = b.uncompressedSize;
    return 0;
}

// Decodes the next window of a streamed block, replacing the previous one. Returns 0 when the
// window is full, 1 when it came out shorter, -1 on a decoding failure and -2 on a read failure.
// The stream only moves forward, so earlier bytes need a restart through ResetRecord.
int ArchiveStorageReader::StreamStep(ArchiveCachedBlock& record, uint32_t stepSize)
{
    const ArchiveStorageBlock& b = m_Blocks[record.block];
    const uint64_t stored = m_StoredStarts[record.block];
    // Moves past the window delivered last time. With start 200 and length 100 the next window
    // begins at 300; after a reset both are 0.
    record.windowStart += record.windowLength;
    // The last window is cut to what remains of the block, and at its end this becomes 0, which
    // leaves an empty window and result 0.
    const uint32_t want = std::min<uint32_t>(stepSize, b.uncompressedSize - record.windowStart);
    if (record.buffer == nullptr || record.buffer == record.storage.data())
    {
        if (record.storage.size() < want)
            record.storage.resize_uninitialized(want);
        record.buffer = record.storage.data();
    }
    record.windowLength = 0;
    IDecompressor* d = GetDecompressor(TypeOf(b));
    if (!d)
        return -1;
    // Before the first bytes of a stream: what it claims to produce must be
    // within reach of the stored bytes the file holds, since the decoder's
    // window is sized by it.
    if (record.storedRead == 0 && record.windowStart == 0 &&
        !BlockExpansionPlausible(record.block, StoredBytesInFile(stored, b.compressedSize)))
        return -1;
    uint32_t produced = 0;
    int result = 0;
    while (produced < want)
    {
        // New stored bytes are fetched only after the old ones are used up, so overwriting the
        // input buffer loses nothing.
        if (record.inputPosition >= record.input.size() && record.storedRead < b.compressedSize)
        {
            // The first read holds at least the stream's property bytes,
            // which the decoder needs in one piece, however small the step.
            const uint32_t chunk = record.storedRead == 0 ? std::max<uint32_t>(stepSize, kStreamPropertyBytes) : stepSize;
            // Limited to the rest of this block, so the bytes of the following block are not fed
            // to the decoder.
            uint32_t n = std::min<uint32_t>(chunk, b.compressedSize - record.storedRead);
            record.input.resize_uninitialized(n);
            if (!ReadStored(stored + record.storedRead, n, record.input.data()))
            {
                result = -2;
                break;
            }
            record.storedRead += n;
            record.inputPosition = 0;
        }
        const uint32_t inputLeft = (uint32_t)record.input.size() - record.inputPosition;
        // The end is announced only once every stored byte is in hand and the
        // window reaches the end of the block.
        const bool finish = record.storedRead == b.compressedSize && record.windowStart + want == b.uncompressedSize;
        // The stored bytes have run out before the block's end, so the window stays short. At the
        // end the decoder is still called with no input, since it may hold output it has not
        // delivered.
        if (inputLeft == 0 && !finish)
        {
            result = 1;
            break;
        }
        // Both are in-out values: they go in as the space and input available and come back as the
        // amounts used.
        size_t consumed = inputLeft, out = want - produced;
        const uint8_t* source = inputLeft ? record.input.data() + record.inputPosition : nullptr;
        if (!d->DecompressStream(record.streamContext, source, consumed, record.buffer + produced, out, finish))
        {
            result = -1;
            break;
        }
        // Without progress on either side the loop would repeat the same call forever.
        if (consumed == 0 && out == 0)
        {
            result = 1;
            break;
        }
        record.inputPosition += (uint32_t)consumed;
        produced += (uint32_t)out;
    }
    // Set on failure too, so the window covers exactly the bytes produced before the error.
    record.windowLength = produced;
    return result;
}

// The destination must have room for the block's full uncompressed size.
bool ArchiveStorageReader::ReadWholeBlock(uint32_t block, void* destination)
{
    const ArchiveStorageBlock& b = m_Blocks[block];
    if (TypeOf(b) == kCompressionNone)
        return ReadStored(m_StoredStarts[block], b.uncompressedSize, destination);
    // A block wanted whole goes straight into the caller's buffer and is not cached.
    ArchiveCachedBlock record;
    // An outside buffer makes both decoding paths write to it instead of the record's storage. The
    // record is local and not in the cache list, so it needs no record lock.
    record.buffer = static_cast<uint8_t*>(destination);
    ResetRecord(record, block);
    // For a streamed block one step of the full size yields the whole block in a single window.
    int result = IsStreamed(b) ? StreamStep(record, b.uncompressedSize) : DecompressWhole(record);
    // Needed on success and failure alike, since the local record holds the only pointer to the
    // stream context.
    EndRecordStreaming(record);
    return result == 0 && record.windowLength == b.uncompressedSize;
}

// Copies part of one block, going through the cache if it is compressed. The range must lie within
// the block. On failure, copied still tells how many leading bytes were delivered.
bool ArchiveStorageReader::ReadPartialBlock(uint32_t block, uint32_t offset, uint32_t count, uint8_t* destination, uint32_t& copied)
{
    copied = 0;
    const ArchiveStorageBlock& b = m_Blocks[block];
    if (TypeOf(b) == kCompressionNone)
    {
        // Uncompressed blocks map byte for byte to the file, so the range is read directly and not
        // cached.
        if (!ReadStored(m_StoredStarts[block] + offset, count, destination))
            return false;
        copied = count;
        return true;
    }
    ArchiveCachedBlock* record = FindCachedBlock(block, offset);
    if (!record)
    {
        int result = 0;
        record = AcquireCachedBlock(block, result);
        if (!record)
            return false;
    }
    bool ok = true;
    while (copied < count)
    {
        const uint32_t needed = offset + copied;
        // Steps forward until the window covers the needed byte. Blocks decoded whole have a
        // window over the entire block, so they do not enter this loop.
        while (ok && record->windowStart + record->windowLength <= needed)
        {
            int result = StreamStep(*record, kStreamStepSize);
            // A window that cannot be filled is a failure, not a short success.
            if (result < 0 || record->windowLength == 0)
                ok = false;
        }
        if (!ok)
            break;
        // With windows of 100 bytes, offset 250 and count 100, the window at 200 gives min(100,
        // 200 + 100 - 250) = 50 bytes, and the one at 300 gives the other 50.
        const uint32_t n = std::min(count - copied, record->windowStart + record->windowLength - needed);
        std::memcpy(destination + copied, record->buffer + (needed - record->windowStart), n);
        copied += n;
    }
    // Reached after a failure as well; otherwise the record would stay pinned and could not be
    // reused.
    ReleaseCachedBlock(record);
    return ok;
}

// Fails if the position lies in no block. A range running past the last block succeeds with fewer
// bytes, so callers have to look at bytesRead.
bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    size_t block;
    if (m_UncompressedStarts.empty() || !FindBlock(position, block))
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    bool first = true;
    for (; block < m_Blocks.size() && done < size; ++block)
    {
        const ArchiveStorageBlock& b = m_Blocks[block];
        const uint32_t offset = first ? (uint32_t)(position - m_UncompressedStarts[block]) : 0;
        first = false;
        // The minimum is taken in 64 bits and is bounded by the block's size, so narrowing it
        // loses nothing. For blocks of 100, a read of 200 from 150 becomes 50, 100 and 50 bytes.
        const uint32_t count = (uint32_t)std::min<uint64_t>(size - done, b.uncompressedSize - offset);
        if (count == 0)
            continue;
        uint32_t got = 0;
        bool ok;
        // Blocks covered in full skip the cache; the partly covered ones at either end go through
        // it.
        if (offset == 0 && count == b.uncompressedSize)
        {
            ok = ReadWholeBlock((uint32_t)block, out + done);
            got = ok ? count : 0;
        }
        else
        {
            ok = ReadPartialBlock((uint32_t)block, offset, count, out + done, got);
        }
        // Added before the failure check, so bytesRead includes what a failing block still
        // delivered.
        done += got;
        if (!ok)
        {
            if (bytesRead)
                *bytesRead = done;
            return false;
        }
        if (got < count)
            break;
    }
    if (done > 0 && !m_DirectoryLoaded)
        CollectLegacyDirectory(position, destination, done);
    if (bytesRead)
        *bytesRead = done;
    return true;
}

// ---------------------------------------------------------------------------

ArchiveCachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t offsetInBlock)
{
    std::unique_lock<std::mutex> lock(m_CacheMutex);
    for (ArchiveCachedBlock* record : m_CachedBlocks)
    {
        if (record->block != block)
            continue;
        if (!IsStreamed(m_Blocks[block]))
        {
            // Another thread may still be filling it: wait for its lock.
            record->readers.fetch_add(1);
            m_CacheChanged.wait(lock, [record] { return record->lock.load() == 0; });
            // The block changes during the wait if filling it failed; the pin is then returned and
            // the caller goes on to acquire a record.
            if (record->block != block)
            {
                record->readers.fetch_sub(1);
                m_CacheChanged.notify_all();
                return nullptr;
            }
            record->stamp = ++m_UseStamp;
            return record;
        }
        int32_t expected = 0;
        // A streamed record in use is passed over without waiting, so the same block may have
        // several records at different positions.
        if (record->lock.compare_exchange_strong(expected, 1))
        {
            // The window cannot go back, so an offset before it is no match. An offset exactly at
            // its end matches, because the next step begins there.
            if (offsetInBlock >= record->windowStart && offsetInBlock <= record->windowStart + record->windowLength)
            {
                record->readers.fetch_add(1);
                record->stamp = ++m_UseStamp;
                return record;
            }
            record->lock.store(0);
        }
    }
    return nullptr;
}

// Supplies a pinned record with the block's first window, or the whole block if it is not
// streamed. On null, result holds the failure code.
ArchiveCachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t block, int& result)
{
    const bool streamed = IsStreamed(m_Blocks[block]);
    std::unique_lock<std::mutex> lock(m_CacheMutex);
    ArchiveCachedBlock* victim = nullptr;
    for (;;)
    {
        // A thread that missed the same block a moment ago may have started
        // filling it: share that record rather than decompress twice.
        if (!streamed)
        {
            for (ArchiveCachedBlock* record : m_CachedBlocks)
            {
                if (record->block != block)
                    continue;
                record->readers.fetch_add(1);
                m_CacheChanged.wait(lock, [record] { return record->lock.load() == 0; });
                if (record->block == block)
                {
                    record->stamp = ++m_UseStamp;
                    result = 0;
                    return record;
                }
                record->readers.fetch_sub(1);
                // Other threads may have changed the list during the wait, so the loop is left
                // instead of continued with old iterators.
                break;
            }
        }
        // Blocks stay cached for later readers: a new record while below the
        // cap, else the least recently used one that nobody holds.
        if (m_CachedBlocks.size() < kMaxCachedBlocks)
        {
            victim = NewFileObject<ArchiveCachedBlock>(m_BlockLabel);
            m_CachedBlocks.push_back(victim);
            break;
        }
        for (ArchiveCachedBlock* record : m_CachedBlocks)
            if (record->readers.load() == 0 && record->lock.load() == 0 && (!victim || record->stamp < victim->stamp))
                victim = record;
        if (victim)
            break;
        // Every record is held, so wait for a change. The search then starts over, as another
        // thread may have brought in the wanted block meanwhile.
        m_CacheChanged.wait(lock);
    }
    // Set before the mutex is released, so other threads find the new block number together with
    // its lock.
    victim->lock.store(1);
    victim->buffer = victim->storage.data();
    ResetRecord(*victim, block);
    // The record had no readers when chosen or is new, so the count can be set outright to this
    // thread's one.
    victim->readers.store(1);
    // Reading and decoding run without the cache mutex, so other blocks stay available; the
    // record's lock and reader count protect it meanwhile.
    lock.unlock();

    result = streamed ? StreamStep(*victim, kStreamStepSize) : DecompressWhole(*victim);

    lock.lock();
    // A streamed block may start with a short window, which ReadPartialBlock continues from; a
    // block decoded whole must be complete.
    if (result >= 0 && (streamed || result != 1))
    {
        if (!streamed)
        {
            // A whole block is read-only from here on, so its waiters are let in. A streamed
            // record stays locked until ReleaseCachedBlock.
            victim->lock.store(0);
            m_CacheChanged.notify_all();
        }
        return victim;
    }
    // Dropped so that a later read tries again; waiting readers give up.
    EndRecordStreaming(*victim);
    victim->block = ArchiveCachedBlock::kNoBlock;
    // Takes off only this thread's count, because waiting readers have added their own and remove
    // them when they wake.
    victim->readers.fetch_sub(1);
    victim->lock.store(0);
    m_CacheChanged.notify_all();
    return nullptr;
}

void ArchiveStorageReader::ReleaseCachedBlock(ArchiveCachedBlock* record)
{
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    record->readers.fetch_sub(1);
    // Only streamed records are still locked at this point. The block number is tested first, as
    // kNoBlock must not be used as an index.
    if (record->block != ArchiveCachedBlock::kNoBlock && IsStreamed(m_Blocks[record->block]))
        record->lock.store(0);
    // Threads waiting for a free record check again once the reader count has dropped.
    m_CacheChanged.notify_all();
}

void ArchiveStorageReader::FreeCachedBlocks()
{
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    // Neither locks nor reader counts are looked at, so no thread may hold or wait for a record
    // when this runs.
    for (ArchiveCachedBlock* record : m_CachedBlocks)
    {
        EndRecordStreaming(*record);
        DeleteFileObject(record, m_BlockLabel);
    }
    m_CachedBlocks.clear();
}

size_t ArchiveStorageReader::GetCachedBlockCount()
{
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    size_t n = 0;
    // Records left empty by a failed fill stay in the list but are not counted. A streamed block
    // with several records counts once for each.
    for (ArchiveCachedBlock* record : m_CachedBlocks)
        n += record->block != ArchiveCachedBlock::kNoBlock;
    return n;
}

bool ArchiveStorageReader::HasCachedBlock(uint32_t block)
{
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    // Also true while the block is still being filled, since its number is set before decoding
    // starts.
    for (ArchiveCachedBlock* record : m_CachedBlocks)
        if (record->block == block)
            return true;
    return false;
}

// ---------------------------------------------------------------------------

void ArchiveStorageReader::CollectLegacyDirectory(uint64_t position, const void* data, uint64_t size)
{
    ScopedMutexLock lock(m_FileMutex);
    // Read tested this without the mutex, so another thread may have finished the directory in
    // between.
    if (m_DirectoryLoaded)
        return;
    // The first piece is parsed straight from the caller's buffer; if it holds the whole
    // directory, no copy is made.
    if (position == 0 && !m_DirectoryCollector)
    {
        FileEntryData entry = CreateMemoryFileEntry(kMemTempAlloc, kFileOpenRead, const_cast<void*>(data), size, false);
        FileAccessor list;
        if (list.Open(entry, kFileOpenRead) && ReadLegacyDirectory(list) == 0)
            m_DirectoryLoaded = true;
        list.Close();
        if (m_DirectoryLoaded)
            return;
    }
    if (!m_DirectoryCollector)
        m_DirectoryCollector = NewFileObject<MemoryFile>(kMemFile, kMemFile, nullptr, kFileOpenReadWrite);
    // Only data starting at or beyond the collected end is added, so repeated reads of the
    // beginning change nothing.
    if (position < m_DirectoryCollector->Size())
        return;
    uint64_t written = 0;
    m_DirectoryCollector->WriteAt(position, size, data, &written);
    FileEntryData entry = CreateIFileEntry(kMemFile, m_DirectoryCollector, false);
    FileAccessor list;
    // Parsing is tried again after each added piece, until the collected bytes are enough.
    if (list.Open(entry, kFileOpenRead) && ReadLegacyDirectory(list) == 0)
        m_DirectoryLoaded = true;
    list.Close();
    if (m_DirectoryLoaded)
    {
        // The accessor reads through the collector, so it is closed before the collector is
        // deleted.
        DeleteFileObject(m_DirectoryCollector, kMemFile);
        m_DirectoryCollector = nullptr;
    }
}

// Answers where a node's bytes lie in the real file, so they can be read there directly. The
// outputs are written only on success.
bool ArchiveStorageReader::GetFileLocation(const ArchiveNode& node, core::string& realPath, uint64_t& offset, uint64_t& size)
{
    FileEntryData entry(m_FileEntry);
    core::string path(kMemFile);
    uint64_t base = 0, fileSize = 0;
    if (!entry.handler || !entry.handler->GetFileLocation(entry, path, base, fileSize))
        return false;
    size_t first, last;
    // The last byte is used rather than the end: with blocks of 100, a node of 100 bytes at 0 ends
    // at 99 and does not involve the next block. The size test avoids wrapping below zero for an
    // empty node.
    const uint64_t lastByte = node.size ? node.offset + node.size - 1 : node.offset;
    if (!FindBlock(node.offset, first) || !FindBlock(lastByte, last))
        return false;
    for (size_t i = first; i <= last; ++i)
        if (TypeOf(m_Blocks[i]) != kCompressionNone)
            return false;
    realPath = path;
    // The last term moves from uncompressed to stored positions. If the first block starts at 100
    // uncompressed and 60 stored, a node at 130 lies at stored position 90.
    offset = base + m_DataOffset + node.offset + (m_StoredStarts[first] - m_UncompressedStarts[first]);
    size = node.size;
    return true;
}
