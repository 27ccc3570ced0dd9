// The native side of VezozEngine.Mesh and VezozEngine.MeshFilter: channel
// arrays in and out, indices, sub-mesh counts and access errors. Arrays are
// read in place, and never past their end: a count the array cannot hold is
// refused before the mesh is touched.

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombine.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/StringFormat.h"

// The bindings header reads the list this macro names, so each define has to stand directly before
// its own include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Mesh.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/MeshFilter.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // Resolves the wrapper to its native mesh and dereferences it at once, so the lookup must
    // yield a mesh or not return.
    Mesh& Self(mrt::Object* self) { return *ScriptingBindingSelf<Mesh>(self); }

    // The property names scripts know the channels by.
    const char* const kScriptChannelNames[kVertexChannelCount] = {
        "vertices", "normals", "tangents", "colors", "uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8",
        "blend weights", "blend indices"};

    // Channel numbers come straight from managed code. This test has to precede their use as an
    // index into the name table, as a vertex data channel or as a shift count.
    bool IsChannel(int32_t channel) { return channel >= 0 && channel < kVertexChannelCount; }

    // Bytes one element of the channel's array holds (0: not settable).
    uint32_t ElementBytes(int32_t channel, int32_t format, int32_t dim)
    {
        // Positions, normals and tangents have a fixed size whatever format and dim say. Colours
        // take 4 bytes for a nonzero format and 16 for zero. Texture coordinates follow dim, so 3
        // gives 12 bytes, while 1 or 5 gives 0.
        switch (channel)
        {
            case kVertexChannelPosition:
            case kVertexChannelNormal:
                return 12;
            case kVertexChannelTangent:
                return 16;
            case kVertexChannelColor:
                return format != 0 ? 4 : 16;
            default:
                if (channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord7 && dim >= 2 && dim <= 4)
                    return 4u * (uint32_t)dim;
                return 0;
        }
    }

    // The array's data, or null with an error when it cannot hold count
    // elements of the given size (a null array holds none).
    const void* CheckedArrayData(const Mesh& mesh, const char* what, mrt::ArrayBase* values, int32_t count, uint32_t elementBytes)
    {
        // The sizes are compared in bytes, so the array's element type need not match the
        // channel's. Ten 4-byte elements offer 40 bytes: a count of 10 passes and 11 needs 44 and
        // is refused. The 64-bit products keep a large count from wrapping round to a small one.
        const uint64_t available = values != nullptr ? (uint64_t)values->LongLength() * (uint64_t)values->ElementSize() : 0;
        if (count < 0 || (uint64_t)count * elementBytes > available)
        {
            ErrorStringWithInstanceID(FormatString("Mesh.%s: %d elements were asked for, but the supplied array holds fewer.", what,
                                                   int(count)),
                                      mesh.GetInstanceID());
            return nullptr;
        }
        // A null array with a count of 0 gets here and returns null without an error. Callers
        // therefore treat null as a failure only when the count is not 0.
        return values != nullptr ? values->Data() : nullptr;
    }

    ScriptingArrayPtr NewIntArray(const dynamic_array<uint32_t>& values)
    {
        // Scripts see indices as signed integers of the same width, so the bits are copied
        // unchanged.
        ScriptingArrayPtr array = ScriptingArrayNew(mrt::TypeOf<int32_t>::Get(), 4, (int32_t)values.size());
        // An empty result still gives an array of length 0, but there is no element 0 whose
        // address could be taken.
        if (!values.empty())
            std::memcpy(ScriptingArrayElementPtr(array.Get(), 0, 4), values.data(), values.size() * 4);
        return array;
    }

    ScriptingArrayPtr NewStructArray(const char* className, int32_t elementSize, int32_t length)
    {
        // The class is looked up by name on each call. A missing one is raised as an argument
        // exception before an array is allocated.
        ScriptingClassPtr klass = FindScriptingClassOrReport("VezozEngine.CoreModule.dll", "VezozEngine", className);
        if (klass == nullptr)
            RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        return ScriptingArrayNew(klass, elementSize, length);
    }
}

