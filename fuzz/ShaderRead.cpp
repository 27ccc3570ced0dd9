// Arbitrary bytes as a stored Shader (the binary read, or the read under the
// shader's own type tree) on one of the devices' renderers, or as a
// sub-program blob whose entries are each read. A damaged shader or entry
// is refused with a logged reason; nothing reads past its bytes.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/BinarySubProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    void ReadEntries(const dynamic_array<uint8_t>& blob)
    {
        for (uint32_t i = 0; i < 64; ++i)
        {
            const uint8_t* entry = nullptr;
            uint32_t length = 0;
            if (!GetSubProgramBlobEntry(blob, i, entry, length))
                break;
            uint32_t codeOffset = 0;
            GetBinarySubProgramType(entry, entry + length);
            ReadBinarySubProgram(entry, entry + length, codeOffset);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    if ((mode & 3) == 2)
    {
        ReadEntries(bytes);
        return 0;
    }

    static const int32_t kRenderers[4] = {4, 8, 11, 16};
    Shader::SetRendererOverrideForReads(kRenderers[(mode >> 2) & 3]);
    Shader* shader = CreateObjectOfType<Shader>();
    MemoryCacheReader source(bytes);
    if ((mode & 3) == 1)
    {
        static TypeTree* tree = nullptr;
        if (tree == nullptr)
        {
            tree = new TypeTree();
            GenerateObjectTypeTree(*shader, *tree, 0);
        }
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree->Root(), 0, bytes.size(), 0);
        reader.BeginTransfer("Base", "Shader", nullptr, kAcceptAnyType);
        shader->TransferTypeTreeRead(reader);
        reader.EndTransfer();
        reader.End();
    }
    else
    {
        BinaryReadVisitor reader(0, kMemDefault);
        reader.Begin(&source, 0, bytes.size());
        shader->TransferBinaryRead(reader);
        reader.End();
    }
    ReadEntries(shader->GetSubProgramBlobData());
    DestroySingleObject(shader);
    Shader::SetRendererOverrideForReads(-1);
    return 0;
}
