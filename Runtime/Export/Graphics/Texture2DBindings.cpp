// The native side of VezozEngine.Texture2D and of the cube texture's
// creation: script creation, the format, the white texture and the CPU
// pixel access.

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/StringFormat.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture2D.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Cubemap.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
#define VZ_TEXTURE_NOT_READABLE                                                                                   \
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture " \
    "readable in the Texture Import Settings."

    // The level count scripts may address.
    int32_t ScriptLevelCount(const Texture2D& t)
    {
        return t.HasMipMap() ? CalculateFullMipCount(t.GetDataWidth(), t.GetDataHeight()) : 1;
    }
}

namespace
{
    // Script creation of a 2D or cube texture: the texture format the graphics
    // format maps to, the colour space from its sRGB-ness, then the wrapper and
    // the first upload. A refused creation leaves no native object behind.
    template<class T>
    bool CreateFromScripting(mrt::Object* managed, int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags,
                             int32_t imageCount, intptr_t nativeTexture)
    {
        T* texture = CreateObjectOfType<T>(kMemBaseObject);
        if (texture == nullptr)
            return false;
        texture->Reset();
        if (!texture->InitTexture(width, height, GetTextureFormatOfGraphicsFormat(graphicsFormat), (uint32_t)flags,
                                  imageCount, -1, nativeTexture))
        {
            DestroySingleObject(texture);
            return false;
        }
        texture->SetStoredColorSpace(IsSRGBFormat(graphicsFormat) ? 1 : 0);
        if (managed != nullptr)
            ConnectScriptingWrapperToObject(ScriptingObjectPtr(managed), texture);
        texture->AwakeAfterLoad(4);
        return true;
    }
}

bool Texture2DBindings::Internal_CreateImpl(mrt::Object* managed, int32_t width, int32_t height, int32_t graphicsFormat,
                                            int32_t flags, intptr_t nativeTexture)
{
    return CreateFromScripting<Texture2D>(managed, width, height, graphicsFormat, flags, 1, nativeTexture);
}

bool CubemapBindings::Internal_CreateImpl(mrt::Object* managed, int32_t extent, int32_t graphicsFormat, int32_t flags,
                                          intptr_t nativeTexture)
{
    return CreateFromScripting<Cubemap>(managed, extent, extent, graphicsFormat, flags, 6, nativeTexture);
}

int32_t Texture2DBindings::get_format(mrt::Object* self)
{
    const Texture2D* texture = ScriptingBindingSelf<Texture2D>(self);
    const SharedTextureData* data = texture->GetTextureData();
    return data != nullptr ? data->m_Format : texture->GetTextureFormat();
}

mrt::Ref<mrt::Object> Texture2DBindings::get_whiteTexture()
{
    return ScriptingBindingObjectResult(GetWhiteTexture());
}

bool Texture2DBindings::get_isReadable(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture2D>(self)->IsReadable();
}

void Texture2DBindings::ApplyImpl(mrt::Object* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    ScriptingBindingSelf<Texture2D>(self)->Apply(updateMipmaps, makeNoLongerReadable);
}

void Texture2DBindings::SetPixelImpl_Injected(mrt::Object* self, int32_t image, int32_t x, int32_t y, void* color)
{
    ColorRGBAf c;
    std::memcpy(&c, color, sizeof(c));
    ScriptingBindingSelf<Texture2D>(self)->SetPixel(image, x, y, c);
}

void Texture2DBindings::GetPixelImpl_Injected(mrt::Object* self, int32_t image, int32_t x, int32_t y, void* out)
{
    const ColorRGBAf c = ScriptingBindingSelf<Texture2D>(self)->GetPixel(image, x, y);
    std::memcpy(out, &c, sizeof(c));
}

void Texture2DBindings::GetPixelBilinearImpl_Injected(mrt::Object* self, int32_t image, float u, float v, void* out)
{
    const ColorRGBAf c = ScriptingBindingSelf<Texture2D>(self)->GetPixelBilinear(image, u, v);
    std::memcpy(out, &c, sizeof(c));
}

