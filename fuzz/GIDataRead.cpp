// Arbitrary bytes as every kind of GI data file, each read through the
// engine's paged stream over the memory file system the way a scene's GI
// data loads. Damaged lengths and counts must fail the read before they size
// anything; what a reader accepts holds only blocks inside the file, and
// everything is freed through the kit again.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/GIKit/EnlightenRecords.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"
#include "Runtime/Logging/LogSystem.h"
#include "fuzz/FuzzInputFile.h"
#include "testing/ProgramEngine.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

// Length of the current input and the upper bound for the size checks below. It lives at file
// scope because the reader lambdas capture nothing, so it must be set before the first of them
// runs.
size_t s_Size = 0;

void CheckBlock(const Enlighten::DataBlock& block)
{
    // The pointer must be null exactly when the length is below 1: length 0 with a pointer aborts,
    // and so does length 12 without one.
    if (block.m_Length < 0 || size_t(block.m_Length) > s_Size || (block.m_DataStart == nullptr) != (block.m_Length < 1))
        std::abort();
}

// Opens the file anew for each reader, so each starts at the first byte however far the one before
// it got.
template<class Read>
void WithStream(const char* path, Read read)
{
    FileAccessor file;
    if (!file.OpenPath(path, kFileOpenRead))
        return;
    {
        // The inner scope ends the stream before the file it was built on is closed.
        VezozGeoStream stream(file);
        read(stream);
    }
    file.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    s_Size = size;
    // Stays alive until the function returns, since its destructor deletes the file that every
    // stream below opens.
    FuzzInputFile input("mem:/fuzz/gi.bin", data, size);
    if (!input.Written())
        return 0;
    const char* path = input.Path();

    WithStream(path, [](VezozGeoStream& s) {
        if (Enlighten::InputWorkspace* r = ReadInputWorkspace(s, -1))
        {
            for (const Enlighten::DataBlock* b : {&r->m_Main, &r->m_Optional2, &r->m_Optional8, &r->m_Optional16})
                CheckBlock(*b);
            Enlighten::DestroyInputWorkspace(r);
        }
    });
    WithStream(path, [](VezozGeoStream& s) {
        if (Enlighten::RadSystemCore* r = ReadRadSystemCore(s, 4))
        {
            for (const Enlighten::DataBlock* b : {&r->m_Main, &r->m_Optional8, &r->m_Optional4, &r->m_Optional1})
                CheckBlock(*b);
            // The read was asked for 4, so m_Optional4 may hold data, but m_Optional8 and
            // m_Optional1 must stay empty.
            if (r->m_Optional8.m_DataStart != nullptr || r->m_Optional1.m_DataStart != nullptr)
                std::abort();
            Enlighten::DestroyRadSystemCore(r);
        }
    });
    WithStream(path, [](VezozGeoStream& s) {
        if (Enlighten::RadProbeSetCore* r = ReadRadProbeSetCore(s, -1))
        {
            for (const Enlighten::DataBlock& b : r->m_Blocks)
                CheckBlock(b);
            Enlighten::DestroyRadProbeSetCore(r);
        }
    });
    WithStream(path, [](VezozGeoStream& s) {
        if (Enlighten::ClusterAlbedoWorkspaceMaterialData* r = ReadClusterAlbedoWorkspaceMaterialData(s))
        {
            CheckBlock(r->m_First);
            CheckBlock(r->m_Second);
            Enlighten::DestroyClusterAlbedoWorkspaceMaterialData(r);
        }
    });
    WithStream(path, [](VezozGeoStream& s) {
        int32_t length = 0;
        // This reader returns bare memory with its length on the side, so the bound is checked by
        // hand and the memory freed directly.
        if (void* vis = ReadVisibilityData(s, &length))
        {
            if (length < 0 || size_t(length) > s_Size)
                std::abort();
            GEO_ALIGNED_FREE(vis, "vis");
        }
    });
    WithStream(path, [](VezozGeoStream& s) {
        ChartIndexMap* map = ChartIndexMap::Create(0, 0);
        // The factors are widened first: 65536 by 65536 would wrap to 0 in 32 bits and pass. An
        // accepted 8 by 8 map needs at least 256 bytes of input.
        if (map != nullptr && ChartIndexMap::Read(*map, s) && uint64_t(map->m_Width) * uint64_t(map->m_Height) * 4 > s_Size)
            std::abort();
        // Runs after a refused read too, because the map was created before reading.
        ChartIndexMap::Destroy(map);
    });
    WithStream(path, [](VezozGeoStream& s) {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        // Counts 16 bytes per position, so three accepted positions need at least 48 bytes of
        // input.
        if (positions != nullptr && ProbeSetPositions::Read(*positions, s) && positions->GetPositions().size() * 16 > s_Size)
            std::abort();
        ProbeSetPositions::Destroy(positions);
    });
    WithStream(path, [](VezozGeoStream& s) {
        Enlighten::RGBXTexture texture;
        if (texture.Read(s, ~0u) && uint64_t(texture.GetWidth()) * uint64_t(texture.GetHeight()) * 4 > s_Size)
            std::abort();
    });
    WithStream(path, [](VezozGeoStream& s) {
        Geo::GeoByteBuffer all;
        // A successful read from a fresh stream must return the whole input, neither short nor
        // padded.
        if (s.ReadToEnd(all) && all.Size() != s_Size)
            std::abort();
    });
    return 0;
}
