#include "Runtime/Export/Graphics/RenderTextureBindings.h"

#include <cstring>

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// The size the managed value-type check compares the descriptor with.
static_assert(sizeof(RenderTextureDesc) == 44);

namespace
{
RenderTexture* Self(mrt::Object* self)
{
    return ScriptingBindingSelf<RenderTexture>(self);
}

// The managed descriptor has the description's eleven fields in order.
RenderTextureDesc ReadDescriptor(const void* managed)
{
    RenderTextureDesc desc;
    std::memcpy(&desc, managed, sizeof(desc));
    return desc;
}
}

void RenderTextureBindings::Internal_Create(mrt::Object* self)
{
    RenderTexture* texture = CreateObjectOfType<RenderTexture>(kMemBaseObject);
    if (texture == nullptr)
        return;
    // The reset restores the default description; the script flag goes on after it.
    texture->Reset();
    texture->SetFlag(kRTFlagCreatedFromScript, true);
    if (self != nullptr)
        ConnectScriptingWrapperToObject(ScriptingObjectPtr(self), texture);
    texture->AwakeAfterLoad(4);
}

bool RenderTextureBindings::Create(mrt::Object* self)
{
    return Self(self)->Create(0);
}

void RenderTextureBindings::Release(mrt::Object* self)
{
    Self(self)->Release();
}

int32_t RenderTextureBindings::get_width(mrt::Object* self)
{
    return Self(self)->GetDesc().width;
}

void RenderTextureBindings::set_width(mrt::Object* self, int32_t value)
{
    Self(self)->SetWidth(value);
}

int32_t RenderTextureBindings::get_height(mrt::Object* self)
{
    return Self(self)->GetDesc().height;
}

void RenderTextureBindings::set_height(mrt::Object* self, int32_t value)
{
    Self(self)->SetHeight(value);
}

int32_t RenderTextureBindings::get_format(mrt::Object* self)
{
    return Self(self)->GetResolvedColorFormat();
}

void RenderTextureBindings::set_format(mrt::Object* self, int32_t value)
{
    Self(self)->SetColorFormat(value);
}

void RenderTextureBindings::set_antiAliasing(mrt::Object* self, int32_t value)
{
    Self(self)->SetAntiAliasing(value);
}

void RenderTextureBindings::set_depth(mrt::Object* self, int32_t bits)
{
    Self(self)->SetDepthFormat(bits <= 0 ? 0 : bits <= 16 ? 1 : 2);
}

void RenderTextureBindings::SetSRGBReadWrite(mrt::Object* self, bool value)
{
    Self(self)->SetSRGBReadWrite(value);
}

void RenderTextureBindings::SetRenderTextureDescriptor_Injected(mrt::Object* self, void* descriptor)
{
    Self(self)->SetRenderTextureDescFromScript(ReadDescriptor(descriptor));
}

void RenderTextureBindings::GetDescriptor_Injected(mrt::Object* self, void* descriptor)
{
    const RenderTextureDesc desc = Self(self)->GetDesc();
    std::memcpy(descriptor, &desc, sizeof(desc));
}

void RenderTextureBindings::DiscardContents(mrt::Object* self, bool color, bool depth)
{
    RenderTexture::DiscardContents(Self(self), color, depth);
}

mrt::Ref<mrt::Object> RenderTextureBindings::GetTemporary_Internal_Injected(void* descriptor)
{
    RenderTextureDesc desc = ReadDescriptor(descriptor);
    RenderTexture* texture = GetRenderBufferManager().textures.GetTempBuffer(desc);
    return texture != nullptr ? ScriptingWrapperForObject(texture) : mrt::Ref<mrt::Object>();
}

void RenderTextureBindings::ReleaseTemporary(mrt::Object* texture)
{
    GetRenderBufferManager().textures.ReleaseTempBuffer(ScriptingBindingArgument<RenderTexture>(texture));
}
