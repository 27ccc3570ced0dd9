// The native side of VezozEngine.Texture3D, VezozEngine.Texture2DArray,
// VezozEngine.CubemapArray and the graphics-format lookup scripts use.

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture3D.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Texture2DArray.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/CubemapArray.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GraphicsFormatUtility.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
// Create as scripts do: a new object, its initialisation with the texture
// format the graphics format maps to, and on success the colour space, the
// managed wrapper and the first upload. A failed creation leaves no native
// object behind.
template<class T>
bool CreateFromScripting(mrt::Object* self, int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat,
                         int32_t flags)
{
    T* texture = CreateObjectOfType<T>(kMemBaseObject);
    texture->Reset();
    const bool ok = texture->InitTexture(width, height, depth, GetTextureFormatOfGraphicsFormat(graphicsFormat), flags != 0);
    if (!ok)
    {
        DestroySingleObject(texture);
        return false;
    }
    texture->SetStoredColorSpace(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    if (self != nullptr)
        ConnectScriptingWrapperToObject(ScriptingObjectPtr(self), texture);
    texture->AwakeAfterLoad(4);
    return true;
}
}

bool Texture3DBindings::Internal_CreateImpl(mrt::Object* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                                            int32_t flags)
{
    return CreateFromScripting<Texture3D>(self, width, height, depth, format, flags);
}

bool Texture3DBindings::get_isReadable(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture3D>(self)->IsReadable();
}

bool Texture2DArrayBindings::Internal_CreateImpl(mrt::Object* self, int32_t width, int32_t height, int32_t depth,
                                                 int32_t format, int32_t flags)
{
    return CreateFromScripting<Texture2DArray>(self, width, height, depth, format, flags);
}

bool Texture2DArrayBindings::get_isReadable(mrt::Object* self)
{
    return ScriptingBindingSelf<Texture2DArray>(self)->IsReadable();
}

bool CubemapArrayBindings::Internal_CreateImpl(mrt::Object* self, int32_t width, int32_t count, int32_t format, int32_t flags)
{
    return CreateFromScripting<CubemapArray>(self, width, width, count, format, flags);
}

bool CubemapArrayBindings::get_isReadable(mrt::Object* self)
{
    return ScriptingBindingSelf<CubemapArray>(self)->IsReadable();
}

int32_t GraphicsFormatUtilityBindings::GetGraphicsFormat_Native_TextureFormat(int32_t textureFormat, bool sRGB)
{
    // The table holds the texture formats it lists; any other value has no
    // graphics format (0) rather than reading past the table.
    return GetGraphicsFormat(textureFormat, sRGB);
}

bool GraphicsFormatUtilityBindings::IsSRGBFormat(int32_t graphicsFormat)
{
    return ::IsSRGBFormat(graphicsFormat);
}

int32_t GraphicsFormatUtilityBindings::GetRenderTextureFormat(int32_t graphicsFormat)
{
    return GraphicsFormatToRenderTextureFormat(graphicsFormat);
}

bool GraphicsFormatUtilityBindings::IsCompressedTextureFormat(int32_t textureFormat)
{
    return ::IsCompressedTextureFormat(textureFormat);
}