// The operations the bindings carry out, named as the managed declarations
// name them.
namespace MeshScripting
{
    // Connects the new mesh to the managed object when there is one. With null the mesh has no
    // wrapper, and the returned pointer is the caller's only hold on it.
    Mesh* CreateMesh(mrt::Object* managed)
    {
        Mesh* mesh = CreateObjectOfType<Mesh>();
        if (managed != nullptr)
            ConnectScriptingWrapperToObject(ScriptingObjectPtr(managed), mesh);
        return mesh;
    }

    ScriptingArrayPtr GetTriangles(Mesh& mesh, int32_t submesh, bool applyBaseVertex)
    {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        // Sub-mesh -1 asks for the triangles of the whole mesh, and applyBaseVertex plays no part
        // then. Other negative numbers turn into very large unsigned ones, -2 into 4294967294, and
        // it is left to the mesh to deal with them.
        if (submesh == -1)
            mesh.GetAllTriangles(indices);
        else
            mesh.GetTriangles(indices, (uint32_t)submesh, applyBaseVertex);
        return NewIntArray(indices);
    }

    ScriptingArrayPtr GetIndices(Mesh& mesh, int32_t submesh, bool applyBaseVertex)
    {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        // Unlike in GetTriangles, -1 has no special meaning here and is passed on as 4294967295.
        mesh.GetIndices(indices, (uint32_t)submesh, applyBaseVertex);
        return NewIntArray(indices);
    }

    void PrintErrorCantAccessChannel(const Mesh& mesh, int32_t channel)
    {
        // The message needs a channel name, so a number without one is dropped with no error.
        if (!IsChannel(channel))
            return;
        ErrorStringWithInstanceID(FormatString("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be "
                                               "enabled in import settings)",
                                               kScriptChannelNames[channel], mesh.GetName()),
                                  mesh.GetInstanceID());
    }

    bool HasChannel(const Mesh& mesh, int32_t channel)
    {
        // A channel counts as present when its dimension is not 0. The range test comes first, so
        // GetChannel is not called with a number outside the table.
        return IsChannel(channel) && mesh.GetVertexData().GetChannel((uint32_t)channel).GetDimension() != 0;
    }

    void SetSubMeshCount(Mesh& mesh, int32_t count)
    {
        // Cast to unsigned, -1 would ask for 4294967295 sub-meshes, so negative counts stop here
        // and the mesh stays as it was.
        if (count < 0)
        {
            ErrorStringWithInstanceID("subMeshCount can't be set to negative value", mesh.GetInstanceID());
            return;
        }
        mesh.SetSubMeshCount((uint32_t)count, true);
    }
}

void MeshBindings::Internal_Create(mrt::Object* self) { MeshScripting::CreateMesh(self); }

ScriptingArrayPtr MeshBindings::GetTrianglesImpl(mrt::Object* self, int32_t submesh, bool applyBaseVertex)
{
    return MeshScripting::GetTriangles(Self(self), submesh, applyBaseVertex);
}

ScriptingArrayPtr MeshBindings::GetIndicesImpl(mrt::Object* self, int32_t submesh, bool applyBaseVertex)
{
    return MeshScripting::GetIndices(Self(self), submesh, applyBaseVertex);
}

bool MeshBindings::SetIndicesImpl(mrt::Object* self, int32_t submesh, int32_t topology, mrt::ArrayBase* indices, int32_t arraySize,
                                  bool calculateBounds, int32_t baseVertex)
{
    Mesh& mesh = Self(self);
    // Indices are read as 4 bytes each. The check runs before the first change to the mesh, so a
    // refused array leaves the sub-meshes untouched.
    const void* data = CheckedArrayData(mesh, "triangles", indices, arraySize, 4);
    // Null data with a size of 0 is no failure: it goes on to SetIndices as an empty index list.
    if (data == nullptr && arraySize != 0)
        return false;
    // For -1 the mesh is cut down to one sub-mesh, which then receives the indices as number 0.
    if (submesh == -1)
    {
        mesh.SetSubMeshCount(1, true);
        submesh = 0;
    }
    // The flag has the opposite sense to the argument: it is set when the caller does not want the
    // bounds worked out.
    const uint32_t flags = calculateBounds ? 0u : (uint32_t)kMeshIndicesDontRecalculateBounds;
    return mesh.SetIndices(data, (uint32_t)arraySize, (uint32_t)submesh, topology, flags, (uint32_t)baseVertex);
}

