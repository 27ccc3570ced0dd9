#pragma once

// The mesh builder of UI graphics: geometry as separate per-attribute streams
// plus a triangle index list, converted to and from whole UI vertices and
// written into an engine mesh. The streams are pooled lists taken on first
// use and given back by Dispose, so steady use allocates nothing. Main
// thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/engine/UI/UIModule.h"

namespace VezozEngine::UI
{
    class VertexHelper final : public mrt::Object, public mrt::IDisposable
    {
        MRT_CLASS(VertexHelper, mrt::Object)
    public:
        // Meshes refuse this many vertices or more.
        static constexpr int32_t kMaxVertices = 65000;

        static const Vector3 s_DefaultNormal;
        static const Vector4 s_DefaultTangent;

        VertexHelper() = default;
        explicit VertexHelper(const mrt::Ref<Mesh>& m);

        void Dispose() override;
        void Clear();

        int32_t get_currentVertCount() const;
        int32_t get_currentIndexCount() const;
        void PopulateUIVertex(UIVertex& vertex, int32_t i);
        void SetUIVertex(const UIVertex& vertex, int32_t i);
        void FillMesh(const mrt::Ref<Mesh>& mesh);
        // FillMesh and handing the mesh to the renderer in one step, the
        // streams written straight into the renderer's vertex layout; false,
        // with nothing changed, for what only FillMesh takes (no vertices,
        // too many, indices out of range, a missing renderer or mesh).
        bool FillCanvasRenderer(const mrt::Ref<CanvasRenderer>& renderer, const mrt::Ref<Mesh>& mesh);

        void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3, Vector3 normal, Vector4 tangent);
        void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
        void AddVert(Vector3 position, Color32 color, Vector2 uv0);
        // The vertex's uv2 and uv3 are stored as zero.
        void AddVert(const UIVertex& v);
        void AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2);
        void AddUIVertexQuad(const mrt::Ref<mrt::Array<UIVertex>>& verts);
        void AddUIVertexStream(const mrt::Ref<mrt::List<UIVertex>>& verts, const mrt::Ref<mrt::List<int32_t>>& indices);
        void AddUIVertexTriangleStream(const mrt::Ref<mrt::List<UIVertex>>& verts);
        void GetUIVertexStream(const mrt::Ref<mrt::List<UIVertex>>& stream);

        bool HoldsLists() const { return m_ListsInitialized; }

        static void Bind(mrt::ClassBuilder<VertexHelper>& c);

    private:
        void InitializeListIfRequired();

        mrt::Ref<mrt::List<Vector3>> m_Positions;
        mrt::Ref<mrt::List<Color32>> m_Colors;
        mrt::Ref<mrt::List<Vector2>> m_Uv0S;
        mrt::Ref<mrt::List<Vector2>> m_Uv1S;
        mrt::Ref<mrt::List<Vector2>> m_Uv2S;
        mrt::Ref<mrt::List<Vector2>> m_Uv3S;
        mrt::Ref<mrt::List<Vector3>> m_Normals;
        mrt::Ref<mrt::List<Vector4>> m_Tangents;
        mrt::Ref<mrt::List<int32_t>> m_Indices;
        bool m_ListsInitialized = false;
    };
}
