#pragma once

// Conversions between a managed list of UI vertices and separate per-channel
// lists, worked on the lists' backing arrays, counts and versions. An output
// list whose array is too short gets a new one of exactly the length needed;
// every output list ends with the count written and its version raised once.

#include "Runtime/Scripting/ScriptingTypes.h"

struct AABB;
struct MeshGeometryData;

// The element classes of new arrays; an output list that needs a new array
// and has no class for it is left as it is.
struct UIVertexStreamClasses
{
    ScriptingClassPtr vertex = nullptr;   // UIVertex
    ScriptingClassPtr vector3 = nullptr;  // positions, normals
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr vector2 = nullptr;  // uv sets
    ScriptingClassPtr vector4 = nullptr;  // tangents
    ScriptingClassPtr int32 = nullptr;    // indices
};

// The nine lists: vertices, positions, colours, uv0 to uv3, normals, tangents.
struct UIVertexStreamLists
{
    mrt::Object* vertices = nullptr;
    mrt::Object* positions = nullptr;
    mrt::Object* colors = nullptr;
    mrt::Object* uv0 = nullptr;
    mrt::Object* uv1 = nullptr;
    mrt::Object* uv2 = nullptr;
    mrt::Object* uv3 = nullptr;
    mrt::Object* normals = nullptr;
    mrt::Object* tangents = nullptr;
};

void SplitUIVertexStreams(const UIVertexStreamLists& lists, const UIVertexStreamClasses& classes);
// Every index is checked against all eight source lists first; one at or
// beyond a list's count raises ArgumentOutOfRangeException and nothing is
// written.
void CreateUIVertexStream(const UIVertexStreamLists& lists, mrt::Object* indices, const UIVertexStreamClasses& classes);
void SplitIndicesStreams(mrt::Object* vertices, mrt::Object* indices, const UIVertexStreamClasses& classes);

// Whether the eight attribute lists (the vertex list is not read) hold one
// count from 1 to 64999 and the triangle list only indices below it: the
// streams the canvas's fixed vertex layout takes straight; the general mesh
// path takes the rest.
bool AreUIVertexStreams(const UIVertexStreamLists& lists, mrt::Object* indices);
// Writes such streams into a block, fresh or used before, in that layout: one
// stream laid out as a UIVertex, 16-bit indices, one sub-mesh whose vertex
// range and bounds, like the bounds of the whole, are what a mesh cleared and
// refilled from the same lists holds. False when the vertex bytes cannot be
// had.
bool FillUIVertexGeometry(const UIVertexStreamLists& lists, mrt::Object* indices, MeshGeometryData& geometry, AABB& bounds);

// The managed List`1 as the engine reads it.
struct ManagedListView
{
    unsigned char header[16];
    mrt::Ref<mrt::ArrayBase> items;
    int32_t size;
    int32_t version;
};
