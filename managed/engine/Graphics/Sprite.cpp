/*
 * Implements sprites, the sprite renderer, sprite data helpers and sprite atlas events over
 * internal calls. Sprite creation checks its input here before the engine is asked, and the
 * shorter Create overloads fill in defaults until they reach the full one. Atlas traffic goes both
 * ways: the engine requests an atlas by tag, a script listener answers through the Register
 * callback, and PostRegisteredAtlas tells listeners of a registered atlas. The listener chain for
 * that last event is a hand-counted raw pointer that several threads may change, so it is touched
 * only through LoadRegistered and Exchange.
 */
#include "managed/engine/Graphics/Sprite.h"

#include "Platform/ManagedRuntime/Format.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Sprite.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SpriteRenderer.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SpriteAtlas.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // Sprite ------------------------------------------------------------------

    mrt::Ref<Sprite> Sprite::Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                                    SpriteMeshType meshType, Vector4 border, bool generateFallbackPhysicsShape)
    {
        // A texture that fails the engine object's own truth test gives a null sprite, not an
        // exception. This comes first because the size checks below call into the texture.
        if (!Object::op_Implicit(texture))
            return nullptr;
        const int32_t width = texture->get_width();
        const int32_t height = texture->get_height();
        // The right and top edges may touch the texture's border but not pass it. On a 64x64
        // texture, x 32 with width 32 gives 64 and is accepted, while x 32 with width 40 gives 72
        // and throws.
        if (rect.m_XMin + rect.m_Width > (float)width || rect.m_YMin + rect.m_Height > (float)height)
        {
            mrt::Throw<mrt::ArgumentException>(mrt::Format(u"Could not create sprite ({0}, {1}, {2}, {3}) from a {4}x{5} texture.",
                                                           rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height, width, height));
        }
        if (pixelsPerUnit <= 0.0f)
            mrt::Throw<mrt::ArgumentException>("pixelsPerUnit must be set to a positive non-zero value.");
        // Rect, pivot and border go by address and point at this call's own parameters. The
        // engine's object is cast to Sprite on the way back.
        return mrt::Cast<Sprite>(icall::Sprite::CreateSprite_Injected(texture.Get(), &rect, &pivot, pixelsPerUnit, extrude,
                                                                      (int32_t)meshType, &border, generateFallbackPhysicsShape));
    }
    // No fallback physics shape is generated unless the longest overload is asked for it.
    mrt::Ref<Sprite> Sprite::Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                                    SpriteMeshType meshType, Vector4 border)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, false);
    }
    mrt::Ref<Sprite> Sprite::Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                                    SpriteMeshType meshType)
    {
        // An all-zero border means the sprite has no fixed edges, so GetMinSize gives (0, 0) for
        // it.
        return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, Vector4(0.0f, 0.0f, 0.0f, 0.0f), false);
    }
    mrt::Ref<Sprite> Sprite::Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, extrude, SpriteMeshType::Tight);
    }
    mrt::Ref<Sprite> Sprite::Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType::Tight);
    }
    mrt::Ref<Sprite> Sprite::Create(mrt::Ref<Texture2D> texture, Rect rect, Vector2 pivot)
    {
        // The shortest form stands for 100 pixels per unit, no extrusion, a tight mesh, no border
        // and no physics shape.
        return Create(texture, rect, pivot, 100.0f, 0, SpriteMeshType::Tight);
    }

    int32_t Sprite::GetPackingMode() { return icall::Sprite::GetPackingMode(this); }
    int32_t Sprite::GetPacked() { return icall::Sprite::GetPacked(this); }
    Rect Sprite::GetTextureRect()
    {
        Rect value;
        icall::Sprite::GetTextureRect_Injected(this, &value);
        return value;
    }
    // The engine answers with an integer, and only exactly 1 counts as packed.
    bool Sprite::get_packed() { return GetPacked() == 1; }
    SpritePackingMode Sprite::get_packingMode() { return (SpritePackingMode)GetPackingMode(); }
    Rect Sprite::get_textureRect()
    {
        // A packed sprite that was not packed as a rectangle has no single rectangle of its own in
        // the texture, so callers get an empty one. Both conditions are needed: an unpacked sprite
        // always goes on to the engine's value, whatever its packing mode.
        if (get_packed() && get_packingMode() != SpritePackingMode::Rectangle)
            return Rect(0.0f, 0.0f, 0.0f, 0.0f);
        return GetTextureRect();
    }
    Vector4 Sprite::GetInnerUVs()
    {
        // Zeroed first so that the result is defined even if the internal call writes nothing.
        Vector4 value(0.0f, 0.0f, 0.0f, 0.0f);
        icall::Sprite::GetInnerUVs_Injected(this, &value);
        return value;
    }
    Vector4 Sprite::GetOuterUVs()
    {
        Vector4 value(0.0f, 0.0f, 0.0f, 0.0f);
        icall::Sprite::GetOuterUVs_Injected(this, &value);
        return value;
    }
    Vector4 Sprite::GetPadding()
    {
        Vector4 value(0.0f, 0.0f, 0.0f, 0.0f);
        icall::Sprite::GetPadding_Injected(this, &value);
        return value;
    }
    Bounds Sprite::get_bounds()
    {
        Bounds value;
        icall::Sprite::get_bounds_Injected(this, &value);
        return value;
    }
    Rect Sprite::get_rect()
    {
        Rect value;
        icall::Sprite::get_rect_Injected(this, &value);
        return value;
    }
    Vector4 Sprite::get_border()
    {
        Vector4 value(0.0f, 0.0f, 0.0f, 0.0f);
        icall::Sprite::get_border_Injected(this, &value);
        return value;
    }
    mrt::Ref<Texture2D> Sprite::get_texture() { return mrt::Cast<Texture2D>(icall::Sprite::get_texture(this)); }
    float Sprite::get_pixelsPerUnit() { return icall::Sprite::get_pixelsPerUnit(this); }
    mrt::Ref<Texture2D> Sprite::get_associatedAlphaSplitTexture()
    {
        return mrt::Cast<Texture2D>(icall::Sprite::get_associatedAlphaSplitTexture(this));
    }
    Vector2 Sprite::get_pivot()
    {
        Vector2 value(0.0f, 0.0f);
        icall::Sprite::get_pivot_Injected(this, &value);
        return value;
    }

    namespace
    {
        // An engine-made array of values as T[] (copied when it was made by
        // class before the C++ view was known).
        template<class T>
        mrt::Ref<mrt::Array<T>> ValueArrayAs(const mrt::Ref<mrt::ArrayBase>& made)
        {
            // Null from the engine stays null and does not become an empty array.
            if (!made)
                return nullptr;
            if (mrt::Ref<mrt::Array<T>> typed = mrt::As<mrt::Array<T>>(made))
                return typed;
            // The elements are read below as raw memory, so their size has to match T. For
            // uint16_t an array of 4-byte elements is refused with a cast error instead of being
            // read as garbage. Equal size is the only thing tested.
            if (made->ElementSize() != (int32_t)sizeof(T))
                mrt::ThrowInvalidCast(made.Get(), typeid(mrt::Array<T>));
            mrt::Ref<mrt::Array<T>> copy = mrt::Array<T>::New(made->Length());
            // Elements are copied one at a time, each through the address the untyped array gives
            // for it. An empty array skips the loop and returns an empty copy.
            for (int32_t i = 0; i < made->Length(); ++i)
                (*copy)[i] = *static_cast<const T*>(made->ElementAddress(i));
            return copy;
        }
    }

    mrt::Ref<mrt::Array<Vector2>> Sprite::get_vertices() { return ValueArrayAs<Vector2>(icall::Sprite::get_vertices(this)); }
    mrt::Ref<mrt::Array<uint16_t>> Sprite::get_triangles() { return ValueArrayAs<uint16_t>(icall::Sprite::get_triangles(this)); }
    mrt::Ref<mrt::Array<Vector2>> Sprite::get_uv() { return ValueArrayAs<Vector2>(icall::Sprite::get_uv(this)); }

    void Sprite::Bind(mrt::ClassBuilder<Sprite>& c)
    {
        using T2D = mrt::Ref<Texture2D>;
        // The overloads share one name, so each needs a cast to its exact signature to select it.
        // A new overload needs a line of its own here to be reachable by name.
        c.Method("Create", static_cast<mrt::Ref<Sprite> (*)(T2D, Rect, Vector2, float, uint32_t, SpriteMeshType, Vector4, bool)>(&Sprite::Create));
        c.Method("Create", static_cast<mrt::Ref<Sprite> (*)(T2D, Rect, Vector2, float, uint32_t, SpriteMeshType, Vector4)>(&Sprite::Create));
        c.Method("Create", static_cast<mrt::Ref<Sprite> (*)(T2D, Rect, Vector2, float, uint32_t, SpriteMeshType)>(&Sprite::Create));
        c.Method("Create", static_cast<mrt::Ref<Sprite> (*)(T2D, Rect, Vector2, float, uint32_t)>(&Sprite::Create));
        c.Method("Create", static_cast<mrt::Ref<Sprite> (*)(T2D, Rect, Vector2, float)>(&Sprite::Create));
        c.Method("Create", static_cast<mrt::Ref<Sprite> (*)(T2D, Rect, Vector2)>(&Sprite::Create));
        c.Method("get_packed", &Sprite::get_packed);
        c.Method("get_packingMode", &Sprite::get_packingMode);
        c.Method("get_textureRect", &Sprite::get_textureRect);
        c.Method("GetInnerUVs", &Sprite::GetInnerUVs);
        c.Method("GetOuterUVs", &Sprite::GetOuterUVs);
        c.Method("GetPadding", &Sprite::GetPadding);
        c.Method("get_bounds", &Sprite::get_bounds);
        c.Method("get_rect", &Sprite::get_rect);
        c.Method("get_border", &Sprite::get_border);
        c.Method("get_texture", &Sprite::get_texture);
        c.Method("get_pixelsPerUnit", &Sprite::get_pixelsPerUnit);
        c.Method("get_associatedAlphaSplitTexture", &Sprite::get_associatedAlphaSplitTexture);
        c.Method("get_pivot", &Sprite::get_pivot);
        c.Method("get_vertices", &Sprite::get_vertices);
        c.Method("get_triangles", &Sprite::get_triangles);
        c.Method("get_uv", &Sprite::get_uv);
    }

    // SpriteRenderer ----------------------------------------------------------

    mrt::Ref<Sprite> SpriteRenderer::get_sprite() { return mrt::Cast<Sprite>(icall::SpriteRenderer::get_sprite(this)); }
    // A null reference is passed to the engine as a null pointer without a test here.
    void SpriteRenderer::set_sprite(mrt::Ref<Sprite> value) { icall::SpriteRenderer::set_sprite(this, value.Get()); }
    Color SpriteRenderer::get_color()
    {
        Color value(0.0f, 0.0f, 0.0f, 0.0f);
        icall::SpriteRenderer::get_color_Injected(this, &value);
        return value;
    }
    void SpriteRenderer::set_color(Color value) { icall::SpriteRenderer::set_color_Injected(this, &value); }

    void SpriteRenderer::Bind(mrt::ClassBuilder<SpriteRenderer>& c)
    {
        c.Method("get_sprite", &SpriteRenderer::get_sprite);
        c.Method("set_sprite", &SpriteRenderer::set_sprite);
        c.Method("get_color", &SpriteRenderer::get_color);
        c.Method("set_color", &SpriteRenderer::set_color);
    }
}

