/*
 * Forwards script calls on textures and cubemaps to the native objects behind them. Each call
 * turns the managed receiver into its native Texture or Cubemap through ScriptingBindingSelf and
 * then makes one call on it. No state is kept here, and wrap, filter and anisotropy values pass
 * through as plain integers without a range check.
 */
#include "Runtime/Export/Graphics/TextureBindings.h"

#include <cstring>

#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingBindings.h"

int32_t TextureBindings::GetDataWidth(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture>(self)->GetDataWidth();
}

int32_t TextureBindings::GetDataHeight(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture>(self)->GetDataHeight();
}

bool TextureBindings::get_isReadable(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture>(self)->IsReadable();
}

int32_t TextureBindings::get_wrapMode(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture>(self)->GetWrapMode();
}

void TextureBindings::set_wrapMode(mrt::Object* self, int32_t value)
{
    ScriptingBindingSelf<Texture>(self)->SetWrapMode(value);
}

void TextureBindings::set_filterMode(mrt::Object* self, int32_t value)
{
    ScriptingBindingSelf<Texture>(self)->SetFilterMode(value);
}

void TextureBindings::set_anisoLevel(mrt::Object* self, int32_t value)
{
    ScriptingBindingSelf<Texture>(self)->SetAnisoLevel(value);
}

void TextureBindings::get_texelSize_Injected(mrt::Object* self, void* result)
{
    const Vector2f size = ScriptingBindingSelf<Texture>(self)->GetTexelSize();
    // The result address must have room for a whole Vector2f; a byte copy needs no particular
    // alignment there.
    std::memcpy(result, &size, sizeof(size));
}

bool CubemapBindings::get_isReadable(mrt::Object* self)
{
    return ScriptingBindingSelf<Cubemap>(self)->IsReadable();
}
