// Opens arbitrary bytes as a serialized file from memory and walks the tables
// it accepted. A damaged file must be refused with a load result, never read
// outside its buffers, loop without end or allocate beyond what its bytes can
// describe.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"

static bool Quiet(int, const char*, va_list) { return false; }

namespace
{
// The file frees its source under its own label; the bytes stay the caller's.
class BorrowedReader : public MemoryCacheReader
{
public:
    explicit BorrowedReader(const dynamic_array<uint8_t>& bytes) : MemoryCacheReader(bytes) {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogOutputHook(&Quiet);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);

    SerializedFile* file = CreateSerializedFile(kMemSerialization);
    void* memory = AllocateWithLabel(sizeof(BorrowedReader), kMemSerialization, alignof(BorrowedReader));
    BorrowedReader* reader = new (memory) BorrowedReader(bytes);
    const int result = file->InitializeReadFromSource(reader, nullptr, 0, 0, -1);
    if (result == 0)
    {
        uint64_t sum = 0;
        for (const ObjectTableEntry& entry : file->GetObjects())
        {
            sum += entry.byteStart + entry.byteSize;
            if (entry.typeIndex >= file->GetTypes().size())
                __builtin_trap();
            if (file->FindObject(entry.pathID) != &entry)
                __builtin_trap();
        }
        for (const StoredTypeRecord& type : file->GetTypes())
            if (type.typeTree)
                sum += type.typeTree->NodeCount();
        for (const ExternalFileReference& external : file->GetExternals())
            sum += external.pathName.size();
        (void)sum;
    }
    file->Release();
    return 0;
}
