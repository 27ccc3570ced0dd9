/*
 * Keeps a text's vertex data in arrays, a fixed run of vertices per character, and copies it into
 * an engine mesh. Building and resizing work in whole characters: they fill in default normals and
 * tangents and a fixed triangle pattern, then upload. Reordering changes only the arrays and
 * leaves the upload to the caller, while clearing uploads positions on request. The triangles stay
 * fixed, so drawing order changes by moving vertex data between slots.
 */
#include "managed/text-mesh/assets/MeshInfo.h"

#include <algorithm>
#include <utility>

#include "managed/engine/Math/Bounds.h"
#include "managed/text-mesh/core/TagStack.h"

namespace VezozEngine::TextMesh
{
    const int32_t MTX_MeshInfo::kBoxIndices[36] = {0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 3, 2, 6, 6, 7, 3,
                                                   1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4, 7, 6, 5, 5, 4, 7};

    namespace
    {
        // A multiple of 4, so quads can use all of it: 65532 / 4 = 16383 characters. Boxes stop at
        // 65532 / 8 = 8191, which is 65528 vertices.
        constexpr int32_t kMaxVertices = 65532;
        const int32_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

        int32_t VerticesPer(bool box) { return box ? 8 : 4; }
        int32_t IndicesPer(bool box) { return box ? 36 : 6; }

        // Character 2 as a quad starts at vertex 8 and index slot 12, and gets 8, 9, 10, 10, 11,
        // 8.
        void WritePattern(mrt::Array<int32_t>& indices, int32_t character, bool box)
        {
            const int32_t* pattern = box ? MTX_MeshInfo::kBoxIndices : kQuadIndices;
            const int32_t first = character * VerticesPer(box);
            const int32_t at = character * IndicesPer(box);
            for (int32_t i = 0; i < IndicesPer(box); ++i)
                indices[at + i] = first + pattern[i];
        }

        template <class T> void SwapRange(mrt::Array<T>& array, int32_t a, int32_t b)
        {
            for (int32_t offset = 0; offset < 4; ++offset)
                std::swap(array[a + offset], array[b + offset]);
        }
    }

    MTX_MeshInfo::MTX_MeshInfo(const mrt::Ref<Mesh>& target, int32_t characterCount) { Build(target, characterCount, false, 0.0f); }

    MTX_MeshInfo::MTX_MeshInfo(const mrt::Ref<Mesh>& target, int32_t characterCount, bool boxGeometry)
    {
        Build(target, characterCount, boxGeometry, 64.0f);
    }

