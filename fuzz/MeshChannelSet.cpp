// Calls the mesh's channel and index setters as scripts reach them, with
// arbitrary channels, formats, dimensions, counts and array lengths. The
// first bytes choose: setter (bit 0 of byte 0: indices), channel, format,
// dimension, the count (2 bytes, signed), the element size of the array
// (byte 6: 1, 4, 8, 12 or 16) and whether it is null (bit 1 of byte 0); the
// rest fills the array. A count the array cannot hold must be refused with
// an error and leave the mesh as it was; nothing is read past the array.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "testing/GameProgramEngine.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Mesh.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    int s_Errors = 0;
    void CountErrors(void*, const LogEntry& entry, LogType, bool)
    {
        if ((entry.mode & kLogModeError) != 0)
            ++s_Errors;
    }

    void Start()
    {
        StartProgramEngine(GameProgram::EngineOptionsThrough(GameProgram::kCoreModuleAssembly));
        MonoManager* manager = CreateObjectOfType<MonoManager>(kMemBaseObject);
        SetManagerInSlot(kMonoManagerSlot, manager);
        manager->GetAssemblyNames() = {"VezozEngine.dll", "VezozEngine.CoreModule.dll"};
        manager->AwakeAfterLoad(0);
        RegisterLogCallback(&CountErrors, nullptr);
    }

    // An array of `bytes` bytes with elements of `elementSize`.
    mrt::Ref<mrt::ArrayBase> MakeArray(int elementSize, size_t bytes, const uint8_t* data)
    {
        const int32_t length = (int32_t)(bytes / (size_t)elementSize);
        mrt::Ref<mrt::ArrayBase> array;
        switch (elementSize)
        {
            case 1: array = mrt::Array<uint8_t>::New(length); break;
            case 4: array = mrt::Array<int32_t>::New(length); break;
            case 8: array = mrt::Array<VezozEngine::Vector2>::New(length); break;
            case 12: array = mrt::Array<VezozEngine::Vector3>::New(length); break;
            default: array = mrt::Array<VezozEngine::Vector4>::New(length); break;
        }
        if (length > 0)
            std::memcpy(array->Data(), data, (size_t)length * (size_t)elementSize);
        return array;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOncePerProcess([] { Start(); });
    if (size < 7)
        return 0;
    const bool indices = (data[0] & 1) != 0;
    const bool nullArray = (data[0] & 2) != 0;
    const int32_t channel = (int8_t)data[1];
    const int32_t format = data[2] % 4;
    const int32_t dim = (int8_t)data[3];
    const int32_t count = (int16_t)(data[4] | (data[5] << 8));
    static const int kSizes[5] = {1, 4, 8, 12, 16};
    const int elementSize = kSizes[data[6] % 5];
    const size_t payload = size - 7;

    ::Mesh* mesh = CreateObjectOfType<::Mesh>();
    const Vector3f quad[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(quad, 4);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0, 0);
    ScriptingObjectPtr managed = ScriptingWrapperForObject(mesh);
    mrt::Ref<mrt::ArrayBase> array = nullArray ? mrt::Ref<mrt::ArrayBase>() : MakeArray(elementSize, payload, data + 7);
    const uint64_t available = array ? (uint64_t)array->LongLength() * (uint64_t)array->ElementSize() : 0;

    s_Errors = 0;
    uint64_t needed;
    if (indices)
    {
        needed = (uint64_t)(count < 0 ? 0 : count) * 4;
        MeshBindings::SetIndicesImpl(managed.Get(), channel, format, array.Get(), count, (data[3] & 1) != 0, 0);
    }
    else
    {
        const uint64_t element = channel == 0 || channel == 1 ? 12 : channel == 2 ? 16 : channel == 3 ? (format != 0 ? 4 : 16)
                                                                                                        : (uint64_t)(4 * (dim < 0 ? 0 : dim));
        needed = (uint64_t)(count < 0 ? 0 : count) * element;
        MeshBindings::SetArrayForChannelImpl(managed.Get(), channel, format, dim, array.Get(), count);
    }
    // A count the array cannot hold: refused, logged, nothing changed.
    const bool settable = indices || (channel >= 0 && channel <= 3) || (channel >= 4 && channel <= 11 && dim >= 2 && dim <= 4);
    if (settable && (count < 0 || needed > available))
    {
        if (s_Errors == 0 || mesh->GetVertexCount() != 4 || mesh->GetSubMeshCount() != 1)
            std::abort();
        dynamic_array<uint32_t> kept(kMemTempAlloc);
        mesh->GetAllTriangles(kept);
        if (kept.size() != 6)
            std::abort();
    }
    DestroySingleObject(mesh);
    return 0;
}
