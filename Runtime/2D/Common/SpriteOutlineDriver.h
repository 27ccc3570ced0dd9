#pragma once

// The sprite side of outline work: crops a sprite's pixels out of its
// texture, traces them into outlines, and turns the outlines into sprite-space
// paths or into the sprite's tight mesh; plus the sprite texture-coordinate
// and mesh-outline helpers.

#include <cstdint>

#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

typedef int32_t InstanceID;
typedef dynamic_array<dynamic_array<Vector2f>> SpriteOutlineList;

// Pixel bounds of a sprite rectangle in a W x H texture.
struct SpritePixelRect
{
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
    bool outOfRange = false;
};
SpritePixelRect ComputeSpritePixelRect(int32_t textureWidth, int32_t textureHeight, const Rectf& rect);

// Where the outline results go; every member is optional.
struct SpriteOutlineOutput
{
    // Traced outlines relative to the pivot, in pixels; given non-empty, its
    // outlines are used in place of tracing.
    SpriteOutlineList* outlines = nullptr;
    // Receives the triangulated mesh.
    SpriteMeshData* mesh = nullptr;
    // Receives the outline bounds relative to the pixel rectangle.
    Rectf* bounds = nullptr;
    // Receives (pixels per unit, pivot x in texture pixels, pixels per unit, pivot y).
    Vector4f* placement = nullptr;
};

struct SpriteOutlineSettings
{
    int32_t alphaTolerance = 0;
    bool holeDetection = true;
    int32_t dilation = 1;
    float extrusion = 1.0f;
    // The mesh is an authored polygon: its triangulation keeps fractional vertices.
    bool isPolygon = false;
    float pixelsPerUnit = 100.0f;
    // 0..1; negative for automatic.
    float detail = -1.0f;
};

// pivot: of the rectangle, relative to its centre, in pixels.
void GenerateSpriteOutline(InstanceID texture, const Rectf& rect, const Vector2f& pivot, const SpriteOutlineSettings& settings,
                           SpriteOutlineOutput& out);
// The same over an 8-bit RGBA pixel block of the texture's size (row 0 first).
void GenerateSpriteOutlineFromPixels(const uint8_t* rgba, int32_t textureWidth, int32_t textureHeight, const Rectf& rect,
                                     const Vector2f& pivot, const SpriteOutlineSettings& settings, SpriteOutlineOutput& out);

// The boundary of a triangle mesh: the edges used by one triangle only,
// chained, as the first point of each edge.
void ExtractMeshOutline(const uint16_t* indices, uint32_t indexCount, const uint8_t* positions, uint32_t positionStride,
                        uint32_t vertexCount, dynamic_array<Vector2f>& out);

// Texture coordinates from positions: u = (x·sx + tx) / W, v = (y·sy + ty) / H,
// mirrored inside the packed rectangle by flip mode 1 (u), 2 (v), 3 (both),
// then scaled; flip modes above 3 write nothing.
struct SpriteUVGeneration
{
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 0;
    uint8_t* uvs = nullptr;
    uint32_t uvStride = 0;
    uint32_t count = 0;
    float textureWidth = 1.0f;
    float textureHeight = 1.0f;
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    Rectf rect;
    Vector2f pivot = Vector2f(0, 0);
    Rectf textureRect;
    Vector2f offset = Vector2f(0, 0);
    float scale = 1.0f;
    uint32_t flipMode = 0;
};
void GenerateSpriteUVs(const SpriteUVGeneration& g);
