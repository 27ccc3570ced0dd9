#include "Runtime/File/ResourceImage.h"

#include <cstring>

#include "Runtime/File/FileFunctions.h"
#include "Runtime/Logging/LogAssert.h"

ResourceImage::ResourceImage(const core::string& path) : m_Buffer(nullptr), m_Size(0), m_Loaded(false)
{
    m_Size = (uint32_t)GetFileLength(path);
    m_Buffer = static_cast<uint8_t*>(AllocateWithLabel(m_Size, kMemResource, 16));
    m_Loaded = ReadFromFile(path, m_Buffer, 0, m_Size);
    if (!m_Loaded)
    {
        if (m_Size)
            std::memset(m_Buffer, 0, m_Size);
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage() { FreeWithLabel(m_Buffer, kMemResource); }