namespace VezozEngine::Sprites
{
    namespace
    {
        // Static helpers take the sprite as an argument, so a null has to be turned into the
        // managed exception by hand before a member is called on it. Only the reference itself is
        // tested.
        mrt::Ref<Sprite> Require(const mrt::Ref<Sprite>& sprite)
        {
            if (!sprite)
                mrt::Throw<mrt::NullReferenceException>();
            return sprite;
        }
    }

    Vector4 DataUtility::GetInnerUV(mrt::Ref<Sprite> sprite) { return Require(sprite)->GetInnerUVs(); }
    Vector4 DataUtility::GetOuterUV(mrt::Ref<Sprite> sprite) { return Require(sprite)->GetOuterUVs(); }
    Vector4 DataUtility::GetPadding(mrt::Ref<Sprite> sprite) { return Require(sprite)->GetPadding(); }
    // Adds the opposite borders: x and z for the width, y and w for the height. A border of (4, 6,
    // 8, 10) gives 4 + 8 = 12 by 6 + 10 = 16. The border is fetched from the engine anew for each
    // term.
    Vector2 DataUtility::GetMinSize(mrt::Ref<Sprite> sprite)
    {
        Require(sprite);
        Vector2 size(0.0f, 0.0f);
        size.x = sprite->get_border().x;
        size.x += sprite->get_border().z;
        size.y = sprite->get_border().y;
        size.y += sprite->get_border().w;
        return size;
    }

