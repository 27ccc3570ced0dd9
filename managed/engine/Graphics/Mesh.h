/*
 * Typed channel calls narrow down to two untyped methods: SetSizedArrayForChannel for writes and
 * GetAllocArrayFromChannelUntyped for reads. The templates around them only fill in a default
 * format and dimension, unwrap a list into its backing array and count, or restore the element
 * type of a result. Because the typed layer is dropped on the way, the element type, format and
 * dimension have to agree at the call; the templates do not compare them. UV writes add a range
 * check before a set index is turned into a channel.
 */
#pragma once

// VezozEngine.Mesh and VezozEngine.MeshFilter: meshes built and read channel
// by channel from managed arrays and lists. The managed side checks
// readability and sub-mesh indices, picks each property's channel, element
// format and dimension, and hands arrays (or a list's backing array and its
// count) to the engine without copying them.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Quaternion.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::Rendering
{
    // The engine's vertex channel numbering.
    enum class VertexAttribute : int32_t
    {
        Position = 0,
        Normal = 1,
        Tangent = 2,
        Color = 3,
        // The eight texture sets take the consecutive numbers 4 to 11, so set 3 is channel 7. The
        // next number, 12, already belongs to BlendWeight, which is why a set index needs its
        // range checked before it is mapped.
        TexCoord0 = 4,
        TexCoord1 = 5,
        TexCoord2 = 6,
        TexCoord3 = 7,
        TexCoord4 = 8,
        TexCoord5 = 9,
        TexCoord6 = 10,
        TexCoord7 = 11,
        BlendWeight = 12,
        BlendIndices = 13,
    };
}

namespace VezozEngine
{
    // The numbers are explicit because they have a gap: 1 is not used and Quads is 2. Do not
    // renumber the entries or treat them as positions in a table.
    enum class MeshTopology : int32_t
    {
        Triangles = 0,
        Quads = 2,
        Lines = 3,
        LineStrip = 4,
        Points = 5,
    };

    // Arrays and lists measured and unwrapped without copies.
    class NoAllocHelpers final : public mrt::Object
    {
        MRT_CLASS(NoAllocHelpers, mrt::Object)
    public:
        // Null counts as length 0, so callers can pass an absent array on without testing it
        // first.
        static int32_t SafeLength(const mrt::ArrayBase* values) { return values ? values->Length() : 0; }
        // Gives the number of elements in use, not the size of the backing array: a list holding 5
        // elements in an array of 8 slots yields 5. A null list yields 0.
        template<class T>
        static int32_t SafeLength(const mrt::Ref<mrt::List<T>>& values)
        {
            return values ? values->Count() : 0;
        }
        // The list's backing array (null for a null list).
        static mrt::Ref<mrt::ArrayBase> ExtractArrayFromList(mrt::Ref<mrt::Object> list);

        static void Bind(mrt::ClassBuilder<NoAllocHelpers>& c);
    };

    class Mesh final : public Object
    {
        MRT_CLASS(Mesh, Object)
    public:
        // The channel overloads without a format parameter pass Float, so data meant as Color has
        // to go through an overload that names the format. The value 1 is not used here.
        enum class InternalVertexChannelType : int32_t
        {
            Float = 0,
            Color = 2,
        };
        using Channel = Rendering::VertexAttribute;

        // Creates and binds the native mesh.
        static mrt::Ref<Mesh> New();

        mrt::Ref<mrt::Array<Vector3>> get_vertices();
        void set_vertices(mrt::Ref<mrt::Array<Vector3>> value);
        mrt::Ref<mrt::Array<Vector3>> get_normals();
        void set_normals(mrt::Ref<mrt::Array<Vector3>> value);
        mrt::Ref<mrt::Array<Vector4>> get_tangents();
        void set_tangents(mrt::Ref<mrt::Array<Vector4>> value);
        mrt::Ref<mrt::Array<Vector2>> get_uv();
        void set_uv(mrt::Ref<mrt::Array<Vector2>> value);
        mrt::Ref<mrt::Array<Vector2>> get_uv2();
        void set_uv2(mrt::Ref<mrt::Array<Vector2>> value);
        mrt::Ref<mrt::Array<Vector2>> get_uv3();
        void set_uv3(mrt::Ref<mrt::Array<Vector2>> value);
        mrt::Ref<mrt::Array<Vector2>> get_uv4();
        void set_uv4(mrt::Ref<mrt::Array<Vector2>> value);
        mrt::Ref<mrt::Array<Color32>> get_colors32();
        void set_colors32(mrt::Ref<mrt::Array<Color32>> value);