void MeshBindings::PrintErrorCantAccessChannel(mrt::Object* self, int32_t channel)
{
    MeshScripting::PrintErrorCantAccessChannel(Self(self), channel);
}

bool MeshBindings::HasChannel(mrt::Object* self, int32_t channel) { return MeshScripting::HasChannel(Self(self), channel); }

// Finds the element size for the channel, checks the array against it, then hands the raw data to
// the matching setter. The casts in the switch rely on the sizes ElementBytes gives, so the two
// must change together.
void MeshBindings::SetArrayForChannelImpl(mrt::Object* self, int32_t channel, int32_t format, int32_t dim, mrt::ArrayBase* values,
                                          int32_t arraySize)
{
    Mesh& mesh = Self(self);
    const uint32_t elementBytes = ElementBytes(channel, format, dim);
    // A size of 0 also covers the blend channels and numbers that are no channel at all. Whatever
    // gets past this point therefore has an entry in the name table used below.
    if (elementBytes == 0)
    {
        // Texture coordinates of another dimension do nothing.
        if (channel < kVertexChannelTexCoord0 || channel > kVertexChannelTexCoord7)
            ErrorStringWithInstanceID("Mesh component setting not implemented", mesh.GetInstanceID());
        return;
    }
    const void* data = CheckedArrayData(mesh, kScriptChannelNames[channel], values, arraySize, elementBytes);
    if (data == nullptr && arraySize != 0)
        return;
    // Null data at this point means a size of 0, and the setter is still called, with no elements.
    const uint32_t count = data != nullptr ? (uint32_t)arraySize : 0u;
    switch (channel)
    {
        case kVertexChannelPosition:
            mesh.SetVertices(static_cast<const Vector3f*>(data), count);
            break;
        case kVertexChannelNormal:
            mesh.SetNormals(static_cast<const Vector3f*>(data), count);
            break;
        case kVertexChannelTangent:
            mesh.SetTangents(static_cast<const float*>(data), count);
            break;
        case kVertexChannelColor:
            // This must split on format just as ElementBytes does: nonzero means four bytes per
            // colour, zero means four floats.
            if (format != 0)
                mesh.SetColors32(static_cast<const uint8_t*>(data), count);
            else
                mesh.SetColors(static_cast<const float*>(data), count);
            break;
        default:
            // Setters count texture coordinate sets from 0, so kVertexChannelTexCoord2 becomes set
            // 2. The dimension goes along because the float pointer does not tell how many belong
            // to one vertex.
            mesh.SetUVs((uint32_t)(channel - kVertexChannelTexCoord0), static_cast<const float*>(data), (uint32_t)dim, count);
            break;
    }
}

// Returns a new array with one element per vertex. An unknown channel, or a dimension outside 2 to
// 4 for a channel other than colour, gives a null array; a mesh without vertex data gives one of
// length 0.
ScriptingArrayPtr MeshBindings::GetAllocArrayFromChannelImpl(mrt::Object* self, int32_t channel, int32_t format, int32_t dim)
{
    Mesh& mesh = Self(self);
    if (!IsChannel(channel))
        return ScriptingArrayPtr();
    const VertexData& source = mesh.GetVertexData();
    // A mesh can report vertices while holding no data for them here. Counting those as 0 skips
    // the reads below, which need the pointer.
    const int32_t vertexCount = source.GetDataPtr() != nullptr ? (int32_t)mesh.GetVertexCount() : 0;
    // Colours have their own getters and managed classes and ignore dim, so they are handled
    // before dim is checked.
    if (channel == kVertexChannelColor)
    {
        if (format != 0)
        {
            ScriptingArrayPtr colors = NewStructArray("Color32", 4, vertexCount);
            if (vertexCount > 0)
                mesh.GetColors32(static_cast<uint8_t*>(ScriptingArrayElementPtr(colors.Get(), 0, 4)));
            return colors;
        }
        ScriptingArrayPtr colors = NewStructArray("Color", 16, vertexCount);
        if (vertexCount > 0)
            mesh.GetColors(static_cast<float*>(ScriptingArrayElementPtr(colors.Get(), 0, 16)));
        return colors;
    }
    // Indexed by dim itself. The first two entries only fill the places of 0 and 1, which are
    // turned away before the lookup.
    static const char* const kVectorClasses[5] = {nullptr, nullptr, "Vector2", "Vector3", "Vector4"};
    if (dim < 2 || dim > 4)
        return ScriptingArrayPtr();
    const int32_t elementSize = 4 * dim;
    ScriptingArrayPtr values = NewStructArray(kVectorClasses[dim], elementSize, vertexCount);
    if (vertexCount > 0)
    {
        // The array's memory seen as a one-channel vertex layout, so that the
        // channel converts into it (a narrower channel is widened, a missing
        // one reads as zeros).
        VertexData destination(kMemTempAlloc);
        // The layout must match the managed array exactly: one channel of dim floats per vertex.
        // For 100 vertices and a dim of 2 that is 8 bytes each and 800 in all.
        destination.InitSingleChannel((uint32_t)vertexCount, (uint32_t)channel, kVertexFormatFloat32, (uint32_t)dim);
        // The mask has the one bit of the requested channel set, so no other channel is written
        // into the array.
        CopyVertexChannels((uint32_t)vertexCount, 1u << channel, source, source.GetDataPtr(), destination,
                           static_cast<uint8_t*>(ScriptingArrayElementPtr(values.Get(), 0, elementSize)));
    }
    return values;
}

