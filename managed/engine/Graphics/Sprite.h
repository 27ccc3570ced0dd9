#pragma once

// VezozEngine.Sprite, VezozEngine.SpriteRenderer, the sprite data utility and
// the late-bound sprite atlases of VezozEngine.U2D. Sprites are made from
// textures at run time by the checked Create family; the atlas manager is the
// managed end of the engine's atlas requests.

#include <cstdint>

#include "Platform/ManagedRuntime/Atomic.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    enum class SpriteMeshType : int32_t
    {
        FullRect = 0,
        Tight = 1,
    };

    // 1 is rectangle packing; anything else packs to the outline.
    enum class SpritePackingMode : int32_t
    {
        Tight = 0,
        Rectangle = 1,
    };

    class Sprite final : public Object
    {
        MRT_CLASS(Sprite, Object)
    public:
        // A null texture gives null; a rectangle beyond the texture or pixels
        // per unit of 0 or less raise ArgumentException.
        static mrt::Ref<Sprite> Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                                       SpriteMeshType meshType, Vector4 border, bool generateFallbackPhysicsShape);
        static mrt::Ref<Sprite> Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                                       SpriteMeshType meshType, Vector4 border);
        static mrt::Ref<Sprite> Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                                       SpriteMeshType meshType);
        static mrt::Ref<Sprite> Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude);
        static mrt::Ref<Sprite> Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);
        static mrt::Ref<Sprite> Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot);

        bool get_packed();
        SpritePackingMode get_packingMode();
        // (0, 0, 0, 0) for a sprite packed to its outline.
        Rect get_textureRect();
        Vector4 GetInnerUVs();
        Vector4 GetOuterUVs();
        Vector4 GetPadding();
        Bounds get_bounds();
        Rect get_rect();
        Vector4 get_border();
        mrt::Ref<Texture2D> get_texture();
        float get_pixelsPerUnit();
        mrt::Ref<Texture2D> get_associatedAlphaSplitTexture();
        Vector2 get_pivot();
        mrt::Ref<mrt::Array<Vector2>> get_vertices();
        mrt::Ref<mrt::Array<uint16_t>> get_triangles();
        mrt::Ref<mrt::Array<Vector2>> get_uv();

        static void Bind(mrt::ClassBuilder<Sprite>& c);

    private:
        int32_t GetPackingMode();
        int32_t GetPacked();
        Rect GetTextureRect();
    };

    class SpriteRenderer final : public Renderer
    {
        MRT_CLASS(SpriteRenderer, Renderer)
    public:
        mrt::Ref<Sprite> get_sprite();
        void set_sprite(mrt::Ref<Sprite> value);
        Color get_color();
        void set_color(Color value);

        static void Bind(mrt::ClassBuilder<SpriteRenderer>& c);
    };

    void RegisterSpriteClasses(mrt::Assembly& coreModule);
}

namespace VezozEngine::Sprites
{
    // What the UI's nine-sliced and tiled images read of a sprite; a null
    // sprite raises NullReferenceException.
    class DataUtility final : public mrt::Object
    {
        MRT_CLASS(DataUtility, mrt::Object)
    public:
        static Vector4 GetInnerUV(mrt::Ref<Sprite> sprite);
        static Vector4 GetOuterUV(mrt::Ref<Sprite> sprite);
        static Vector4 GetPadding(mrt::Ref<Sprite> sprite);
        static Vector2 GetMinSize(mrt::Ref<Sprite> sprite);

        static void Bind(mrt::ClassBuilder<DataUtility>& c);
    };
}

namespace VezozEngine::U2D
{
    class SpriteAtlas final : public Object
    {
        MRT_CLASS(SpriteAtlas, Object)
    public:
        bool CanBindTo(mrt::Ref<Sprite> sprite);

        static void Bind(mrt::ClassBuilder<SpriteAtlas>& c);
    };

    class SpriteAtlasManager final : public mrt::Object
    {
        MRT_CLASS(SpriteAtlasManager, mrt::Object)
    public:
        using RegisterCallback = mrt::Delegate<void(mrt::Ref<SpriteAtlas>)>;
        using RequestHandler = mrt::Delegate<void(mrt::Ref<mrt::String>, mrt::Ref<RegisterCallback>)>;
        using RegisteredHandler = mrt::Delegate<void(mrt::Ref<SpriteAtlas>)>;

        // Called by the engine with a tag no registered atlas has: false
        // while nobody listens, else the listener gets the register callback.
        static bool RequestAtlas(mrt::Ref<mrt::String> tag);
        // Safe from any thread.
        static void add_onAtlasRegistered(mrt::Ref<RegisteredHandler> value);
        static void remove_onAtlasRegistered(mrt::Ref<RegisteredHandler> value);
        // Called by the engine once an atlas is registered.
        static void PostRegisteredAtlas(mrt::Ref<SpriteAtlas> spriteAtlas);
        static void Register(mrt::Ref<SpriteAtlas> spriteAtlas);
        // Entries of the registered event's invocation list.
        static int32_t AtlasRegisteredHandlerCount();

        // Stays null: nothing in this program listens for requests.
        static mrt::Ref<RequestHandler> atlasRequested;

        static void Bind(mrt::ClassBuilder<SpriteAtlasManager>& c);

    private:
        static mrt::detail::Atomic<RegisteredHandler*> s_OnAtlasRegistered;
        static mrt::Ref<RegisterCallback> s_RegisterCallback;
    };
}