    void DataUtility::Bind(mrt::ClassBuilder<DataUtility>& c)
    {
        c.Method("GetInnerUV", &DataUtility::GetInnerUV);
        c.Method("GetOuterUV", &DataUtility::GetOuterUV);
        c.Method("GetPadding", &DataUtility::GetPadding);
        c.Method("GetMinSize", &DataUtility::GetMinSize);
    }
}

namespace VezozEngine::U2D
{
    bool SpriteAtlas::CanBindTo(mrt::Ref<Sprite> sprite) { return icall::SpriteAtlas::CanBindTo(this, sprite.Get()); }

    void SpriteAtlas::Bind(mrt::ClassBuilder<SpriteAtlas>& c) { c.Method("CanBindTo", &SpriteAtlas::CanBindTo); }

    mrt::Ref<SpriteAtlasManager::RequestHandler> SpriteAtlasManager::atlasRequested;
    // Owns one reference to the chain although it is a raw pointer, so whoever replaces the value
    // must release the old one. Null means no listeners.
    mrt::detail::Atomic<SpriteAtlasManager::RegisteredHandler*> SpriteAtlasManager::s_OnAtlasRegistered{nullptr};
    mrt::Ref<SpriteAtlasManager::RegisterCallback> SpriteAtlasManager::s_RegisterCallback;

