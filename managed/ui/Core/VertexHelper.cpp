/*
 * Collects UI geometry in eight parallel vertex streams plus an index list, then hands them to a
 * mesh or a canvas renderer. Index i means the same vertex in each stream, so code that adds a
 * vertex has to add to all eight. Methods that need the lists first call InitializeListIfRequired,
 * which takes them from ListPool; Dispose returns them, and a later call simply takes new ones.
 * The usual order is to add vertices and triangles, fill a mesh or renderer, then Clear for
 * another round or Dispose.
 */
#include "managed/ui/Core/VertexHelper.h"

#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    // Used by the three-argument AddVert: a normal along negative z and a tangent along positive x
    // with w at -1.
    const Vector3 VertexHelper::s_DefaultNormal{0.0f, 0.0f, -1.0f};
    const Vector4 VertexHelper::s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};

    namespace
    {
        // A null array adds nothing, so an attribute the mesh lacks leaves its stream empty and
        // shorter than the positions.
        template <class T> void AppendArray(mrt::List<T>& list, const mrt::Ref<mrt::Array<T>>& values)
        {
            if (!values)
                return;
            for (int32_t i = 0; i < values->Length(); ++i)
                list.Add((*values)[i]);
        }
        // Nulling the reference after the release keeps this helper from writing to a list that is
        // back in the pool.
        template <class T> void Give(mrt::Ref<mrt::List<T>>& list)
        {
            ListPool<T>::Release(list);
            list = nullptr;
        }
    }

    // Copies an existing mesh into the streams so that it can be edited and written back. The mesh
    // itself is not changed, and only the triangles of submesh 0 are read.
    VertexHelper::VertexHelper(const mrt::Ref<Mesh>& m)
    {
        InitializeListIfRequired();
        AppendArray(*m_Positions, m->get_vertices());
        AppendArray(*m_Colors, m->get_colors32());
        AppendArray(*m_Uv0S, m->get_uv());
        AppendArray(*m_Uv1S, m->get_uv2());
        AppendArray(*m_Uv2S, m->get_uv3());
        AppendArray(*m_Uv3S, m->get_uv4());
        AppendArray(*m_Normals, m->get_normals());
        AppendArray(*m_Tangents, m->get_tangents());
        AppendArray(*m_Indices, m->GetIndices(0));
    }

    void VertexHelper::InitializeListIfRequired()
    {
        // One flag stands for all nine lists: they are taken together here and released together
        // in Dispose. A new list has to be added to both, and to Clear.
        if (m_ListsInitialized)
            return;
        m_Positions = ListPool<Vector3>::Get();
        m_Colors = ListPool<Color32>::Get();
        m_Uv0S = ListPool<Vector2>::Get();
        m_Uv1S = ListPool<Vector2>::Get();
        m_Uv2S = ListPool<Vector2>::Get();
        m_Uv3S = ListPool<Vector2>::Get();
        m_Normals = ListPool<Vector3>::Get();
        m_Tangents = ListPool<Vector4>::Get();
        m_Indices = ListPool<int32_t>::Get();
        m_ListsInitialized = true;
    }

    void VertexHelper::Dispose()
    {
        // Makes a second Dispose harmless; without it, null references would be released to the
        // pool.
        if (!m_ListsInitialized)
            return;
        Give(m_Positions);
        Give(m_Colors);
        Give(m_Uv0S);
        Give(m_Uv1S);
        Give(m_Uv2S);
        Give(m_Uv3S);
        Give(m_Normals);
        Give(m_Tangents);
        Give(m_Indices);
        m_ListsInitialized = false;
    }

    // Empties the streams but keeps the lists, so the helper can be refilled without going back to
    // the pool. With no lists held there is nothing to empty, and none are taken.
    void VertexHelper::Clear()
    {
        if (!m_ListsInitialized)
            return;
        m_Positions->Clear();
        m_Colors->Clear();
        m_Uv0S->Clear();
        m_Uv1S->Clear();
        m_Uv2S->Clear();
        m_Uv3S->Clear();
        m_Normals->Clear();
        m_Tangents->Clear();
        m_Indices->Clear();
    }

    // Being const, the two counts take no lists and report 0 while none are held.
    int32_t VertexHelper::get_currentVertCount() const { return m_Positions ? m_Positions->Count() : 0; }

    int32_t VertexHelper::get_currentIndexCount() const { return m_Indices ? m_Indices->Count() : 0; }

    // Reads one vertex back out of the streams. The index must be below get_currentVertCount() and
    // all eight streams must reach it; a helper with no vertices has no valid index.
    void VertexHelper::PopulateUIVertex(UIVertex& vertex, int32_t i)
    {
        InitializeListIfRequired();
        vertex.position = (*m_Positions)[i];
        vertex.color = (*m_Colors)[i];
        vertex.uv0 = (*m_Uv0S)[i];
        vertex.uv1 = (*m_Uv1S)[i];
        vertex.uv2 = (*m_Uv2S)[i];
        vertex.uv3 = (*m_Uv3S)[i];
        vertex.normal = (*m_Normals)[i];
        vertex.tangent = (*m_Tangents)[i];
    }

    // Overwrites an existing vertex in place, uv2 and uv3 included, and does not append. Paired
    // with PopulateUIVertex it allows a read, change and write of one vertex.
    void VertexHelper::SetUIVertex(const UIVertex& vertex, int32_t i)
    {
        InitializeListIfRequired();
        (*m_Positions)[i] = vertex.position;
        (*m_Colors)[i] = vertex.color;
        (*m_Uv0S)[i] = vertex.uv0;
        (*m_Uv1S)[i] = vertex.uv1;
        (*m_Uv2S)[i] = vertex.uv2;
        (*m_Uv3S)[i] = vertex.uv3;
        (*m_Normals)[i] = vertex.normal;
        (*m_Tangents)[i] = vertex.tangent;
    }

    void VertexHelper::FillMesh(const mrt::Ref<Mesh>& mesh)
    {
        InitializeListIfRequired();
        // Clearing comes before the count check, so when the exception is thrown the mesh is
        // already empty, while the streams keep their content.
        mesh->Clear();
        // The limit itself is refused: 64999 vertices pass, 65000 throw.
        if (m_Positions->Count() >= kMaxVertices)
            mrt::Throw<mrt::ArgumentException>("The mesh cannot take 65000 or more vertices.");
        mesh->SetVertices(m_Positions);
        mesh->SetColors(m_Colors);
        mesh->SetUVs(0, m_Uv0S);
        mesh->SetUVs(1, m_Uv1S);
        mesh->SetUVs(2, m_Uv2S);
        mesh->SetUVs(3, m_Uv3S);
        mesh->SetNormals(m_Normals);
        mesh->SetTangents(m_Tangents);
        // Triangles follow the vertex data because the mesh checks indices against the vertices it
        // holds. Everything goes into submesh 0.
        mesh->SetTriangles(m_Indices, 0);
        mesh->RecalculateBounds();
    }

    bool VertexHelper::FillCanvasRenderer(const mrt::Ref<CanvasRenderer>& renderer, const mrt::Ref<Mesh>& mesh)
    {
        // Tested before any list is taken, so a refused call leaves even an unused helper as it
        // was. The caller can then fall back on FillMesh.
        if (renderer == nullptr || mesh == nullptr)
            return false;
        InitializeListIfRequired();
        return renderer->TakeStreams(m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents, m_Indices, mesh);
    }

    // The other AddVert overloads end here, so this is the one place where single vertices enter
    // the streams, with one value added to each.
    void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3, Vector3 normal, Vector4 tangent)
    {
        InitializeListIfRequired();
        m_Positions->Add(position);
        m_Colors->Add(color);
        m_Uv0S->Add(uv0);
        m_Uv1S->Add(uv1);
        m_Uv2S->Add(uv2);
        m_Uv3S->Add(uv3);
        m_Normals->Add(normal);
        m_Tangents->Add(tangent);
    }

    void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
    {
        AddVert(position, color, uv0, uv1, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), normal, tangent);
    }

    void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0)
    {
        AddVert(position, color, uv0, Vector2(0.0f, 0.0f), s_DefaultNormal, s_DefaultTangent);
    }

    void VertexHelper::AddVert(const UIVertex& v) { AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent); }

    // Indices are stored unchecked and count from the helper's first vertex, so they may be added
    // before the vertices they name.
    void VertexHelper::AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2)
    {
        InitializeListIfRequired();
        m_Indices->Add(idx0);
        m_Indices->Add(idx1);
        m_Indices->Add(idx2);
    }

    void VertexHelper::AddUIVertexQuad(const mrt::Ref<mrt::Array<UIVertex>>& verts)
    {
        // Read before the loop, since AddVert raises the count. With 4 vertices already held it is
        // 4, and the triangles become 4, 5, 6 and 6, 7, 4, sharing the edge between corners 4 and
        // 6.
        const int32_t startIndex = get_currentVertCount();
        // The array must be non-null with at least four corners, given in order around the quad;
        // further elements are ignored.
        for (int32_t i = 0; i < 4; ++i)
        {
            const UIVertex& v = (*verts)[i];
            AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
        }
        AddTriangle(startIndex, startIndex + 1, startIndex + 2);
        AddTriangle(startIndex + 2, startIndex + 3, startIndex);
    }

    // Vertices and indices are optional independently of each other. Indices are copied as given,
    // with no offset for vertices already held, so the caller has to supply final values.
    void VertexHelper::AddUIVertexStream(const mrt::Ref<mrt::List<UIVertex>>& verts, const mrt::Ref<mrt::List<int32_t>>& indices)
    {
        InitializeListIfRequired();
        if (verts != nullptr)
            CanvasRenderer::SplitUIVertexStreamsWithoutIndices(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents);
        if (indices != nullptr)
            for (int32_t i = 0; i < indices->Count(); ++i)
                m_Indices->Add((*indices)[i]);
    }

    void VertexHelper::AddUIVertexTriangleStream(const mrt::Ref<mrt::List<UIVertex>>& verts)
    {
        if (verts == nullptr)
            return;
        InitializeListIfRequired();
        // The index list is passed along here, unlike in AddUIVertexStream, where the caller
        // brings the indices.
        CanvasRenderer::SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents, m_Indices);
    }

    // The opposite direction: whole vertices are built from the streams and indices into the
    // caller's list. The helper's lists serve as the source.
    void VertexHelper::GetUIVertexStream(const mrt::Ref<mrt::List<UIVertex>>& stream)
    {
        if (stream == nullptr)
            return;
        InitializeListIfRequired();
        CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents, m_Indices);
    }

    void VertexHelper::Bind(mrt::ClassBuilder<VertexHelper>& c)
    {
        // Registers the disposable interface, the two counts, Clear and Dispose; the methods that
        // add or convert geometry are not registered here.
        c.Implements<mrt::IDisposable>();
        c.Method("get_currentVertCount", &VertexHelper::get_currentVertCount);
        c.Method("get_currentIndexCount", &VertexHelper::get_currentIndexCount);
        c.Method("Clear", &VertexHelper::Clear);
        c.Method("Dispose", &VertexHelper::Dispose);
    }
}
