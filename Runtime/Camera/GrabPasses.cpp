/*
 * Copies the current colour target into pooled temporary textures and binds them by name in shader
 * property sheets. Control enters through the hook: with a map, the copy goes into textures that
 * PrepareGrabTextures reserved earlier; without one, texture and copy are made on the spot. Both
 * routes take textures from GrabIntoRenderTexture, which tracks them in two file-level variables
 * shared by all cameras. ReleaseGrabTextures must hand them back before named grabs can copy fresh
 * content.
 */
#include "Runtime/Camera/GrabPasses.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace
{
    // At most one unnamed texture is held at a time; taking the next one gives this one back
    // first.
    RenderTexture* s_Unnamed = nullptr;
    // Searched linearly by name id. A null texture is a valid entry and records a failed
    // allocation.
    std::vector<std::pair<int32_t, RenderTexture*>> s_Named;

    int32_t DefaultGrabName()
    {
        static const int32_t s_Name = GetPropertyNameId("_GrabTexture");
        return s_Name;
    }

    void BindTexture(ShaderPropertySheet& sheet, int32_t name, RenderTexture& texture)
    {
        SheetTextureSource source;
        // When the texture gives no source, the sheet keeps whatever it had under this name.
        if (!FillSheetTextureSource(texture.GetInstanceID(), source))
            return;
        const float scale[2] = {1.0f, 1.0f}, offset[2] = {0.0f, 0.0f};
        sheet.SetTextureWithScaleOffset(ShaderTexturePropertyName(name), &source, scale, offset);
    }

    // The description and the region a grab copies, from the active target.
    void DescribeGrab(Camera* camera, RenderTextureDesc& desc, RectInt& region)
    {
        desc = RenderTextureDesc();
        desc.antiAliasing = 1;
        desc.depthFormat = 0;
        desc.flags = 0x82;
        // An active render texture decides size, depth and format, and the whole of it is copied.
        // Otherwise the camera's pixel rectangle is used, and its offset is kept in the region.
        if (RenderTexture* active = RenderTexture::FindByColorSurface(0))
        {
            const RenderTextureDesc& from = active->GetDesc();
            desc.width = from.width;
            desc.height = from.height;
            desc.volumeDepth = from.volumeDepth;
            desc.dimension = active->GetDimension();
            desc.colorFormat = from.colorFormat;
            region = RectInt(0, 0, from.width, from.height);
        }
        else
        {
            const RectInt pixels = camera != nullptr ? RoundRectToPixels(camera->GetCameraRect(true)) : RectInt(0, 0, 1, 1);
            // The texture is at least 1x1 even for an empty camera rectangle, while the region
            // keeps the unclamped size.
            desc.width = std::max(pixels.width, 1);
            desc.height = std::max(pixels.height, 1);
            desc.colorFormat = camera != nullptr && camera->GetHDR() ? kRTFormatDefaultHDR : kRTFormatDefault;
            region = pixels;
        }
        GfxDevice* device = GetGfxDevicePtr();
        // Only formats that are neither the default HDR one nor the device's own HDR format get
        // the sRGB flag.
        if (desc.colorFormat != kRTFormatDefaultHDR &&
            (device == nullptr || desc.colorFormat != device->GetDefaultHDRRenderTextureFormat()))
            desc.flags |= kRTFlagSRGB;
    }

    void GrabHook(ShaderKitPass& pass, GlobalShaderState& context, const GrabPassTextureMap* map)
    {
        if (map != nullptr)
            ApplyGrabPassFromMap(pass.grabTextureName, context, const_cast<GrabPassTextureMap&>(*map));
        else
            ApplyGrabPass(pass.grabTextureName, context);
    }
}

int32_t GetGrabTextureName(const ShaderKitPass& pass)
{
    return pass.grabTextureName != -1 ? pass.grabTextureName : DefaultGrabName();
}

RenderTexture* GrabIntoRenderTexture(Camera* camera, int32_t name, bool unnamed, bool copyNow, bool& alreadyGrabbed)
{
    alreadyGrabbed = false;
    if (!unnamed)
        for (const auto& entry : s_Named)
            if (entry.first == name)
            {
                // The stored texture may be null: a name whose allocation failed is not tried
                // again until the list is cleared.
                alreadyGrabbed = true;
                return entry.second;
            }
    RenderTextureDesc desc;
    RectInt region;
    DescribeGrab(camera, desc, region);
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    RenderTexture* texture = nullptr;
    if (unnamed)
    {
        if (s_Unnamed != nullptr)
            pool.ReleaseTempBuffer(s_Unnamed);
        // Cleared before the new request, so that a failed one leaves no pointer to a texture
        // already given back.
        s_Unnamed = nullptr;
        texture = pool.GetTempBuffer(desc);
        if (texture == nullptr)
            return nullptr;
        texture->SetName("GrabPass Temp");
        s_Unnamed = texture;
    }
    else
    {
        texture = pool.GetTempBuffer(desc);
        if (texture != nullptr)
            texture->SetName("GrabPass Temp");
        // Stored before the null check so that a failure is remembered too.
        s_Named.emplace_back(name, texture);
        if (texture == nullptr)
            return nullptr;
    }
    texture->Create();
    texture->SetTexelHeightSign(false);
    if (copyNow)
        texture->GrabPixels(region.x, region.y, region.width, region.height);
    texture->SetFilterMode(1);
    return texture;
}

