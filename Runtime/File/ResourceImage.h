#pragma once
// A whole file in memory for the serialized-file reader.
#include "Runtime/Utilities/CoreString.h"

// A whole file read into memory for the serialized-file reader.
class ResourceImage
{
public:
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();

    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetSize() const { return m_Size; }
    // False when the file could not be read completely; the buffer then
    // holds zeros, never stale or uninitialised bytes.
    bool IsLoaded() const { return m_Loaded; }

private:
    uint8_t* m_Buffer;
    uint32_t m_Size;
    bool m_Loaded;
};