void Texture2DBindings::SetPixelsImpl(mrt::Object* self, int32_t x, int32_t y, int32_t width, int32_t height,
                                      mrt::ArrayBase* colors, int32_t mip, int32_t image)
{
    Texture2D* texture = ScriptingBindingSelf<Texture2D>(self);
    const int64_t count = colors != nullptr ? colors->LongLength() : 0;
    texture->SetPixels(x, y, width, height, count, colors != nullptr ? static_cast<const ColorRGBAf*>(colors->Data()) : nullptr,
                       mip, image);
}

void Texture2DBindings::SetAllPixels32(mrt::Object* self, mrt::ArrayBase* colors, int32_t mip)
{
    Texture2D* texture = ScriptingBindingSelf<Texture2D>(self);
    if (!texture->IsReadable())
        RaiseScriptingException(CreateVezozException<const char*>(VZ_TEXTURE_NOT_READABLE, texture->GetName()));
    const int32_t levels = ScriptLevelCount(*texture);
    if (mip < 0 || mip >= levels)
    {
        ErrorString(FormatString("SetPixels32 failed: invalid miplevel, must be between 0 and %d", levels));
        return;
    }
    texture->SetPixels32(mip, colors != nullptr ? static_cast<const ColorRGBA32*>(colors->Data()) : nullptr,
                         colors != nullptr ? colors->LongLength() : 0);
}

mrt::Ref<mrt::ArrayBase> Texture2DBindings::GetPixels32(mrt::Object* self, int32_t mip)
{
    Texture2D* texture = ScriptingBindingSelf<Texture2D>(self);
    if (!texture->IsReadable())
        RaiseScriptingException(CreateVezozException<const char*>(VZ_TEXTURE_NOT_READABLE, texture->GetName()));
    const int32_t levels = ScriptLevelCount(*texture);
    if (mip < 0 || mip >= levels)
    {
        ErrorString(FormatString("GetPixels32 failed: invalid miplevel, must be between 0 and %d", levels));
        return nullptr;
    }
    ScriptingClassPtr color32 = mrt::Registry::Get().FindClass("VezozEngine.CoreModule.dll", "VezozEngine", "Color32");
    if (color32 == nullptr)
        RaiseScriptingException(CreateManagedExceptionWithMessage("System", "MissingMemberException", "VezozEngine.Color32"));
    const int32_t format = texture->GetTextureData() != nullptr ? texture->GetTextureData()->m_Format : texture->GetTextureFormat();
    const int32_t minimum = IsCompressedTextureFormat(format) ? GetTextureFormatMinimumSize(format) : 1;
    const int32_t w = std::max(texture->GetDataWidth() >> mip, minimum), h = std::max(texture->GetDataHeight() >> mip, minimum);
    ScriptingArrayPtr array = ScriptingArrayNew(color32, sizeof(ColorRGBA32), w * h);
    std::memset(array->Data(), 0, (size_t)w * h * sizeof(ColorRGBA32));
    texture->GetPixels32(mip, static_cast<ColorRGBA32*>(array->Data()), (int64_t)w * h);
    return array;
}

mrt::Ref<mrt::Array<uint8_t>> Texture2DBindings::GetRawTextureData(mrt::Object* self)
{
    Texture2D* texture = ScriptingBindingSelf<Texture2D>(self);
    const SharedTextureData* data = texture->GetTextureData();
    const uint64_t size = data != nullptr ? data->m_ImageSize : 0;
    mrt::Ref<mrt::Array<uint8_t>> bytes = mrt::Array<uint8_t>::New((int32_t)size);
    if (data != nullptr && data->HasData() && size > 0)
        std::memcpy(bytes->begin(), data->GetData(), (size_t)size);
    else if (!texture->IsReadable())
        ErrorString("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player");
    return bytes;
}

void Texture2DBindings::ReadPixelsImpl_Injected(mrt::Object* self, void* rect, int32_t destinationX, int32_t destinationY,
                                                bool recalculateMips)
{
    Texture2D* texture = ScriptingBindingSelf<Texture2D>(self);
    float r[4];
    std::memcpy(r, rect, sizeof(r));
    GfxDevice* device = GetGfxDevicePtr();
    const bool flip = device != nullptr && device->GetInvertProjectionFlag();
    texture->ReadPixels(0, (int32_t)std::trunc(r[0]), (int32_t)std::trunc(r[1]), (int32_t)std::trunc(r[2]),
                        (int32_t)std::trunc(r[3]), destinationX, destinationY, flip, recalculateMips);
}