void ApplyGrabPass(int32_t passGrabName, GlobalShaderState& context)
{
    const RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    // An unnamed grab is bound under the default name, but -1 itself still decides that it gets a
    // new texture.
    const int32_t name = passGrabName != -1 ? passGrabName : DefaultGrabName();
    bool already = false;
    if (RenderTexture* texture = GrabIntoRenderTexture(camera, name, passGrabName == -1, true, already))
        BindTexture(context.properties, name, *texture);
}

int32_t PrepareGrabTextures(GrabPassTextureMap& map, const ShaderKitPass& pass, Camera& camera)
{
    const int32_t name = GetGrabTextureName(pass);
    // The first pass to use a name fills the entry, flags included; later passes of that name
    // reuse it, and an unnamed pass shares its key with one that names "_GrabTexture".
    if (map.entries.count(name) != 0)
        return 1;
    bool already = false;
    // Only reserves the texture. The pixels are copied when the pass is applied, after the draws
    // that precede it.
    RenderTexture* texture = GrabIntoRenderTexture(&camera, name, pass.grabTextureName == -1, false, already);
    if (texture == nullptr || texture->GetColorSurface() == nullptr)
        return 0;
    GrabTextureEntry& entry = map.entries[name];
    entry.texture = texture;
    entry.surface = texture->GetResolvedColorSurface() != nullptr ? texture->GetResolvedColorSurface() : texture->GetColorSurface();
    RectInt rect = RoundRectToPixels(camera.GetCameraRect(true));
    if (RenderTexture* target = static_cast<RenderTexture*>(PPtr<Object>(camera.GetTargetTextureID()).ResolveChecked()))
        rect = RectInt(0, 0, target->GetDesc().width, target->GetDesc().height);
    // Cuts off the part left of the target: x = -10 with width 100 becomes x = 0 with width 90.
    // The same is done for y below.
    if (rect.x < 0)
    {
        rect.width += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0)
    {
        rect.height += rect.y;
        rect.y = 0;
    }
    // Limits the copy to the texture's size; a rectangle wholly off the target ends with width 0
    // instead of a negative one.
    rect.width = std::max(0, std::min(rect.width, texture->GetDesc().width));
    rect.height = std::max(0, std::min(rect.height, texture->GetDesc().height));
    entry.rect = rect;
    BindTexture(entry.sheet, name, *texture);
    // A name already in the frame's list starts as copied, so applying it only binds the texture.
    entry.flags = (pass.grabTextureName == -1 ? kGrabEntryUnnamed : 0u) | (already ? kGrabEntryCopied : 0u);
    if (GlobalShaderState* global = GlobalShaderState::Get())
        global->properties.CopyTextureProperty(ShaderTexturePropertyName(name), entry.sheet);
    return 1;
}

void ApplyGrabPassFromMap(int32_t passGrabName, GlobalShaderState& context, GrabPassTextureMap& map)
{
    const int32_t name = passGrabName != -1 ? passGrabName : DefaultGrabName();
    const auto found = map.entries.find(name);
    if (found == map.entries.end())
        return;
    GrabTextureEntry& entry = found->second;
    // Compares the whole value, not one bit. A named entry goes from 0 to 2 and is copied once; an
    // unnamed one goes from 1 to 3, never equals 2, and is copied at every apply.
    if (entry.flags != kGrabEntryCopied && entry.texture != nullptr)
    {
        entry.texture->GrabPixels(entry.rect.x, entry.rect.y, entry.rect.width, entry.rect.height);
        entry.flags |= kGrabEntryCopied;
    }
    context.properties.CopyTextureProperty(ShaderTexturePropertyName(name), entry.sheet);
}

void ReleaseGrabTextures()
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    if (s_Unnamed != nullptr)
        pool.ReleaseTempBuffer(s_Unnamed);
    s_Unnamed = nullptr;
    // Entries left by failed allocations hold null and are skipped.
    for (const auto& entry : s_Named)
        if (entry.second != nullptr)
            pool.ReleaseTempBuffer(entry.second);
    s_Named.clear();
}

void ForgetGrabTextures()
{
    // Releasing here would hand the pool textures it no longer owns, so the pointers are only
    // dropped.
    s_Unnamed = nullptr;
    s_Named.clear();
}

void InstallGrabPasses()
{
    SetGrabPassApplyFunction(&GrabHook);
}

void RemoveGrabPasses()
{
    SetGrabPassApplyFunction(nullptr);
}
