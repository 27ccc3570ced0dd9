/*
 * Runs a camera's image filters as a chain of full-screen steps and supplies the blits that copy
 * between textures. Filters are kept sorted in an opaque and a final list; DoRenderImageFilters
 * feeds each one the previous result, taking pooled temporaries for the steps between and
 * returning them once read. Copies go through BlitWithDefaultMaterial, which picks a cached
 * material, then BlitWithMaterial and finally BlitWithMaterialData, where the device state is set
 * and the quad drawn. Blit materials are created on demand and shared through one table of
 * instance ids. A null destination stands for the back buffer in the chain.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// GetBlitMaterial indexes this table and s_BlitMaterials with the same constants, so the order of
// the names must follow the material indices.
const char* const kBlitShaderNames[kBlitMaterialCount] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
};
// Ids instead of pointers, so that a material destroyed elsewhere is noticed by the registry
// lookup and made again. 0 means not created yet.
InstanceID s_BlitMaterials[kBlitMaterialCount] = {};

// The blits' property ids, registered once.
struct BlitPropertyIds
{
    ShaderTexturePropertyName mainTex;
    int32_t depthScaleOffsets[4];
    int32_t faceIndex;

    BlitPropertyIds()
    {
        mainTex.name = GetPropertyNameId("_MainTex");
        mainTex.scaleOffsetName = GetPropertyNameId("_MainTex_ST");
        mainTex.texelSizeName = GetPropertyNameId("_MainTex_TexelSize");
        mainTex.hdrName = GetPropertyNameId("_MainTex_HDR");
        const char* const names[4] = {"_CameraDepthTexture_ST", "_CameraDepthNormalsTexture_ST", "_LastCameraDepthTexture_ST",
                                      "_LastCameraDepthNormalsTexture_ST"};
        for (int i = 0; i < 4; ++i)
            depthScaleOffsets[i] = GetPropertyNameId(names[i]);
        faceIndex = GetPropertyNameId("_faceIndex");
    }
};
const BlitPropertyIds& Ids()
{
    // Built on the first call, so the names are registered when a blit needs them and not during
    // static initialisation.
    static const BlitPropertyIds ids;
    return ids;
}

// The filter's place in its list: stage, then the behaviour's component index.
bool FilterBefore(const ImageFilter& a, const ImageFilter& b)
{
    if (a.stage != b.stage)
        return a.stage < b.stage;
    // A filter without a behaviour or game object gets -1 and sorts before the others of its
    // stage.
    auto index = [](const ImageFilter& f) {
        GameObject* go = f.behaviour != nullptr ? f.behaviour->GetGameObjectPtr() : nullptr;
        return go != nullptr ? go->GetComponentIndex(f.behaviour) : -1;
    };
    return index(a) < index(b);
}

// Both behaviour and callback must match, so other callbacks of the same behaviour stay. The
// remaining filters keep their order.
void RemoveFrom(dynamic_array<ImageFilter>& list, Behaviour* behaviour, ImageFilterCallback callback)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ImageFilter& f) { return f.behaviour == behaviour && f.callback == callback; }),
               list.end());
}

// The colour format of image-effect temporaries: HDR where the tier allows
// and the format renders, else the default format (no 10-bit fallback).
int32_t ImageFilterTargetFormat(bool hdr)
{
    return GetCameraTargetFormat(hdr, false, true);
}

// Decides whether DoRenderImageFilters starts its chain with HDR temporaries.
bool IsFloatFormat(int32_t format)
{
    return format == 2 || (format >= 11 && format <= 15) || format == 22;
}

bool IsArray(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDimension() == 5;
}

// Readies a target that is about to be overwritten in full; its old contents are given up, so
// nothing may still need them.
void PrepareTarget(RenderTexture* texture)
{
    SetRenderTargetSurfaceFlags(texture, true);
    DiscardRenderTargetContents(texture);
}

RenderTexture* FinishTemporary(RenderTexture* texture)
{
    // A failed allocation passes through as null, and the chain carries on with it.
    if (texture == nullptr)
        return nullptr;
    texture->SetName("ImageEffects Temp");
    texture->SetTexelHeightSign(true);
    return texture;
}

// Hands a chain texture back to the pool once it has been read. The chain's source belongs to the
// caller and must not be released here.
void ReturnTemporary(RenderTexture* texture, const RenderTexture* chainSource)
{
    if (texture != nullptr && texture != chainSource)
        GetRenderBufferManager().textures.ReleaseTempBuffer(texture);
}

const Vector2f kUnitScale(1.0f, 1.0f);
const Vector2f kZeroOffset(0.0f, 0.0f);

// The destination as the blit's render target (step 4 of the core blit).
void SetBlitTarget(GfxDevice& device, RenderTexture* destination, int32_t depthSlice, int32_t cubeFace, uint32_t flags)
{
    RenderSurfaceBase* active = device.GetActiveRenderColorSurface(0);
    const bool multisampled = active != nullptr && active->samples > 1;
    // The current target stays bound if the caller didn't ask for a change, it isn't multisampled
    // and no random-write target is active. Any one of these is enough to activate the
    // destination.
    if ((flags & kBlitSetRenderTarget) == 0 && !multisampled && !device.HasActiveRandomWriteTarget())
        return;
    uint32_t activation = 0;
    if (multisampled)
        activation |= kActivateResolveBound;
    if (flags & kBlitKeepViewport)
        activation |= kActivateKeepViewport;
    int32_t slice = 0;
    if (destination != nullptr)
    {
        const int32_t dimension = destination->GetDimension();
        // Other dimensions have no slices to choose from, so a depthSlice of -1, which the chain
        // passes for arrays, becomes 0 for them.
        if (dimension == 5 || dimension == 3 || dimension == 6)
            slice = depthSlice;
    }
    RenderTexture::SetActive(destination, 0, cubeFace, slice, activation);
}

// The stereo keyword of a single-pass stereo mode, -1 for none.
int32_t StereoKeyword(int32_t mode)
{
    switch (mode)
    {
        case kSinglePassStereoSideBySide: return 27;
        case kSinglePassStereoInstancing: return 29;
        case kSinglePassStereoMultiview: return 30;
        default: return -1;
    }
}

bool ConvertTextureBlitter(Texture* source, RenderTexture* target, int32_t targetFace, const char* shaderName, int32_t faceIndex)
{
    GlobalShaderState* context = GlobalShaderState::Get();
    if (context == nullptr)
        return false;
    // The name just chooses between a plain copy and the convert material; its text isn't looked
    // up. The plain copy ignores both face arguments.
    if (shaderName == nullptr)
        return BlitWithDefaultMaterial(*context, source, target, 0, kUnitScale, kZeroOffset, kBlitSetRenderTarget);
    Material* material = GetConvertTextureMaterial();
    if (material == nullptr)
        return false;
    // Set before the blit, which takes the material's shared data when it starts.
    material->SetFloat(Ids().faceIndex, (float)faceIndex);
    return BlitWithMaterial(*context, source, target, 0, *material, 0, kBlitSetRenderTarget, targetFace, kUnitScale, kZeroOffset);
}
}

int32_t GetImageFilterStage(bool opaqueAttribute, bool afterScaleAttribute)
{
    // Opaque wins when both attributes are present.
    if (opaqueAttribute)
        return kImageFilterOpaque;
    return afterScaleAttribute ? kImageFilterAfterScale : kImageFilterNormal;
}

ImageFilters::ImageFilters() : m_Opaque(kMemCamera), m_Final(kMemCamera)
{
}

void ImageFilters::RegisterFilter(const ImageFilter& filter)
{
    // Removing the filter from both lists first means that registering it again can't duplicate
    // it, and it may change stage and so move to the other list.
    UnregisterFilter(filter.behaviour, filter.callback);
    dynamic_array<ImageFilter>& list = filter.stage == kImageFilterOpaque ? m_Opaque : m_Final;
    // upper_bound places a filter after its equals, so several callbacks of one behaviour run in
    // the order of registration. The position is worked out here once; a later change of component
    // index doesn't re-sort the list.
    list.insert(std::upper_bound(list.begin(), list.end(), filter, &FilterBefore), filter);
}

void ImageFilters::UnregisterFilter(Behaviour* behaviour, ImageFilterCallback callback)
{
    RemoveFrom(m_Opaque, behaviour, callback);
    RemoveFrom(m_Final, behaviour, callback);
}

// Temporaries and targets.

RenderTexture* GetImageFilterTempTextureDefault(bool hdr, bool textureArray)
{
    // An array request gets two slices, otherwise one. The caller owns the result and returns it
    // with ReleaseTempBuffer.
    const uint32_t params = textureArray ? (uint32_t)kTempParamArray : 0u;
    return FinishTemporary(GetRenderBufferManager().textures.GetTempBufferFromParams(
        -1, -1, textureArray ? 2 : 1, 0, ImageFilterTargetFormat(hdr), 0, params, 1, 0));
}

RenderTexture* GetImageFilterTempTexture(const RenderTextureDesc& source, bool hdr)
{
    // Size, slices, dimension and flags follow the source, while the colour format comes from hdr
    // and the sample count is always 1: a 1920x1080 source with 4 samples gives a 1920x1080
    // temporary with one.
    RenderTextureDesc desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.volumeDepth = source.volumeDepth;
    desc.dimension = source.dimension;
    desc.flags = source.flags;
    desc.colorFormat = ImageFilterTargetFormat(hdr);
    desc.antiAliasing = 1;
    desc.depthFormat = 0;
    return FinishTemporary(GetRenderBufferManager().textures.GetTempBuffer(desc));
}

void SetRenderTargetSurfaceFlags(RenderTexture* texture, bool on)
{
    GfxDevice& device = GetGfxDevice();
    // A null texture means the back buffer, here and in DiscardRenderTargetContents.
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // The colour surface's sample count decides for both surfaces; a target with one sample keeps
    // its flags.
    if (color == nullptr || color->samples <= 1)
        return;
    const uint32_t flags = on ? 4u : 0u;
    device.SetSurfaceUsageFlags(color, flags);
    if (depth != nullptr)
        device.SetSurfaceUsageFlags(depth, flags);
}

void DiscardRenderTargetContents(RenderTexture* texture)
{
    GfxDevice& device = GetGfxDevice();
    // The surfaces are fetched after creation, and a texture that can't be created has nothing to
    // discard.
    if (texture != nullptr && RenderTexture::EnsureCreated(texture) == nullptr)
        return;
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // Surfaces marked as back buffer keep their contents.
    if (color != nullptr && !color->backBuffer)
        device.DiscardSurfaceContents(color);
    if (depth != nullptr && !depth->backBuffer)
        device.DiscardSurfaceContents(depth);
}

// The chain.

void DoRenderImageFilters(GlobalShaderState& context, RenderTexture* source, RenderTexture* destination,
                          const dynamic_array<ImageFilter>& filters, const RectInt* lastCameraPixelRect)
{
    if (GetGraphicsCaps().hasRenderToTexture <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // -1 is the slice argument for an array destination; SetBlitTarget passes it on for such
    // targets.
    const int32_t destinationSlice = IsArray(destination) ? -1 : 0;
    if (filters.empty())
    {
        // With no filters the chain is a plain copy, and a texture already in place needs none.
        if (source == destination)
            return;
        PrepareTarget(destination);
        const RectInt savedViewport = device.GetViewport();
        uint32_t flags = kBlitSetRenderTarget;
        if (destination != nullptr && lastCameraPixelRect != nullptr)
        {
            // The blit would otherwise set its own viewport on activating the destination. The
            // flag keeps the camera's rectangle set here, so the copy lands in that part of the
            // target.
            flags |= kBlitKeepViewport;
            device.SetViewport(*lastCameraPixelRect);
        }
        BlitWithDefaultMaterial(context, source, destination, destinationSlice, kUnitScale, kZeroOffset, flags);
        device.SetViewport(savedViewport);
        return;
    }

    bool hdr = source != nullptr && IsFloatFormat(source->GetDesc().colorFormat);
    const size_t count = filters.size();
    RenderTexture* current = source;
    if (filters[0].stage == kImageFilterAfterScale && (source != destination || count >= 2))
    {
        RenderTexture* copy = GetImageFilterTempTextureDefault(hdr, IsArray(source));
        if (copy != nullptr)
        {
            PrepareTarget(copy);
            BlitWithDefaultMaterial(context, source, copy, IsArray(copy) ? -1 : 0, kUnitScale, kZeroOffset, kBlitSetRenderTarget);
        }
        // If the allocation failed, the filters go on with a null input.
        current = copy;
    }

    // All filters but the last write to temporaries; the last one writes to the destination.
    for (size_t i = 0; i + 1 < count; ++i)
    {
        const ImageFilter& filter = filters[i];
        // Cleared before the output is allocated, so this filter's own output is already LDR, as
        // are the later ones. If the second of three filters converts, the first temporary is HDR
        // and the second isn't.
        if (filter.transformsToLDR)
            hdr = false;
        RenderTexture* next = nullptr;
        if (current != nullptr)
        {
            // Each temporary copies the description of its input, so a size passes down the chain.
            RenderTextureDesc desc = current->GetDesc();
            // What an after-scale filter reads must not be dynamically scaled itself.
            if (filters[i + 1].stage == kImageFilterAfterScale)
                desc.flags &= ~kRTFlagDynamicScale;
            if (GetActiveColorSpace() == 1)
                desc.flags |= kRTFlagSRGB;
            next = GetImageFilterTempTexture(desc, hdr);
        }
        else
            next = GetImageFilterTempTextureDefault(hdr, false);
        if (next != nullptr)
        {
            PrepareTarget(next);
            RenderTexture::EnsureCreated(next);
        }
        if (filter.callback != nullptr)
            filter.callback(filter.behaviour, current, next);
        // The input goes back as soon as the filter has read it, so a chain holds about two
        // temporaries at a time, however long it is.
        ReturnTemporary(current, source);
        current = next;
    }

    const ImageFilter& last = filters[count - 1];
    RenderTexture* target = destination;
    bool standIn = false;
    if (current == destination && destination != nullptr)
    {
        RenderTextureDesc desc = destination->GetDesc();
        if (last.stage == kImageFilterAfterScale)
            desc.flags &= ~kRTFlagDynamicScale;
        target = GetImageFilterTempTexture(desc, hdr);
        standIn = true;
    }
    PrepareTarget(target);
    if (target != nullptr)
        RenderTexture::EnsureCreated(target);
    if (last.callback != nullptr)
        last.callback(last.behaviour, current, target);
    ReturnTemporary(current, source);

    if (standIn && target != nullptr)
    {
        PrepareTarget(destination);
        BlitWithDefaultMaterial(context, target, destination, destinationSlice, kUnitScale, kZeroOffset, kBlitSetRenderTarget);
        GetRenderBufferManager().textures.ReleaseTempBuffer(target);
    }
}

RenderTexture* RenderOpaqueImageFilters(const ImageFilters& filters, GlobalShaderState& context, const ImageFilterStackState& stack)
{
    // Opaque filters work in place: the source is also the destination, so the passes that follow
    // find the result in the same texture.
    DoRenderImageFilters(context, stack.source, stack.source, filters.GetOpaqueFilters(), nullptr);
    return stack.currentTarget;
}

RenderTexture* RenderFinalImageFilters(const ImageFilters& filters, GlobalShaderState& context, const ImageFilterStackState& stack)
{
    // The pixel rectangle matters just for the plain copy of an empty list; filters draw without
    // it.
    DoRenderImageFilters(context, stack.source, stack.destination, filters.GetFinalFilters(),
                         stack.lastCameraOfStack ? &stack.lastCameraPixelRect : nullptr);
    return stack.lastCameraOfStack ? stack.lastCameraTargetTexture : stack.currentTarget;
}

// Blit materials.

Material* GetBlitMaterial(int32_t index)
{
    if (index < 0 || index >= kBlitMaterialCount)
        return nullptr;
    Object* cached = s_BlitMaterials[index] != 0 ? FindObjectInRegistry(s_BlitMaterials[index]) : nullptr;
    // The type check covers an id that now belongs to another kind of object.
    if (cached != nullptr && cached->Is<Material>())
        return static_cast<Material*>(cached);
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitShaderNames[index]) : nullptr;
    // The failure isn't cached, so the next call looks for the shader again.
    if (shader == nullptr)
    {
        ErrorString("Unable to blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
    s_BlitMaterials[index] = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Material* GetConvertTextureMaterial()
{
    return GetBlitMaterial(kBlitConvertTexture);
}

void CleanupBlitMaterials()
{
    // Ids are zeroed after the objects are destroyed, so a later GetBlitMaterial starts afresh.
    for (InstanceID& id : s_BlitMaterials)
    {
        Object* material = id != 0 ? FindObjectInRegistry(id) : nullptr;
        if (material != nullptr)
            DestroySingleObject(material);
        id = 0;
    }
}

void InstallImageFilterHooks()
{
    SetConvertTextureBlit(&ConvertTextureBlitter);
}

void RemoveImageFilterHooks()
{
    SetConvertTextureBlit(nullptr);
    // The objects themselves go with every other object at shut-down.
    for (InstanceID& id : s_BlitMaterials)
        id = 0;
    CleanupGUITextureDrawing();
}

// Blits.

bool BlitWithDefaultMaterial(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                             const Vector2f& scale, const Vector2f& offset, uint32_t flags)
{
    // A texture can't be sampled while it is the render target.
    if (source != nullptr && source == destination)
        return false;
    // A null source copies from the current render target without drawing; scale, offset, slice
    // and flags play no part. The region is the destination's size, or the camera's rectangle
    // while a camera renders.
    if (source == nullptr)
    {
        if (destination == nullptr)
            return false;
        // The current target's pixels, clipped to the destination.
        Rectf rect(0.0f, 0.0f, (float)destination->GetDesc().width, (float)destination->GetDesc().height);
        RectInt cameraRect;
        const RenderTextureCameraQueries& queries = GetRenderTextureCameraQueries();
        if (queries.renderingCameraRect != nullptr && queries.renderingCameraRect(cameraRect))
            rect = Rectf((float)cameraRect.x, (float)cameraRect.y, (float)cameraRect.width, (float)cameraRect.height);
        const RectInt pixels = RoundRectToPixels(rect);
        destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
        return true;
    }
    // Depth formats need their own copy shader.
    const bool depth = source->Is<RenderTexture>() && IsDepthRTFormat(static_cast<RenderTexture*>(source)->GetDesc().colorFormat);
    Material* material = GetBlitMaterial(depth ? kBlitCopyDepth : kBlitCopy);
    if (material == nullptr)
        return false;
    return BlitWithMaterial(context, source, destination, depthSlice, *material, 0, flags, -1, scale, offset);
}

bool BlitWithMaterial(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                      Material& material, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale,
                      const Vector2f& offset)
{
    // The shared data is held for the whole draw and released after it; the early return comes
    // before anything is acquired.
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    if (data == nullptr)
        return false;
    // A material without _MainTex gets no source bound unless the caller set the flag itself.
    if (material.HasProperty(Ids().mainTex.name))
        flags |= kBlitSetMainTexture;
    const bool drawn = BlitWithMaterialData(context, source, destination, depthSlice, *data, material.GetName(),
                                            material.GetShader(), pass, flags, cubeFace, scale, offset);
    data->Release();
    return drawn;
}

bool BlitWithMaterialData(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                          const SharedMaterialData& data, const char* materialName, Shader* shader, int32_t pass,
                          uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    // All the checks come before the first change to the device, so a refused blit leaves its
    // state alone.
    if (shader == nullptr || shader->GetShaderKitShader() == nullptr || shader->GetShaderKitShader()->GetSubShaderCount() == 0)
        return false;
    const ShaderKitSubShader& sub = shader->GetShaderKitShader()->GetSubShader(0);
    const int32_t passCount = sub.GetPassCount();
    // -1 stands for all passes. With three passes, -1 to 2 are accepted and 3 is an error.
    if (pass < -1 || pass >= passCount)
    {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                                 materialName != nullptr ? materialName : "", passCount));
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices savedMatrices(device);
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(false);

    // Single-pass stereo: a stereo destination switches the mode for the
    // blit; anything else draws with stereo off.
    const ShaderKeywordSet savedKeywords = context.keywords;
    const int32_t savedStereo = GetRenderTextureStereoMode();
    int32_t stereo = savedStereo;
    // A stereo destination with fewer than two slices holds both eyes side by side; with two or
    // more it is drawn by instancing.
    if (destination != nullptr && destination->GetVRUsage() == 2)
        stereo = destination->GetSliceCount() < 2 ? kSinglePassStereoSideBySide : kSinglePassStereoInstancing;
    else if (savedStereo != kSinglePassStereoOff)
        stereo = kSinglePassStereoOff;
    if (stereo != savedStereo)
    {
        device.SetSinglePassStereo(stereo);
        if (StereoKeyword(savedStereo) >= 0)
            context.keywords.Disable(StereoKeyword(savedStereo));
        if (StereoKeyword(stereo) >= 0)
            context.keywords.Enable(StereoKeyword(stereo));
    }
    LoadOrthoProjection(device, -1.0f, 100.0f);
    device.SetWorldMatrix(Matrix4x4f());
    device.UpdateViewProjectionMatrix();

    SetBlitTarget(device, destination, depthSlice, cubeFace, flags);

    // A negative texel height marks a source whose rows run the other way, and the quad's texture
    // coordinates are flipped to match.
    const bool flip = source != nullptr && source->GetTexelSize().y < 0.0f;
    const Rectf uvRect(0.0f, 0.0f, 1.0f, 1.0f);
    context.keywords.Union(data.keywords);

    // The source is bound through a sheet of its own for this draw, so the shared material data
    // stays unchanged for its other users.
    ShaderPropertySheet local(kMemTempAlloc);
    local.ReserveProperties(8);
    SheetTextureSource texture;
    const bool bindSource = (flags & kBlitSetMainTexture) != 0 && source != nullptr &&
                            FillSheetTextureSource(source->GetInstanceID(), texture);
    if (bindSource)
        local.SetTexture(Ids().mainTex, &texture);

    bool drawn = false;
    if (GraphicsHelper::FillBlitQuad(device, flip, uvRect))
    {
        // Side by side takes one draw for each eye; the other modes need a single one.
        const int32_t eyes = stereo == kSinglePassStereoSideBySide ? 2 : 1;
        // x and y scale, z and w offset. These values are the identity, so a scale of (1, -1) with
        // offset (0, 1) goes through unchanged.
        const Vector4f eyeScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
        for (int32_t eye = 0; eye < eyes; ++eye)
        {
            if (bindSource)
            {
                float s[2] = {scale.x, scale.y};
                float o[2] = {offset.x, offset.y};
                if (source->GetVRUsage() != 0)
                {
                    s[0] *= eyeScaleOffset.x;
                    s[1] *= eyeScaleOffset.y;
                    o[0] += eyeScaleOffset.z;
                    o[1] += eyeScaleOffset.w;
                }
                local.SetTextureScaleOffset(Ids().mainTex, s, o);
            }
            // Shaders that sample the camera depth textures see them at full extent during a blit,
            // whatever was set before.
            for (int32_t id : Ids().depthScaleOffsets)
                local.SetVector(id, eyeScaleOffset, 0);
            // For three passes, -1 gives the range 0 to 3 and pass 1 the range 1 to 2, with the
            // end excluded.
            const int32_t first = pass < 0 ? 0 : pass;
            const int32_t end = pass < 0 ? passCount : pass + 1;
            for (int32_t p = first; p < end; ++p)
            {
                const int32_t channels =
                    sub.GetPass(p)->ApplyPass(data.stateHash, &data.properties, context, shader, nullptr, nullptr, nullptr);
                // A pass that can't be applied is skipped. If this happens to all of them, drawn
                // stays false and the caller learns that nothing reached the target.
                if (channels < 0)
                    continue;
                // The sheet is set after ApplyPass and before the draw, for each pass anew.
                device.SetShaderPropertySheet(&local);
                GraphicsHelper::DrawBlitQuad(device, (uint32_t)channels);
                drawn = true;
            }
        }
    }

    // Keywords, stereo mode and wireframe return to their earlier values. The render target isn't
    // put back here, so a destination bound for the blit stays active for what follows.
    context.keywords = savedKeywords;
    if (stereo != savedStereo)
        device.SetSinglePassStereo(savedStereo);
    device.SetWireframe(savedWireframe);
    return drawn;
}