    namespace
    {
        // Held while a chain is loaded and counted, so that a writer does not
        // let go of the chain between the two.
        mrt::detail::Atomic<bool> s_Reading{false};

        // A spin lock: one thread at a time gets past, and it must store false again soon, since
        // others wait by looping.
        void EnterRead()
        {
            bool expected = false;
            // A failed exchange writes the value it found into expected, so it has to be set back
            // to false. Otherwise the next try would compare with true and could succeed while
            // another thread holds the flag.
            while (!s_Reading.CompareExchangeWeak(expected, true))
                expected = false;
        }

        mrt::Ref<SpriteAtlasManager::RegisteredHandler> LoadRegistered(mrt::detail::Atomic<SpriteAtlasManager::RegisteredHandler*>& field)
        {
            EnterRead();
            // Loading the pointer and adding a reference are two steps. Under the flag, a writer
            // can't drop the last count between them, and the returned reference stays valid after
            // the flag is cleared.
            mrt::Ref<SpriteAtlasManager::RegisteredHandler> held(field.LoadAcquire());
            s_Reading.StoreRelease(false);
            return held;
        }

        // The lock-free update: the new chain is made from the value read and
        // stored only while the field still holds that value.
        template<class F>
        void Exchange(mrt::detail::Atomic<SpriteAtlasManager::RegisteredHandler*>& field, F combine)
        {
            using Handler = SpriteAtlasManager::RegisteredHandler;
            // Each pass starts from a fresh read, because losing the race means the combined chain
            // was built from an outdated one. The combine function may therefore run more than
            // once and should have no side effects.
            for (;;)
            {
                // Holding this reference also keeps the old chain's address from being reused, so
                // an equal pointer in the exchange below really means an unchanged chain.
                const mrt::Ref<Handler> current = LoadRegistered(field);
                mrt::Ref<mrt::MulticastDelegate> combined = combine(current);
                mrt::Ref<Handler> next = mrt::As<Handler>(combined);
                // Null is a valid result, for example after the last listener is removed. Only a
                // non-null chain of the wrong type throws, and that happens before anything is
                // stored.
                if (combined && !next)
                    mrt::ThrowInvalidCast(combined.Get(), typeid(Handler));
                Handler* expected = current.Get();
                if (field.CompareExchangeStrong(expected, next.Get()))
                {
                    // The field now owns the count that next held. Without the detach, next would
                    // release it on return and leave the field pointing at a freed chain.
                    next.Detach();
                    // Passing through the flag once waits for a reader that may have loaded the
                    // old pointer but not yet counted it. Readers that come later find the new
                    // chain, so after this the old one can be let go.
                    EnterRead();
                    s_Reading.StoreRelease(false);
                    // Gives back the count the field held on the old chain. The local reference
                    // has its own count, which ends on return, so the two must not be merged.
                    if (current)
                        mrt::detail::Release(current.Get());
                    return;
                }
            }
        }
    }

