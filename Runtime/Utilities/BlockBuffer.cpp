#include "Runtime/Utilities/BlockBuffer.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

char* BlockBuffer::NextWriteRange(BlockBuffer& buffer, char*& position, bool needRoom)
{
    if (!buffer.blocks.empty() && position != nullptr)
    {
        Block& last = buffer.blocks.back();
        last.used = static_cast<size_t>(position - last.data);
    }

    if (!buffer.blocks.empty())
    {
        Block& last = buffer.blocks.back();
        if (!needRoom || last.used < last.size)
        {
            position = last.data + last.size;
            return last.data + last.used;
        }
    }

    // A zero block size would never make room.
    size_t size = buffer.blockSize != 0 ? static_cast<size_t>(buffer.blockSize) : 1;
    char* data = static_cast<char*>(AllocateWithLabel(size, buffer.GetLabel(), 16));
    if (data == nullptr)
    {
        position = nullptr;
        return nullptr;
    }
    if (!buffer.blocks.empty())
        buffer.committedLength += buffer.blocks.back().used;
    buffer.blocks.push_back(Block{data, 0, size});
    position = data + size;
    return data;
}

void BlockBuffer::Append(BlockBuffer& buffer, const void* bytes, size_t length)
{
    if (length == 0)
        return;
    const char* src = static_cast<const char*>(bytes);
    char* end = nullptr;
    char* cursor = NextWriteRange(buffer, end, true);
    while (cursor != nullptr)
    {
        size_t room = static_cast<size_t>(end - cursor);
        size_t n = room < length ? room : length;
        std::memcpy(cursor, src, n);
        cursor += n;
        src += n;
        length -= n;
        if (length == 0)
            break;
        end = cursor;
        cursor = NextWriteRange(buffer, end, true);
    }
    if (cursor != nullptr)
        NextWriteRange(buffer, cursor, false);
}

void BlockBuffer::AppendCString(BlockBuffer& buffer, const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    Append(buffer, text, std::strlen(text));
}

core::string BlockBuffer::ToString(const BlockBuffer& buffer, MemLabelId label)
{
    core::string result(label);
    result.reserve(buffer.Size());
    for (size_t i = 0; i < buffer.blocks.size(); ++i)
        result.append(buffer.blocks[i].data, buffer.blocks[i].used);
    return result;
}

void BlockBuffer::Destroy(BlockBuffer& buffer)
{
    for (size_t i = 0; i < buffer.blocks.size(); ++i)
        FreeWithLabel(buffer.blocks[i].data, buffer.GetLabel());
    buffer.blocks.clear_dealloc();
    buffer.committedLength = 0;
}
