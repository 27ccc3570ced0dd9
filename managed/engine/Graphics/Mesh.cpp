/*
 * Gives script access to mesh vertex data, indices and bounds, all of which live in the engine.
 * Vertex accessors go through channel helpers that test get_canAccess before touching data, and
 * per-submesh index calls go through CheckCanAccessSubmesh. Most refusals are logged and end in a
 * null or empty result or an unchanged mesh, not in an exception. Lists take the same route as
 * arrays: their backing array is extracted and passed with a separate count. MeshFilter, at the
 * end, links a mesh to its component.
 */
#include "managed/engine/Graphics/Mesh.h"

#include "managed/engine/Debug.h"

// The define feeds the include below it; each further internal-call list repeats the pair in the
// same order.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Mesh.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/MeshFilter.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PlayableHandle.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        using Format = Mesh::InternalVertexChannelType;
        using IntArray = mrt::Array<int32_t>;

        // Replaces a null name with a real string object, because the error messages call ToUtf8
        // on the result directly.
        mrt::Ref<mrt::String> NameOf(Mesh* mesh)
        {
            mrt::Ref<mrt::String> name = mesh->get_name();
            return name ? name : mrt::Str("");
        }
    }

    // NoAllocHelpers ------------------------------------------------------------

    mrt::Ref<mrt::ArrayBase> NoAllocHelpers::ExtractArrayFromList(mrt::Ref<mrt::Object> list)
    {
        // Returned as an untyped ArrayBase, since the list arrives as a plain object and its
        // element type is not known here.
        return icall::NoAllocHelpers::ExtractArrayFromList(list.Get());
    }

    void NoAllocHelpers::Bind(mrt::ClassBuilder<NoAllocHelpers>& c)
    {
        c.Method("ExtractArrayFromList", &NoAllocHelpers::ExtractArrayFromList);
    }

    // Mesh ----------------------------------------------------------------------

    mrt::Ref<Mesh> Mesh::New()
    {
        mrt::Ref<Mesh> mesh = mrt::New<Mesh>();
        // Attaches the native mesh to the wrapper; mrt::New by itself does not make this call.
        icall::Mesh::Internal_Create(mesh.Get());
        return mesh;
    }

    // Gives the number of components per vertex when a caller names none: 3 for channels 0 and 1,
    // 4 for 2 and 3, and 2 for 4 to 11. The comparisons use raw numbers, so renumbering Channel
    // means changing them too.
    int32_t Mesh::DefaultDimensionForChannel(Channel channel)
    {
        const int32_t c = (int32_t)channel;
        if (c == 0 || c == 1)
            return 3;
        if (c == 2 || c == 3)
            return 4;
        if (c >= 4 && c <= 11)
            return 2;
        // mrt::Throw does not come back, which is why no return follows it.
        mrt::Throw<mrt::ArgumentException>("The channel has no default dimension.", "channel");
    }

    Mesh::Channel Mesh::GetUVChannel(int32_t uvIndex)
    {
        // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails just
        // as 8 does.
        if ((uint32_t)uvIndex > 7u)
            mrt::Throw<mrt::ArgumentException>("The texture coordinate set must be between 0 and 7.", "uvIndex");
        // Texture coordinate sets sit in a row from channel 4, so set 0 is channel 4 and set 7 is
        // channel 11, the last one DefaultDimensionForChannel accepts.
        return (Channel)(uvIndex + 4);
    }

    // Applies the same range as GetUVChannel but logs and returns false, for callers that should
    // carry on without an exception.
    bool Mesh::CheckUVIndex(int32_t uvIndex)
    {
        if ((uint32_t)uvIndex > 7u)
        {
            Debug::LogError(mrt::Str("The texture coordinate set given to Mesh.SetUVs must be between 0 and 7."));
            return false;
        }
        return true;
    }

    // Takes valuesCount apart from the array because a list's backing array can be longer than the
    // list. Elements past the count are not meant to be used.
    void Mesh::SetSizedArrayForChannel(Channel channel, InternalVertexChannelType format, int32_t dim, mrt::Ref<mrt::ArrayBase> values,
                                       int32_t valuesCount)
    {
        // Without access, the engine reports the channel by number and the mesh keeps its data;
        // the caller gets no return value to test.
        if (get_canAccess())
            icall::Mesh::SetArrayForChannelImpl(this, (int32_t)channel, (int32_t)format, dim, values.Get(), valuesCount);
        else
            icall::Mesh::PrintErrorCantAccessChannel(this, (int32_t)channel);
    }

    // Null has two meanings here: access was refused, which is logged, or the mesh lacks the
    // channel, which is silent.
    mrt::Ref<mrt::ArrayBase> Mesh::GetAllocArrayFromChannelUntyped(Channel channel, InternalVertexChannelType format, int32_t dim)
    {
        if (!get_canAccess())
        {
            icall::Mesh::PrintErrorCantAccessChannel(this, (int32_t)channel);
            return nullptr;
        }
        // Comes after the access test, so an unreadable mesh is reported even when the channel is
        // missing too.
        if (!icall::Mesh::HasChannel(this, (int32_t)channel))
            return nullptr;
        return icall::Mesh::GetAllocArrayFromChannelImpl(this, (int32_t)channel, (int32_t)format, dim);
    }

    // These property pairs name only the channel; the element type fixes the array that script
    // sees. Each get asks the engine again, so a loop should hold the array in a local.
    mrt::Ref<mrt::Array<Vector3>> Mesh::get_vertices() { return GetAllocArrayFromChannel<Vector3>(Channel::Position); }
    void Mesh::set_vertices(mrt::Ref<mrt::Array<Vector3>> value) { SetArrayForChannel(Channel::Position, value); }
    mrt::Ref<mrt::Array<Vector3>> Mesh::get_normals() { return GetAllocArrayFromChannel<Vector3>(Channel::Normal); }
    void Mesh::set_normals(mrt::Ref<mrt::Array<Vector3>> value) { SetArrayForChannel(Channel::Normal, value); }
    mrt::Ref<mrt::Array<Vector4>> Mesh::get_tangents() { return GetAllocArrayFromChannel<Vector4>(Channel::Tangent); }
    void Mesh::set_tangents(mrt::Ref<mrt::Array<Vector4>> value) { SetArrayForChannel(Channel::Tangent, value); }
    mrt::Ref<mrt::Array<Vector2>> Mesh::get_uv() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord0); }
    void Mesh::set_uv(mrt::Ref<mrt::Array<Vector2>> value) { SetArrayForChannel(Channel::TexCoord0, value); }
    mrt::Ref<mrt::Array<Vector2>> Mesh::get_uv2() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord1); }
    void Mesh::set_uv2(mrt::Ref<mrt::Array<Vector2>> value) { SetArrayForChannel(Channel::TexCoord1, value); }
    mrt::Ref<mrt::Array<Vector2>> Mesh::get_uv3() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord2); }
    void Mesh::set_uv3(mrt::Ref<mrt::Array<Vector2>> value) { SetArrayForChannel(Channel::TexCoord2, value); }
    mrt::Ref<mrt::Array<Vector2>> Mesh::get_uv4() { return GetAllocArrayFromChannel<Vector2>(Channel::TexCoord3); }
    void Mesh::set_uv4(mrt::Ref<mrt::Array<Vector2>> value) { SetArrayForChannel(Channel::TexCoord3, value); }
    // Color32 packs four bytes into one element, so the format and a dimension of 1 are given
    // outright; DefaultDimensionForChannel never returns 1 and could not supply it.
    mrt::Ref<mrt::Array<Color32>> Mesh::get_colors32() { return GetAllocArrayFromChannel<Color32>(Channel::Color, Format::Color, 1); }
    void Mesh::set_colors32(mrt::Ref<mrt::Array<Color32>> value) { SetArrayForChannel(Channel::Color, Format::Color, 1, value); }

    // The list setters mirror the array properties and use the same channels, so SetVertices and
    // set_vertices overwrite each other's data.
    void Mesh::SetVertices(mrt::Ref<mrt::List<Vector3>> inVertices) { SetListForChannel(Channel::Position, inVertices); }
    void Mesh::SetNormals(mrt::Ref<mrt::List<Vector3>> inNormals) { SetListForChannel(Channel::Normal, inNormals); }
    void Mesh::SetTangents(mrt::Ref<mrt::List<Vector4>> inTangents) { SetListForChannel(Channel::Tangent, inTangents); }
    void Mesh::SetColors(mrt::Ref<mrt::List<Color32>> inColors) { SetListForChannel(Channel::Color, Format::Color, 1, inColors); }
    // The 2 is the component count of a Vector2 and must match the list's element type.
    void Mesh::SetUVs(int32_t channel, mrt::Ref<mrt::List<Vector2>> uvs) { SetUvsImpl(channel, 2, uvs); }

    // Indices -----------------------------------------------------------------

    void Mesh::PrintErrorCantAccessIndices()
    {
        Debug::LogError(mrt::Str("Not allowed to access triangles/indices on mesh '" + NameOf(this)->ToUtf8() +
                                 "' (isReadable is false; Read/Write must be enabled in import settings)"));
    }

    // Guards every per-submesh read and write of indices. errorAboutTriangles changes only the
    // wording of the log, so each caller passes the term its own API uses.
    bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
    {
        if (!get_canAccess())
        {
            PrintErrorCantAccessIndices();
            return false;
        }
        // With two submeshes, 0 and 1 pass while -1 and 2 fail. Writers are held to this as well,
        // so set_subMeshCount has to grow the mesh before indices go into a new submesh.
        if (submesh < 0 || submesh >= get_subMeshCount())
        {
            // The mesh is passed along as the context object of the log entry, since this message
            // does not contain its name.
            Debug::LogError(mrt::Str(std::string("Failed getting ") + (errorAboutTriangles ? "triangles" : "indices") +
                                     ". Submesh index is out of bounds."),
                            mrt::RefTo<Object>(this));
            return false;
        }
        return true;
    }

    mrt::Ref<IntArray> Mesh::get_triangles()
    {
        // Passes -1 in place of a submesh index, so it tests access alone; CheckCanAccessSubmesh
        // would reject -1.
        if (get_canAccess())
            return mrt::Cast<IntArray>(icall::Mesh::GetTrianglesImpl(this, -1, true));
        PrintErrorCantAccessIndices();
        // Refusal gives an empty array, not null, so script can read its length or loop over it.
        return IntArray::New(0);
    }

    void Mesh::set_triangles(mrt::Ref<IntArray> value)
    {
        // SafeLength receives the pointer itself, whereas value->Length() would dereference a null
        // array. The trailing true and 0 ask for recalculated bounds and no base vertex offset.
        if (get_canAccess())
            icall::Mesh::SetIndicesImpl(this, -1, (int32_t)MeshTopology::Triangles, value.Get(), NoAllocHelpers::SafeLength(value.Get()),
                                        true, 0);
        else
            PrintErrorCantAccessIndices();
    }

    // The short form applies the base vertex; pass false to the other overload for indices as
    // stored relative to it.
    mrt::Ref<IntArray> Mesh::GetTriangles(int32_t submesh) { return GetTriangles(submesh, true); }
    mrt::Ref<IntArray> Mesh::GetTriangles(int32_t submesh, bool applyBaseVertex)
    {
        if (!CheckCanAccessSubmesh(submesh, true))
            return IntArray::New(0);
        return mrt::Cast<IntArray>(icall::Mesh::GetTrianglesImpl(this, submesh, applyBaseVertex));
    }
    mrt::Ref<IntArray> Mesh::GetIndices(int32_t submesh) { return GetIndices(submesh, true); }
    mrt::Ref<IntArray> Mesh::GetIndices(int32_t submesh, bool applyBaseVertex)
    {
        // Differs from GetTriangles in the word used for the log and in the internal call, which
        // is not limited by name to triangles.
        if (!CheckCanAccessSubmesh(submesh, false))
            return IntArray::New(0);
        return mrt::Cast<IntArray>(icall::Mesh::GetIndicesImpl(this, submesh, applyBaseVertex));
    }

    // Common end of the SetTriangles and SetIndices overloads. The check runs here, after the
    // callers have worked out array and count, and a failed check leaves the submesh as it was.
    void Mesh::SetIndicesChecked(mrt::Ref<mrt::ArrayBase> indices, int32_t count, MeshTopology topology, int32_t submesh,
                                 bool calculateBounds, int32_t baseVertex, bool triangles)
    {
        if (CheckCanAccessSubmesh(submesh, triangles))
            icall::Mesh::SetIndicesImpl(this, submesh, (int32_t)topology, indices.Get(), count, calculateBounds, baseVertex);
    }

    // The defaults recalculate the bounds and use base vertex 0; turning the bounds off leaves
    // that update to the caller.
    void Mesh::SetTriangles(mrt::Ref<IntArray> triangles, int32_t submesh) { SetTriangles(triangles, submesh, true, 0); }
    void Mesh::SetTriangles(mrt::Ref<IntArray> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
    {
        SetIndicesChecked(triangles, NoAllocHelpers::SafeLength(triangles.Get()), MeshTopology::Triangles, submesh, calculateBounds,
                          baseVertex, true);
    }
    void Mesh::SetTriangles(mrt::Ref<mrt::List<int32_t>> triangles, int32_t submesh) { SetTriangles(triangles, submesh, true, 0); }
    void Mesh::SetTriangles(mrt::Ref<mrt::List<int32_t>> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
    {
        // The count comes from the list, not from the extracted array: a list of 6 indices may sit
        // in a store with room for 8, and the spare slots must not become triangles.
        SetIndicesChecked(NoAllocHelpers::ExtractArrayFromList(triangles), NoAllocHelpers::SafeLength(triangles), MeshTopology::Triangles,
                          submesh, calculateBounds, baseVertex, true);
    }
    void Mesh::SetIndices(mrt::Ref<IntArray> indices, MeshTopology topology, int32_t submesh)
    {
        SetIndices(indices, topology, submesh, true, 0);
    }
    void Mesh::SetIndices(mrt::Ref<IntArray> indices, MeshTopology topology, int32_t submesh, bool calculateBounds, int32_t baseVertex)
    {
        // Passes triangles = false whatever the topology, so a failure is logged as one about
        // indices.
        SetIndicesChecked(indices, NoAllocHelpers::SafeLength(indices.Get()), topology, submesh, calculateBounds, baseVertex, false);
    }

    // Other members -------------------------------------------------------------

    void Mesh::set_boneWeights(mrt::Ref<mrt::Array<BoneWeight>> value) { icall::Mesh::set_boneWeights(this, value.Get()); }
    void Mesh::set_bindposes(mrt::Ref<mrt::Array<Matrix4x4>> value) { icall::Mesh::set_bindposes(this, value.Get()); }
    // Asked of the engine each time and not cached, so the guards follow the mesh's current state.
    bool Mesh::get_canAccess() { return icall::Mesh::get_canAccess(this); }
    int32_t Mesh::get_vertexCount() { return icall::Mesh::get_vertexCount(this); }
    int32_t Mesh::get_subMeshCount() { return icall::Mesh::get_subMeshCount(this); }
    void Mesh::set_subMeshCount(int32_t value) { icall::Mesh::set_subMeshCount(this, value); }
    Bounds Mesh::get_bounds()
    {
        // Filled by the engine through its address and then returned by value; changing the
        // returned bounds does not affect the mesh until set_bounds is called.
        Bounds value;
        icall::Mesh::get_bounds_Injected(this, &value);
        return value;
    }
    void Mesh::set_bounds(Bounds value) { icall::Mesh::set_bounds_Injected(this, &value); }

    void Mesh::Clear() { icall::Mesh::ClearImpl(this, true); }
    void Mesh::RecalculateBounds()
    {
        // An unreadable mesh keeps its old bounds and the refusal is logged with the mesh's name.
        if (get_canAccess())
            icall::Mesh::RecalculateBoundsImpl(this);
        else
            Debug::LogError(mrt::Str("Not allowed to call RecalculateBounds() on mesh '" + NameOf(this)->ToUtf8() + "'"));
    }
    void Mesh::RecalculateNormals()
    {
        // Same guard as for the bounds; the existing normals stay when access is refused.
        if (get_canAccess())
            icall::Mesh::RecalculateNormalsImpl(this);
        else
            Debug::LogError(mrt::Str("Not allowed to call RecalculateNormals() on mesh '" + NameOf(this)->ToUtf8() + "'"));
    }
    void Mesh::MarkDynamic()
    {
        // Unlike the recalculations, a refusal here is silent, so a caller has no sign that the
        // call did nothing.
        if (get_canAccess())
            icall::Mesh::MarkDynamicImpl(this);
    }
    void Mesh::CombineMeshes(mrt::Ref<mrt::Array<CombineInstance>> combine)
    {
        // The short form merges the submeshes and applies the matrices.
        CombineMeshes(combine, true, true);
    }
    void Mesh::CombineMeshes(mrt::Ref<mrt::Array<CombineInstance>> combine, bool mergeSubMeshes, bool useMatrices)
    {
        // The last argument is fixed at false, and no overload here lets script change it.
        icall::Mesh::CombineMeshesImpl(this, combine.Get(), mergeSubMeshes, useMatrices, false);
    }

    // Maps script-visible names to C++ members. The access checks and channel helpers are not
    // bound, so script reaches them only through the public methods.
    void Mesh::Bind(mrt::ClassBuilder<Mesh>& c)
    {
        using IntList = mrt::List<int32_t>;
        c.Method("get_vertices", &Mesh::get_vertices);
        c.Method("set_vertices", &Mesh::set_vertices);
        c.Method("get_normals", &Mesh::get_normals);
        c.Method("set_normals", &Mesh::set_normals);
        c.Method("get_tangents", &Mesh::get_tangents);
        c.Method("set_tangents", &Mesh::set_tangents);
        c.Method("get_uv", &Mesh::get_uv);
        c.Method("set_uv", &Mesh::set_uv);
        c.Method("get_uv2", &Mesh::get_uv2);
        c.Method("set_uv2", &Mesh::set_uv2);
        c.Method("get_uv3", &Mesh::get_uv3);
        c.Method("set_uv3", &Mesh::set_uv3);
        c.Method("get_uv4", &Mesh::get_uv4);
        c.Method("set_uv4", &Mesh::set_uv4);
        c.Method("get_colors32", &Mesh::get_colors32);
        c.Method("set_colors32", &Mesh::set_colors32);
        c.Method("SetVertices", &Mesh::SetVertices);
        c.Method("SetNormals", &Mesh::SetNormals);
        c.Method("SetTangents", &Mesh::SetTangents);
        c.Method("SetColors", &Mesh::SetColors);
        c.Method("SetUVs", &Mesh::SetUVs);
        c.Method("get_triangles", &Mesh::get_triangles);
        c.Method("set_triangles", &Mesh::set_triangles);
        // Overloads are told apart by the pointer type in the cast, which must match the
        // declaration exactly; a changed parameter list has to be changed here as well.
        c.Method("GetTriangles", static_cast<mrt::Ref<IntArray> (Mesh::*)(int32_t)>(&Mesh::GetTriangles));
        c.Method("GetTriangles", static_cast<mrt::Ref<IntArray> (Mesh::*)(int32_t, bool)>(&Mesh::GetTriangles));
        c.Method("GetIndices", static_cast<mrt::Ref<IntArray> (Mesh::*)(int32_t)>(&Mesh::GetIndices));
        c.Method("GetIndices", static_cast<mrt::Ref<IntArray> (Mesh::*)(int32_t, bool)>(&Mesh::GetIndices));
        c.Method("SetTriangles", static_cast<void (Mesh::*)(mrt::Ref<IntArray>, int32_t)>(&Mesh::SetTriangles));
        c.Method("SetTriangles", static_cast<void (Mesh::*)(mrt::Ref<IntArray>, int32_t, bool, int32_t)>(&Mesh::SetTriangles));
        c.Method("SetTriangles", static_cast<void (Mesh::*)(mrt::Ref<IntList>, int32_t)>(&Mesh::SetTriangles));
        c.Method("SetTriangles", static_cast<void (Mesh::*)(mrt::Ref<IntList>, int32_t, bool, int32_t)>(&Mesh::SetTriangles));
        c.Method("SetIndices", static_cast<void (Mesh::*)(mrt::Ref<IntArray>, MeshTopology, int32_t)>(&Mesh::SetIndices));
        c.Method("SetIndices", static_cast<void (Mesh::*)(mrt::Ref<IntArray>, MeshTopology, int32_t, bool, int32_t)>(&Mesh::SetIndices));
        c.Method("set_boneWeights", &Mesh::set_boneWeights);
        c.Method("set_bindposes", &Mesh::set_bindposes);
        c.Method("get_canAccess", &Mesh::get_canAccess);
        c.Method("get_vertexCount", &Mesh::get_vertexCount);
        c.Method("get_subMeshCount", &Mesh::get_subMeshCount);
        c.Method("set_subMeshCount", &Mesh::set_subMeshCount);
        c.Method("get_bounds", &Mesh::get_bounds);
        c.Method("set_bounds", &Mesh::set_bounds);
        c.Method("Clear", &Mesh::Clear);
        c.Method("RecalculateBounds", &Mesh::RecalculateBounds);
        c.Method("RecalculateNormals", &Mesh::RecalculateNormals);
        c.Method("MarkDynamic", &Mesh::MarkDynamic);
        c.Method("CombineMeshes", static_cast<void (Mesh::*)(mrt::Ref<mrt::Array<CombineInstance>>)>(&Mesh::CombineMeshes));
        c.Method("CombineMeshes", static_cast<void (Mesh::*)(mrt::Ref<mrt::Array<CombineInstance>>, bool, bool)>(&Mesh::CombineMeshes));
    }

    // MeshFilter ----------------------------------------------------------------

    mrt::Ref<Mesh> MeshFilter::get_sharedMesh() { return mrt::Cast<Mesh>(icall::MeshFilter::get_sharedMesh(this)); }
    void MeshFilter::set_sharedMesh(mrt::Ref<Mesh> value) { icall::MeshFilter::set_sharedMesh(this, value.Get()); }
    // Uses an internal call of its own, so it is not an alias of set_sharedMesh; the getter bound
    // here reads the shared mesh.
    void MeshFilter::set_mesh(mrt::Ref<Mesh> value) { icall::MeshFilter::set_mesh(this, value.Get()); }

    void MeshFilter::Bind(mrt::ClassBuilder<MeshFilter>& c)
    {
        c.Method("get_sharedMesh", &MeshFilter::get_sharedMesh);
        c.Method("set_sharedMesh", &MeshFilter::set_sharedMesh);
        c.Method("set_mesh", &MeshFilter::set_mesh);
        c.Method("DontStripMeshFilter", &MeshFilter::DontStripMeshFilter);
    }

    // Registers the enums along with the classes, because bound signatures such as SetIndices use
    // them.
    void RegisterMeshClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Rendering::VertexAttribute>("VezozEngine.Rendering", "VertexAttribute");
        coreModule.Register<MeshTopology>("VezozEngine", "MeshTopology");
        coreModule.Register<NoAllocHelpers>("VezozEngine", "NoAllocHelpers");
        coreModule.Register<Mesh>("VezozEngine", "Mesh");
        // A nested type is registered under its outer type's name, a slash and its own name.
        coreModule.Register<Mesh::InternalVertexChannelType>("VezozEngine", "Mesh/InternalVertexChannelType");
        coreModule.Register<MeshFilter>("VezozEngine", "MeshFilter");
    }
}
