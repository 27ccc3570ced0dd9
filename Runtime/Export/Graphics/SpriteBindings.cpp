// The native side of VezozEngine.Sprite, VezozEngine.SpriteRenderer,
// VezozEngine.U2D.SpriteAtlas and VezozEngine.U2D.SpriteAtlasManager.

#include <cstring>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Sprite.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SpriteRenderer.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SpriteAtlas.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    Sprite& Self(mrt::Object* self) { return *ScriptingBindingSelf<Sprite>(self); }

    template<class T>
    T In(const void* p)
    {
        T value;
        std::memcpy(static_cast<void*>(&value), p, sizeof(T));
        return value;
    }
    template<class T>
    void Out(void* p, const T& value)
    {
        std::memcpy(p, static_cast<const void*>(&value), sizeof(T));
    }
}

// The creation the managed declaration names.
namespace SpritesBindings
{
    Sprite* CreateSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, uint32_t extrude,
                         int32_t meshType, const Vector4f& border, bool generateFallbackPhysicsShape)
    {
        return Sprite::Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, generateFallbackPhysicsShape);
    }
}

ScriptingObjectPtr SpriteBindings::CreateSprite_Injected(mrt::Object* texture, void* rect, void* pivot, float pixelsPerUnit,
                                                         uint32_t extrude, int32_t meshType, void* border,
                                                         bool generateFallbackPhysicsShape)
{
    Sprite* sprite = SpritesBindings::CreateSprite(ScriptingBindingArgument<Texture2D>(texture), In<Rectf>(rect), In<Vector2f>(pivot),
                                                   pixelsPerUnit, extrude, meshType, In<Vector4f>(border),
                                                   generateFallbackPhysicsShape);
    return ScriptingBindingObjectResult(sprite);
}

int32_t SpriteBindings::GetPackingMode(mrt::Object* self)
{
    return (Self(self).GetRenderData().settingsRaw & kSpriteSettingPackingMode) != 0 ? 1 : 0;
}
int32_t SpriteBindings::GetPacked(mrt::Object* self) { return (Self(self).GetRenderData().settingsRaw & kSpriteSettingPacked) != 0 ? 1 : 0; }
void SpriteBindings::GetTextureRect_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetRenderData().textureRect); }
void SpriteBindings::GetInnerUVs_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetInnerUVs()); }
void SpriteBindings::GetOuterUVs_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetOuterUVs()); }
void SpriteBindings::GetPadding_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetPadding()); }
void SpriteBindings::get_bounds_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetBounds()); }
void SpriteBindings::get_rect_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetRect()); }
void SpriteBindings::get_border_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetBorder()); }
ScriptingObjectPtr SpriteBindings::get_texture(mrt::Object* self)
{
    return ScriptingBindingObjectResult(Self(self).GetRenderData().texture.ResolveChecked());
}
ScriptingObjectPtr SpriteBindings::get_associatedAlphaSplitTexture(mrt::Object* self)
{
    return ScriptingBindingObjectResult(Self(self).GetRenderData().alphaTexture.ResolveChecked());
}
float SpriteBindings::get_pixelsPerUnit(mrt::Object* self) { return Self(self).GetPixelsToUnits(); }
void SpriteBindings::get_pivot_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetPivotInPixels()); }
ScriptingArrayPtr SpriteBindings::get_vertices(mrt::Object* self) { return Self(self).GetVerticesArray(); }
ScriptingArrayPtr SpriteBindings::get_triangles(mrt::Object* self) { return Self(self).GetTrianglesArray(); }
ScriptingArrayPtr SpriteBindings::get_uv(mrt::Object* self) { return Self(self).GetUVArray(); }

ScriptingObjectPtr SpriteRendererBindings::get_sprite(mrt::Object* self)
{
    return ScriptingBindingObjectResult(PPtr<Sprite>(ScriptingBindingSelf<SpriteRenderer>(self)->GetSpriteID()).ResolveChecked());
}
void SpriteRendererBindings::set_sprite(mrt::Object* self, mrt::Object* sprite)
{
    SpriteRenderer& renderer = *ScriptingBindingSelf<SpriteRenderer>(self);
    renderer.SetSprite(sprite != nullptr ? GetInstanceIDFromScriptingWrapper(sprite) : 0);
}
void SpriteRendererBindings::get_color_Injected(mrt::Object* self, void* ret) { Out(ret, ScriptingBindingSelf<SpriteRenderer>(self)->GetColor()); }
void SpriteRendererBindings::set_color_Injected(mrt::Object* self, void* value)
{
    ScriptingBindingSelf<SpriteRenderer>(self)->SetColor(In<ColorRGBAf>(value));
}

bool SpriteAtlasBindings::CanBindTo(mrt::Object* self, mrt::Object* sprite)
{
    SpriteAtlas& atlas = *ScriptingBindingSelf<SpriteAtlas>(self);
    Sprite* native = ScriptingBindingArgument<Sprite>(sprite);
    return native != nullptr && atlas.CanBindTo(*native);
}

void SpriteAtlasManagerBindings::Register(mrt::Object* spriteAtlas)
{
    SpriteAtlasManager* manager = GetSpriteAtlasManager();
    const InstanceID id = spriteAtlas != nullptr ? GetInstanceIDFromScriptingWrapper(spriteAtlas) : 0;
    if (manager != nullptr && id != 0)
        manager->Register(id);
}