        void SetVertices(mrt::Ref<mrt::List<Vector3>> inVertices);
        void SetNormals(mrt::Ref<mrt::List<Vector3>> inNormals);
        void SetTangents(mrt::Ref<mrt::List<Vector4>> inTangents);
        void SetColors(mrt::Ref<mrt::List<Color32>> inColors);
        // A set outside 0..7 logs an error and changes nothing.
        void SetUVs(int32_t channel, mrt::Ref<mrt::List<Vector2>> uvs);

        mrt::Ref<mrt::Array<int32_t>> get_triangles();
        void set_triangles(mrt::Ref<mrt::Array<int32_t>> value);
        mrt::Ref<mrt::Array<int32_t>> GetTriangles(int32_t submesh);
        mrt::Ref<mrt::Array<int32_t>> GetTriangles(int32_t submesh, bool applyBaseVertex);
        mrt::Ref<mrt::Array<int32_t>> GetIndices(int32_t submesh);
        mrt::Ref<mrt::Array<int32_t>> GetIndices(int32_t submesh, bool applyBaseVertex);
        void SetTriangles(mrt::Ref<mrt::Array<int32_t>> triangles, int32_t submesh);
        void SetTriangles(mrt::Ref<mrt::Array<int32_t>> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
        void SetTriangles(mrt::Ref<mrt::List<int32_t>> triangles, int32_t submesh);
        void SetTriangles(mrt::Ref<mrt::List<int32_t>> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
        void SetIndices(mrt::Ref<mrt::Array<int32_t>> indices, MeshTopology topology, int32_t submesh);
        void SetIndices(mrt::Ref<mrt::Array<int32_t>> indices, MeshTopology topology, int32_t submesh, bool calculateBounds,
                        int32_t baseVertex);

        void set_boneWeights(mrt::Ref<mrt::Array<BoneWeight>> value);
        void set_bindposes(mrt::Ref<mrt::Array<Matrix4x4>> value);
        bool get_canAccess();
        int32_t get_vertexCount();
        int32_t get_subMeshCount();
        void set_subMeshCount(int32_t value);
        Bounds get_bounds();
        void set_bounds(Bounds value);

        void Clear();
        void RecalculateBounds();
        void RecalculateNormals();
        void MarkDynamic();
        void CombineMeshes(mrt::Ref<mrt::Array<CombineInstance>> combine);
        void CombineMeshes(mrt::Ref<mrt::Array<CombineInstance>> combine, bool mergeSubMeshes, bool useMatrices);

        // Generic channel access: the channel's default format and dimension
        // unless given. Reads give a new array (empty when the mesh is
        // unreadable or lacks the channel).
        static int32_t DefaultDimensionForChannel(Channel channel);
        static Channel GetUVChannel(int32_t uvIndex);
        // The count travels beside the array because the two can differ: a list's backing array
        // may have spare slots after its last element. Any new caller must pass the number of
        // valid elements, which must not exceed the array's length.
        void SetSizedArrayForChannel(Channel channel, InternalVertexChannelType format, int32_t dim,
                                     mrt::Ref<mrt::ArrayBase> values, int32_t valuesCount);
        // May return null, which the typed GetAllocArrayFromChannel turns into an empty array. A
        // direct caller has to handle the null itself.
        mrt::Ref<mrt::ArrayBase> GetAllocArrayFromChannelUntyped(Channel channel, InternalVertexChannelType format, int32_t dim);

        // Takes the dimension from the channel, not from T. If the element type has a different
        // number of components than the channel's default, use the overload below and give the
        // dimension explicitly.
        template<class T>
        void SetArrayForChannel(Channel channel, const mrt::Ref<mrt::Array<T>>& values)
        {
            SetArrayForChannel(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel), values);
        }
        template<class T>
        void SetArrayForChannel(Channel channel, InternalVertexChannelType format, int32_t dim, const mrt::Ref<mrt::Array<T>>& values)
        {
            // The whole array is sent, so its own length is the count. A null array is passed on
            // as null with a count of 0.
            SetSizedArrayForChannel(channel, format, dim, values, NoAllocHelpers::SafeLength(values.Get()));
        }
        // List counterpart of the array overload, with the same rule: Float format and the
        // channel's default dimension, whatever T is.
        template<class T>
        void SetListForChannel(Channel channel, const mrt::Ref<mrt::List<T>>& values)
        {
            SetListForChannel(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel), values);
        }
        template<class T>
        void SetListForChannel(Channel channel, InternalVertexChannelType format, int32_t dim, const mrt::Ref<mrt::List<T>>& values)
        {
            // The array handed over may be longer than the list, so the count must come from the
            // list itself. Using the array's length would also send the unused slots. A null list
            // becomes a null array with a count of 0.
            SetSizedArrayForChannel(channel, format, dim, NoAllocHelpers::ExtractArrayFromList(values), NoAllocHelpers::SafeLength(values));
        }
        // Here the caller states the dimension, since a UV set need not have the channel's default
        // number of components. It must match T, for example 2 for a list of Vector2.
        template<class T>
        void SetUvsImpl(int32_t uvIndex, int32_t dim, const mrt::Ref<mrt::List<T>>& uvs)
        {
            // The check comes before GetUVChannel, so an index such as 8 or -1 is never mapped to
            // a channel. The mesh is then left as it was.
            if (!CheckUVIndex(uvIndex))
                return;
            SetListForChannel(GetUVChannel(uvIndex), InternalVertexChannelType::Float, dim, uvs);
        }
        template<class T>
        mrt::Ref<mrt::Array<T>> GetAllocArrayFromChannel(Channel channel)
        {
            return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel));
        }
        // Format and dimension decide what the engine is asked for, while T decides what the
        // result is cast to, so the three must describe the same element.
        template<class T>
        mrt::Ref<mrt::Array<T>> GetAllocArrayFromChannel(Channel channel, InternalVertexChannelType format, int32_t dim)
        {
            // Known before the engine makes the array, so that it is made as T[].
            (void)mrt::TypeOf<mrt::Array<T>>::Get();
            mrt::Ref<mrt::ArrayBase> values = GetAllocArrayFromChannelUntyped(channel, format, dim);
            // Null becomes a new array of length 0, so callers can read the length or loop over
            // the result without a null test.
            if (!values)
                return mrt::Array<T>::New(0);
            return mrt::Cast<mrt::Array<T>>(values);
        }

        static void Bind(mrt::ClassBuilder<Mesh>& c);

    private:
        // False (after logging) for a set outside 0..7.
        static bool CheckUVIndex(int32_t uvIndex);
        bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
        void PrintErrorCantAccessIndices();
        // Takes an untyped array and a separate count, like the channel writer, so that index data
        // from an array or from a list's backing array fits the same signature.
        void SetIndicesChecked(mrt::Ref<mrt::ArrayBase> indices, int32_t count, MeshTopology topology, int32_t submesh,
                               bool calculateBounds, int32_t baseVertex, bool triangles);
    };

    class MeshFilter final : public Component
    {
        MRT_CLASS(MeshFilter, Component)
    public:
        mrt::Ref<Mesh> get_sharedMesh();
        void set_sharedMesh(mrt::Ref<Mesh> value);
        void set_mesh(mrt::Ref<Mesh> value);
        // Found by the engine by name; does nothing.
        void DontStripMeshFilter() {}

        static void Bind(mrt::ClassBuilder<MeshFilter>& c);
    };

    void RegisterMeshClasses(mrt::Assembly& coreModule);
}