// Copies the weights to native memory, then compares their number with the vertex count before the
// mesh is changed.
void MeshBindings::set_boneWeights(mrt::Object* self, mrt::ArrayBase* weights)
{
    Mesh& mesh = Self(self);
    const int32_t count = weights != nullptr ? weights->Length() : 0;
    dynamic_array<BoneWeights4> copy(kMemDynamicArray);
    copy.resize_uninitialized((size_t)count);
    if (count > 0)
        std::memcpy(copy.data(), weights->Data(), (size_t)count * sizeof(BoneWeights4));
    // A mesh of 24 vertices takes 24 entries or none. With 23 the error is logged and its present
    // weights stay. A null or empty array passes as a count of 0.
    if (count != 0 && (uint32_t)count != mesh.GetVertexCount())
    {
        ErrorStringWithInstanceID("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                                  "Mesh.vertices array.",
                                  mesh.GetInstanceID());
        return;
    }
    mesh.SetBoneWeightsInternal(copy.data(), (uint32_t)count);
}

// Bind poses are not compared with the vertex count, as they belong to bones and not to vertices.
// A null or empty array reaches the mesh as a null pointer and a count of 0.
void MeshBindings::set_bindposes(mrt::Object* self, mrt::ArrayBase* poses)
{
    Mesh& mesh = Self(self);
    const int32_t count = poses != nullptr ? poses->Length() : 0;
    dynamic_array<Matrix4x4f> copy(kMemTempAlloc);
    copy.resize_uninitialized((size_t)count);
    if (count > 0)
        std::memcpy(static_cast<void*>(copy.data()), poses->Data(), (size_t)count * sizeof(Matrix4x4f));
    mesh.SetBindPoses(count > 0 ? copy.data() : nullptr, (uint32_t)count);
}

bool MeshBindings::get_canAccess(mrt::Object* self) { return Self(self).CanAccessFromScript(); }
int32_t MeshBindings::get_vertexCount(mrt::Object* self) { return (int32_t)Self(self).GetVertexCount(); }
int32_t MeshBindings::get_subMeshCount(mrt::Object* self) { return (int32_t)Self(self).GetSubMeshCount(); }
void MeshBindings::set_subMeshCount(mrt::Object* self, int32_t count) { MeshScripting::SetSubMeshCount(Self(self), count); }

void MeshBindings::get_bounds_Injected(mrt::Object* self, void* ret)
{
    const AABB& box = Self(self).GetBounds();
    std::memcpy(ret, &box, sizeof(AABB));
}
void MeshBindings::set_bounds_Injected(mrt::Object* self, void* value)
{
    // SetBounds takes an AABB, so the managed bytes are first copied into a real one.
    AABB box;
    std::memcpy(&box, value, sizeof(AABB));
    Self(self).SetBounds(box);
}