    bool SpriteAtlasManager::RequestAtlas(mrt::Ref<mrt::String> tag)
    {
        // The local reference keeps the listeners alive during the call, even if the static is
        // changed by one of them.
        mrt::Ref<RequestHandler> requested = atlasRequested;
        // False tells the engine that nobody was there to ask. True only means that listeners were
        // called, not that an atlas was supplied.
        if (!requested)
            return false;
        // The callback is made on the first request that has a listener and then reused. Being a
        // delegate, it can be kept by the listener and called later, once the atlas is loaded.
        if (!s_RegisterCallback)
            s_RegisterCallback = RegisterCallback::Create(&SpriteAtlasManager::Register);
        requested->Invoke(tag, s_RegisterCallback);
        return true;
    }

    void SpriteAtlasManager::add_onAtlasRegistered(mrt::Ref<RegisteredHandler> value)
    {
        // The lambda combines with the chain passed in, not with the static, because Exchange may
        // retry with a newer one.
        Exchange(s_OnAtlasRegistered, [&](const mrt::Ref<RegisteredHandler>& current) { return RegisteredHandler::Combine(current, value); });
    }

    void SpriteAtlasManager::remove_onAtlasRegistered(mrt::Ref<RegisteredHandler> value)
    {
        // When the removed listener was the last, the result is null and Exchange stores null.
        Exchange(s_OnAtlasRegistered, [&](const mrt::Ref<RegisteredHandler>& current) { return RegisteredHandler::Remove(current, value); });
    }

    void SpriteAtlasManager::PostRegisteredAtlas(mrt::Ref<SpriteAtlas> spriteAtlas)
    {
        // The flag is already released when the listeners run, so a listener may add or remove
        // handlers without spinning on it forever. Such a change takes effect from the next post,
        // as this call goes on with the chain it loaded.
        if (mrt::Ref<RegisteredHandler> handler = LoadRegistered(s_OnAtlasRegistered))
            handler->Invoke(spriteAtlas);
    }

    void SpriteAtlasManager::Register(mrt::Ref<SpriteAtlas> spriteAtlas) { icall::SpriteAtlasManager::Register(spriteAtlas.Get()); }

    int32_t SpriteAtlasManager::AtlasRegisteredHandlerCount()
    {
        const mrt::Ref<RegisteredHandler> handler = LoadRegistered(s_OnAtlasRegistered);
        // A snapshot: the number may be out of date as soon as it is returned if another thread
        // adds or removes a listener.
        return handler ? static_cast<int32_t>(handler->InvocationList().size()) : 0;
    }

    void SpriteAtlasManager::Bind(mrt::ClassBuilder<SpriteAtlasManager>& c)
    {
        // Only the two plain references are bound as fields. The registered-atlas chain is reached
        // by name through its add and remove methods, which keep its count right.
        c.StaticField("atlasRequested", &SpriteAtlasManager::atlasRequested).Private();
        c.StaticField("s_RegisterCallback", &SpriteAtlasManager::s_RegisterCallback).Private();
        c.Method("RequestAtlas", &SpriteAtlasManager::RequestAtlas);
        c.Method("add_onAtlasRegistered", &SpriteAtlasManager::add_onAtlasRegistered);
        c.Method("remove_onAtlasRegistered", &SpriteAtlasManager::remove_onAtlasRegistered);
        c.Method("PostRegisteredAtlas", &SpriteAtlasManager::PostRegisteredAtlas);
        c.Method("Register", &SpriteAtlasManager::Register);
    }
}

namespace VezozEngine
{
    // Each string pair must match the namespace and name that lookups use. The helper and atlas
    // types sit in the Sprites and U2D namespaces, not in the root one.
    void RegisterSpriteClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<SpriteMeshType>("VezozEngine", "SpriteMeshType");
        coreModule.Register<SpritePackingMode>("VezozEngine", "SpritePackingMode");
        coreModule.Register<Sprite>("VezozEngine", "Sprite");
        coreModule.Register<SpriteRenderer>("VezozEngine", "SpriteRenderer");
        coreModule.Register<Sprites::DataUtility>("VezozEngine.Sprites", "DataUtility");
        coreModule.Register<U2D::SpriteAtlas>("VezozEngine.U2D", "SpriteAtlas");
        coreModule.Register<U2D::SpriteAtlasManager>("VezozEngine.U2D", "SpriteAtlasManager");
    }
}
