#pragma once

// The vertex streams of one material of one text and the engine mesh they
// are uploaded into. Characters are quads (4 vertices, 6 indices) or boxes
// (8 and 36); a mesh holds at most 65532 vertices. Copies share the arrays
// and the mesh; resizing replaces the arrays, so a copy keeps the build it
// was taken from.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine::TextMesh
{
    enum class GeometryOrder : int32_t
    {
        AsLaidOut = 0,
        Reversed = 1,
    };

    struct MTX_MeshInfo
    {
        static constexpr Color32 kDefaultColor{255, 255, 255, 255};
        static constexpr Vector3 kDefaultNormal{0.0f, 0.0f, -1.0f};
        static constexpr Vector4 kDefaultTangent{-1.0f, 0.0f, 0.0f, 1.0f};
        // Triangles of a box relative to its first vertex: the front quad first.
        static const int32_t kBoxIndices[36];

        mrt::Ref<Mesh> mesh;
        int32_t usedVertexCount = 0;
        mrt::Ref<mrt::Array<Vector3>> positions;
        mrt::Ref<mrt::Array<Vector3>> vertexNormals;
        mrt::Ref<mrt::Array<Vector4>> vertexTangents;
        mrt::Ref<mrt::Array<Vector2>> texCoords0;
        mrt::Ref<mrt::Array<Vector2>> texCoords1;
        mrt::Ref<mrt::Array<Color32>> vertexColors;
        mrt::Ref<mrt::Array<int32_t>> indices;

        MTX_MeshInfo() = default;
        // A null or destroyed mesh is replaced by a new one, another cleared.
        // Up to 16383 quads; bounds of size (3840, 2160, 0).
        MTX_MeshInfo(const mrt::Ref<Mesh>& target, int32_t characterCount);
        // Quads or boxes; bounds of size (3840, 2160, 64).
        MTX_MeshInfo(const mrt::Ref<Mesh>& target, int32_t characterCount, bool boxGeometry);

        // Keeps the prefix. Growing uploads vertices then indices; shrinking
        // uploads the indices first. The positions and the mesh must exist.
        void ResizeBuffers(int32_t characterCount);
        void ResizeBuffers(int32_t characterCount, bool boxGeometry);

        void ZeroPositions() { ZeroPositions(true); }
        void ZeroPositions(bool updateMesh);
        void ZeroUnusedPositions() { ZeroUnusedPositions(usedVertexCount, false); }
        void ZeroUnusedPositions(int32_t start) { ZeroUnusedPositions(start, false); }
        void ZeroUnusedPositions(int32_t start, bool updateMesh);

        void OrderQuads(GeometryOrder order);
        // Quad i ends up where the list's entry i named.
        void OrderQuads(const mrt::Ref<mrt::List<int32_t>>& order);
        // Positions, both texture coordinates and colours of two quads, by
        // their first vertices.
        void SwapQuads(int32_t first, int32_t second);

    private:
        void Build(const mrt::Ref<Mesh>& target, int32_t characterCount, bool boxGeometry, float depth);
        void Upload(bool indicesFirst);
    };

    // Start values of the extent scans and the layout's tolerant comparison.
    struct MTX_TextMath
    {
        static constexpr Vector2 MaxExtent16{32767.0f, 32767.0f};
        static constexpr Vector2 MinExtent16{-32767.0f, -32767.0f};
        static bool NearlyEqual(float a, float b) { return b - 0.0001f < a && a < b + 0.0001f; }
    };
}