void MeshBindings::ClearImpl(mrt::Object* self, bool keepVertexLayout) { Self(self).Clear(keepVertexLayout); }
void MeshBindings::RecalculateBoundsImpl(mrt::Object* self) { Self(self).RecalculateBounds(); }
void MeshBindings::RecalculateNormalsImpl(mrt::Object* self) { Self(self).RecalculateNormals(); }
void MeshBindings::MarkDynamicImpl(mrt::Object* self) { Self(self).MarkDynamic(); }

// Turns the managed records into native combine instances, resolving each mesh from its id, and
// combines them into this mesh. With a null or empty array CombineMeshes is still called, with no
// instances.
void MeshBindings::CombineMeshesImpl(mrt::Object* self, mrt::ArrayBase* combine, bool mergeSubMeshes, bool useMatrices,
                                     bool hasLightmapData)
{
    Mesh& mesh = Self(self);
    // The managed record, read in place: mesh instance id, sub-mesh index,
    // transform, lightmap and realtime lightmap scale-offsets.
    struct ManagedCombineInstance
    {
        int32_t meshInstanceID;
        int32_t subMeshIndex;
        Matrix4x4f transform;
        Vector4f lightmapScaleOffset;
        Vector4f realtimeLightmapScaleOffset;
    };
    // Two 4-byte integers, a 64-byte matrix and two 16-byte vectors make 104 bytes with no
    // padding. The byte copy below depends on it.
    static_assert(sizeof(ManagedCombineInstance) == 104);

    const size_t count = combine != nullptr ? (size_t)combine->LongLength() : 0;
    const auto* records = combine != nullptr ? static_cast<const uint8_t*>(combine->Data()) : nullptr;
    // The array's own element size sets the distance between records, so record 2 starts at byte
    // 208 for a size of 104. Larger elements are read without their tail; smaller ones are
    // refused, since the last copy would run past the array's end.
    const size_t stride = combine != nullptr ? (size_t)combine->ElementSize() : 0;
    if (count > 0 && stride < sizeof(ManagedCombineInstance))
    {
        ErrorStringWithInstanceID(FormatString("Cannot combine mesh: %s", mesh.GetName()), mesh.GetInstanceID());
        return;
    }
    dynamic_array<CombineInstance> instances(count);
    for (size_t i = 0; i < count; ++i)
    {
        ManagedCombineInstance record;
        std::memcpy(&record, records + i * stride, sizeof(record));
        CombineInstance& instance = instances[i];
        instance.mesh = PPtr<Mesh>(record.meshInstanceID).ResolveChecked();
        instance.subMeshIndex = record.subMeshIndex;
        instance.transform = record.transform;
        // Without lightmap data the record's two scale-offsets are ignored and the instance keeps
        // those it was constructed with.
        if (hasLightmapData)
        {
            instance.lightmapScaleOffset = record.lightmapScaleOffset;
            instance.realtimeLightmapScaleOffset = record.realtimeLightmapScaleOffset;
        }
    }
    CombineMeshes(instances.data(), instances.size(), mesh, mergeSubMeshes, useMatrices);
}

ScriptingObjectPtr MeshFilterBindings::get_sharedMesh(mrt::Object* self)
{
    return ScriptingBindingObjectResult(ScriptingBindingSelf<MeshFilter>(self)->GetSharedMesh());
}

// Takes the instance id from the wrapper and does not look up the native mesh, whereas set_mesh
// resolves the mesh first. Null stores id 0.
void MeshFilterBindings::set_sharedMesh(mrt::Object* self, mrt::Object* mesh)
{
    MeshFilter& filter = *ScriptingBindingSelf<MeshFilter>(self);
    filter.SetSharedMesh(mesh != nullptr ? GetInstanceIDFromScriptingWrapper(mesh) : 0);
}

void MeshFilterBindings::set_mesh(mrt::Object* self, mrt::Object* mesh)
{
    MeshFilter& filter = *ScriptingBindingSelf<MeshFilter>(self);
    Mesh* native = ScriptingBindingArgument<Mesh>(mesh);
    // The id comes from the native mesh, so 0 is stored whenever the lookup gives none.
    filter.SetSharedMesh(native != nullptr ? native->GetInstanceID() : 0);
}
