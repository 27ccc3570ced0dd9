/*
 * Gives the block source and sink interfaces a default whole-memory access, which logs an error
 * and returns null unless a subclass overrides it.
 */
#include "Runtime/File/CacheReaderBase.h"

#include "Runtime/Logging/LogAssert.h"

CacheReaderBase::~CacheReaderBase() {}

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

CacheWriterBase::~CacheWriterBase() {}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
