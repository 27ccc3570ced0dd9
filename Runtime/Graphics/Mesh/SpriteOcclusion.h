#pragma once

// Hidden parts of a sprite run. A 2D screen stacks walls, floors and panels
// on top of each other, and a software rasteriser pays for every blended
// pixel of every layer. Where a later sprite of the run draws an opaque
// axis-aligned rectangle at the same depth, what earlier sprites draw under
// it can never show (the later one replaces the pixel whatever lies below),
// so their quads are cut around it before the run is written. Only the
// hidden area goes, and the pixels left are those drawn before: a cut runs
// along the hiding quad's own edge, and only a quad whose texels are all
// alike is cut (its pieces sample the same colour wherever their texture
// coordinates land); any other quad goes only when it is hidden whole.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

// A vertex as the sprite run writes it: world position, colour, first
// texture coordinate.
struct SpriteRunVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SpriteRunVertex) == 24, "the run's vertex layout with a texture coordinate");

// What the texels a quad samples over a texture-coordinate rectangle (the
// bounds inclusive) are: kSpriteTexelsOpaque when all have an alpha of 1,
// kSpriteTexelsUniform when all are the same colour.
enum : uint32_t
{
    kSpriteTexelsOpaque = 1u << 0,
    kSpriteTexelsUniform = 1u << 1,
};
typedef uint32_t (*SpriteRunTexelsFunc)(const void* context, float u0, float v0, float u1, float v1);

struct SpriteRunMesh
{
    dynamic_array<SpriteRunVertex> vertices{kMemTempAlloc};
    // Triangles, in the order they are drawn.
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    // The mesh's colour and its material's tint leave the texture's alpha
    // as it is (alpha 1); without it no quad of the mesh hides anything.
    bool opaqueTint = false;
    // Null: nothing is known of the texels (no quad hides anything or is cut).
    SpriteRunTexelsFunc texels = nullptr;
    const void* texelsContext = nullptr;
};

// Cuts, in place, the quads of each mesh that later meshes' opaque quads
// hide; positions are in a space whose x and y map to the screen's x and y
// axes alone (an orthographic view seen straight on). Returns the number of
// quads cut or left out.
uint32_t CutHiddenSpriteParts(SpriteRunMesh* meshes, uint32_t count);
