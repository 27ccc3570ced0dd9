// Reads arbitrary bytes as a stored type tree (blob and legacy forms, both
// byte orders) and, under the tree read, the rest of the bytes as an object.

#include <cstddef>
#include <cstdint>

#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
// The fields cover plain numbers, a string, arrays of numbers, strings and structs, and nested
// structs, so one record takes the reader through many kinds of stored node.
struct FuzzRecord
{
    int32_t count = 0;
    bool flag = false;
    float value = 0.0f;
    core::string name;
    dynamic_array<int32_t> numbers;
    dynamic_array<core::string> words;
    Vector3f position;
    ColorRGBA32 packed;
    dynamic_array<Vector2f> points;

    static const char* GetTypeString() { return "FuzzRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(count);
        TRANSFER(flag);
        transfer.Align();
        TRANSFER(value);
        TRANSFER(name);
        TRANSFER(numbers);
        TRANSFER(words);
        TRANSFER(position);
        TRANSFER(packed);
        TRANSFER(points);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer calls this function many times in one process, so the registration runs once,
    // before the first read.
    RunOncePerProcess([] { RegisterAllowedTypeConversions(); });
    // The mode byte must exist; with size 1 the tree reader gets an empty range.
    if (size < 1)
        return 0;
    // Bits 0-1 index versions, bit 2 is the tree reader's flag and bit 3 swaps the object's byte
    // order: 13 gives version 10 with both set.
    const uint8_t mode = data[0];
    const uint8_t* begin = data + 1;
    const uint8_t* end = data + size;
    const int versions[4] = {17, 10, 9, 3};
    TypeTree tree;
    const uint8_t* cursor = begin;
    if (!ReadTypeTree(tree, cursor, end, versions[mode & 3], (mode & 4) != 0))
        return 0;

    dynamic_array<uint8_t> objectBytes;
    // The object starts where the tree reader left the cursor, and may be empty.
    objectBytes.assign(cursor, end);
    FuzzRecord record;
    MemoryCacheReader source(objectBytes);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, tree.Root(), 0, objectBytes.size(), (mode & 8) ? kStoredByteOrderSwapped : 0);
    reader.TransferRoot(record, "FuzzRecord");
    reader.End();
    return 0;
}
