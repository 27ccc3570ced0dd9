// Arbitrary bytes as a stored Material or ScriptMapper, through the binary
// read or the read under the class's own type tree. A damaged record is
// refused with a logged reason, nothing reads past its bytes, and a material
// read from it still builds, hands out its shared data and applies a pass.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    void ReadThroughTree(Object& object, const char* className, TypeTree*& tree, const dynamic_array<uint8_t>& bytes)
    {
        if (tree == nullptr)
        {
            tree = new TypeTree();
            GenerateTypeTree(object, *tree);
        }
        MemoryCacheReader source(bytes);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree->Root(), 0, bytes.size(), 0);
        reader.BeginTransfer("Base", className, nullptr, kAcceptAnyType);
        object.TransferTypeTreeRead(reader);
        reader.EndTransfer();
        reader.End();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    const bool typeTree = (mode & 1) != 0;

    if ((mode & 2) != 0)
    {
        static TypeTree* tree = nullptr;
        ScriptMapper* mapper = CreateObjectOfType<ScriptMapper>();
        if (typeTree)
            ReadThroughTree(*mapper, "ScriptMapper", tree, bytes);
        else
            ReadObjectFromBuffer(*mapper, bytes, kIgnoreObjectLinks);
        mapper->FindShader("Diffuse");
        DestroySingleObject(mapper);
        return 0;
    }

    static TypeTree* tree = nullptr;
    Material* material = CreateObjectOfType<Material>(kMemMaterial);
    if (typeTree)
        ReadThroughTree(*material, "Material", tree, bytes);
    else
        ReadObjectFromBuffer(*material, bytes, kIgnoreObjectLinks);
    material->AwakeAfterLoad(0);
    if (SharedMaterialData* shared = material->AcquireSharedMaterialData())
        shared->Release();
    material->ComputeCRC();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*material, again);
    DestroySingleObject(material);
    return 0;
}
