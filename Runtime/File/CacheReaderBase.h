#pragma once
// The block source interface of the cached reader.
#include "Runtime/Utilities/CoreString.h"

// A block source for CachedReader: data seen one block at a time.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();

    // Copies size bytes from an absolute position, past the block cache;
    // false when they could not all be read.
    virtual bool DirectRead(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes a block available: begin and one past its last valid byte (the
    // last block is shorter). False when its bytes could not be read; the
    // block is then empty (begin == end).
    virtual bool LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void UnlockBlock(int32_t blockIndex) = 0;
    virtual uint64_t BlockSize() const = 0;
    virtual core::string PathName() const = 0;
    virtual uint64_t FileLength() const = 0;
    // The whole content when it lies in one piece of memory; sources that
    // have none log an error and return null.
    virtual void* GetAddressOfMemory();
};

// A block sink for CachedWriter.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();

    // The writer has finished at total length size.
    virtual bool CompleteWriting(uint64_t size) = 0;
    // Makes a block writable, growing the sink as needed.
    virtual void LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void UnlockBlock(int32_t blockIndex) = 0;
    virtual uint64_t BlockSize() const = 0;
    virtual core::string PathName() const = 0;
    virtual void* GetAddressOfMemory();
};