    void MTX_MeshInfo::Build(const mrt::Ref<Mesh>& target, int32_t characterCount, bool box, float depth)
    {
        if (!Object::op_Implicit(target))
        {
            mesh = Mesh::New();
        }
        else
        {
            mesh = target;
            // An emptied mesh has no old triangles that could point past a shorter vertex array.
            mesh->Clear();
        }
        const int32_t n = std::max(0, std::min(characterCount, kMaxVertices / VerticesPer(box)));
        const int32_t vertices = n * VerticesPer(box);
        usedVertexCount = 0;
        positions = mrt::Array<Vector3>::New(vertices);
        texCoords0 = mrt::Array<Vector2>::New(vertices);
        texCoords1 = mrt::Array<Vector2>::New(vertices);
        vertexColors = mrt::Array<Color32>::New(vertices);
        vertexNormals = mrt::Array<Vector3>::New(vertices);
        vertexTangents = mrt::Array<Vector4>::New(vertices);
        indices = mrt::Array<int32_t>::New(n * IndicesPer(box));
        for (int32_t v = 0; v < vertices; ++v)
        {
            (*vertexColors)[v] = kDefaultColor;
            (*vertexNormals)[v] = kDefaultNormal;
            (*vertexTangents)[v] = kDefaultTangent;
        }
        for (int32_t k = 0; k < n; ++k)
            WritePattern(*indices, k, box);
        Upload(false);
        // Set after the upload, because assigning triangles recomputes the bounds, and the
        // positions are still all zero.
        mesh->set_bounds(Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(3840.0f, 2160.0f, depth)));
    }

    void MTX_MeshInfo::Upload(bool indicesFirst)
    {
        // Triangles may only name vertices the mesh has, so a shrinking mesh gets its shorter
        // triangle list first and a growing one its vertices first. Texture coordinates and
        // colours are not sent here.
        if (indicesFirst)
            mesh->set_triangles(indices);
        mesh->set_vertices(positions);
        mesh->set_normals(vertexNormals);
        mesh->set_tangents(vertexTangents);
        if (!indicesFirst)
            mesh->set_triangles(indices);
    }

    void MTX_MeshInfo::ResizeBuffers(int32_t characterCount) { ResizeBuffers(characterCount, false); }

    void MTX_MeshInfo::ResizeBuffers(int32_t characterCount, bool box)
    {
        const int32_t per = VerticesPer(box);
        const int32_t n = std::max(0, std::min(characterCount, kMaxVertices / per));
        const int32_t previous = positions->Length() / per;
        detail::ResizeKeeping(positions, n * per);
        detail::ResizeKeeping(vertexNormals, n * per);
        detail::ResizeKeeping(vertexTangents, n * per);
        detail::ResizeKeeping(texCoords0, n * per);
        detail::ResizeKeeping(texCoords1, n * per);
        detail::ResizeKeeping(vertexColors, n * per);
        detail::ResizeKeeping(indices, n * IndicesPer(box));
        // Kept characters already have their pattern, so only added ones are filled. An unchanged
        // count takes the other branch and is uploaded again.
        if (previous < n)
        {
            for (int32_t k = previous; k < n; ++k)
            {
                for (int32_t v = k * per; v < (k + 1) * per; ++v)
                {
                    (*vertexNormals)[v] = kDefaultNormal;
                    (*vertexTangents)[v] = kDefaultTangent;
                }
                WritePattern(*indices, k, box);
            }
            Upload(false);
        }
        else
        {
            Upload(true);
        }
    }

    void MTX_MeshInfo::ZeroPositions(bool updateMesh)
    {
        if (!positions)
            return;
        for (Vector3& p : *positions)
            p = Vector3(0.0f, 0.0f, 0.0f);
        usedVertexCount = 0;
        if (updateMesh && Object::op_Implicit(mesh))
            mesh->set_vertices(positions);
    }

    void MTX_MeshInfo::ZeroUnusedPositions(int32_t start, bool updateMesh)
    {
        // A negative start clears from the beginning, one past the end clears nothing;
        // usedVertexCount stays as it is.
        for (int32_t i = std::max(0, start); i < positions->Length(); ++i)
            (*positions)[i] = Vector3(0.0f, 0.0f, 0.0f);
        if (updateMesh && Object::op_Implicit(mesh))
            mesh->set_vertices(positions);
    }

    void MTX_MeshInfo::OrderQuads(GeometryOrder order)
    {
        if (order != GeometryOrder::Reversed || usedVertexCount <= 3)
            return;
        const int32_t quads = usedVertexCount / 4;
        for (int32_t i = 0; i < quads; ++i)
        {
            const int32_t a = 4 * i;
            const int32_t b = 4 * (quads - 1 - i);
            // Each pair comes up twice; the test keeps the second visit from undoing the first. Of
            // 3 quads, 0 and 2 trade places and 1 stays.
            if (a < b)
                SwapQuads(a, b);
        }
    }

    void MTX_MeshInfo::OrderQuads(const mrt::Ref<mrt::List<int32_t>>& order)
    {
        const int32_t count = order->Count();
        if (count <= 0 || positions->Length() < 4 * count)
            return;
        // Slot i receives the quad that began in slot order[i]. If that slot lies below i, its
        // quad has already been swapped away, and following the list finds where it went. For 2,
        // 0, 1: slots 0 and 2 swap, then slot 1 is sent to 0, on to 2, and swaps with it.
        for (int32_t i = 0; i < count; ++i)
        {
            // A list that is no permutation could chain forever: the walk
            // stops after as many steps as the list is long.
            int32_t j = (*order)[i];
            for (int32_t steps = 0; j < i && steps < count; ++steps)
                j = (*order)[j];
            if (j > i)
                SwapQuads(4 * j, 4 * i);
        }
    }

    // Normals and tangents stay put, since building and resizing give them the same value at every
    // vertex they fill.
    void MTX_MeshInfo::SwapQuads(int32_t first, int32_t second)
    {
        SwapRange(*positions, first, second);
        SwapRange(*texCoords0, first, second);
        SwapRange(*texCoords1, first, second);
        SwapRange(*vertexColors, first, second);
    }
}
