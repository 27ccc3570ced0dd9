// Runs the texture upload jobs on requests whose sizes, formats, mip counts
// and skip counts come from the input, after the checks the upload applies
// to every request. A request whose data is shorter than its chain, or
// whose targets lie outside its buffer, is refused with an error; no job
// reads or writes past the buffer.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "testing/ProgramEngine.h"

namespace
{
    struct Reader
    {
        const uint8_t* data;
        size_t size;
        int32_t Next(int32_t bytes)
        {
            int32_t v = 0;
            for (int32_t i = 0; i < bytes && size > 0; ++i, ++data, --size)
                v |= (int32_t)*data << (8 * i);
            return v;
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    Reader in{data, size};
    const int32_t selector = in.Next(1);
    const int32_t width = in.Next(2) & 0x3FF, height = in.Next(2) & 0x3FF;
    const int32_t format = in.Next(1), mips = in.Next(1), dimension = (selector & 1) ? 4 : 2;
    const int32_t mipSkip = in.Next(1) & 15, imageCount = 1 + (in.Next(1) & 7);
    const uint32_t dataSize = (uint32_t)in.Next(3);
    const uint32_t room = (uint32_t)in.Next(3);
    if ((uint64_t)dataSize * imageCount + room > (1u << 22))
        return 0;
    std::vector<uint8_t> buffer((size_t)dataSize * imageCount + room);
    const size_t fill = std::min(buffer.size(), in.size);
    if (fill > 0)
        std::memcpy(buffer.data(), in.data, fill);

    TextureUploadRequest request;
    request.readBuffer = request.data = buffer.data();
    request.readSize = (uint64_t)dataSize * imageCount;
    request.bufferSize = buffer.size();
    request.dataSize = dataSize;
    request.faceSize = dimension == 4 ? dataSize / 6 : 0;
    request.imageCount = imageCount;
    request.dataWidth = request.gpuWidth = width;
    request.dataHeight = request.gpuHeight = height;
    request.format = format;
    request.mipSkip = mipSkip;
    request.packedSettings = TextureUploadSettings::Pack(mips, 1, dimension, (selector & 2) ? 6 : 0, 1, 0, 0, 0);
    if (selector & 4)
    {
        // Two targets placed in the room behind the data, sized by the input.
        request.flags = kTextureUploadNeedsConversion;
        const int32_t tw = 1 + (selector >> 3 & 3) * width, th = 1 + (selector >> 5 & 3) * height;
        const uint64_t half = room / 2;
        request.paddedBlock = TextureUploadImage{buffer.data() + request.readSize, half, tw, th, imageCount, format, mips};
        request.uploadBlock = TextureUploadImage{buffer.data() + request.readSize + half, room - half, tw, th, imageCount, 4, mips};
    }
    if (!CheckUploadRequest(request))
        return 0;
    ScheduleChosenUploadJob(request, nullptr);
    if (request.convertedBuffer != nullptr)
        FreeWithLabel(request.convertedBuffer, kMemTempJobAlloc);
    return 0;
}
