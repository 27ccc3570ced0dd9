// Reads arbitrary bytes as a stored sprite, sprite atlas or sprite renderer
// (the first byte picks: bits 2-3 the class, bit 0 the type tree, bit 1 the
// other byte order), then uses what was read the way loading and drawing
// do: the sprite's queries and device buffers, the atlas's look-ups, the
// renderer's bounds. A stored mesh must never send a range or an index past
// its arrays.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
void Read(Object& object, uint8_t selector, const dynamic_array<uint8_t>& buffer)
{
    ReadStoredObject(object, (selector & 1) != 0, (selector & 2) != 0, buffer);
}

void UseSprite(Sprite& sprite)
{
    sprite.GetBounds({.flipX = true, .pivotIndependent = true});
    sprite.GetPadding();
    sprite.GetOuterUVs();
    sprite.GetInnerUVs();
    SpriteRenderData copy(sprite.GetRenderData());
    copy.MakeMeshDataUnique();
    copy.UpdateBuffers();
    const SpriteMeshData& mesh = copy.GetMeshData();
    // What the draw paths read: every index below the vertex count, the
    // sub-mesh inside the index bytes.
    if (!mesh.subMeshes.empty() && !IsSpriteMeshSound(mesh))
        __builtin_trap();
    dynamic_array<dynamic_array<Vector2f>> outlines(kMemTempAlloc);
    sprite.GeneratePhysicsShape(200, true, outlines, 0, 0.25f);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(buffer.data(), data + 1, size - 1);
    const uint8_t selector = data[0];
    switch ((selector >> 2) & 3)
    {
    case 0:
    case 3:
    {
        Sprite* sprite = CreateObjectOfType<Sprite>();
        Read(*sprite, selector, buffer);
        UseSprite(*sprite);
        DestroySingleObject(sprite);
        break;
    }
    case 1:
    {
        SpriteAtlas* atlas = CreateObjectOfType<SpriteAtlas>();
        Read(*atlas, selector, buffer);
        for (const auto& entry : atlas->GetRenderDataMap())
            atlas->GetRenderData(entry.first);
        atlas->GetRenderData(SpriteRenderDataKey());
        DestroySingleObject(atlas);
        break;
    }
    case 2:
    {
        SpriteRenderer* renderer = CreateObjectOfType<SpriteRenderer>();
        Read(*renderer, selector, buffer);
        renderer->CheckConsistency();
        for (int32_t mode = 0; mode < 3; ++mode)
            renderer->GetSpriteLocalAABB(mode);
        DestroySingleObject(renderer);
        break;
    }
    }
    return 0;
}
