// The render texture, in this order:
//   helpers: usage, the release hooks, surface owners, formats, load and store marks
//   free functions: graphics formats, release hooks, camera queries, stereo mode, description checks
//   life cycle: construction, the texture list, load, Create, memory size, Release and ReleaseAll
//   setters: size, formats, anti-aliasing, dimension, flags, the whole description
//   other operations: mips, resolve, grab, texel sign, surface hints
//   activation: SetActive, SetActiveMRT, FindByColorSurface, DiscardContents
//   type registration and the lower-resolution blit texture

#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(RenderTexture, &Texture::s_TypeRecord, "RenderTexture", "", 84, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
RUNTIME_TYPE_RECORD(LowerResBlitTexture, &Texture::s_TypeRecord, "LowerResBlitTexture", "", 1480, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
// One row per colour format code. An sRGBFormat of 0 means the format has no sRGB variant, and
// GetRenderTextureGraphicsFormat then answers graphicsFormat even when sRGB is asked for.
struct RTFormatRow
{
    int32_t graphicsFormat;
    int32_t sRGBFormat;
    int32_t bytesPerPixel;
};
// Indexed directly by the colour format code, so rows must keep the order of the codes. Row 0
// gives 8 for linear and 4 for sRGB, while row 1 gives 144 for both.
const RTFormatRow kFormats[kRTFormatCount] = {
    {8, 4, 4}, {144, 0, 4}, {48, 0, 8}, {145, 0, 4}, {69, 0, 2}, {67, 0, 2}, {71, 0, 2}, {142, 0, 4},
    {75, 0, 4}, {143, 0, 8}, {24, 0, 8}, {52, 0, 16}, {50, 0, 8}, {46, 0, 4}, {49, 0, 4}, {45, 0, 2},
    {5, 0, 1}, {44, 0, 16}, {42, 0, 8}, {41, 0, 4}, {59, 57, 4}, {146, 0, 4}, {74, 0, 4}, {22, 0, 4},
    {32, 0, 8}, {6, 0, 2}, {86, 85, 8}, {84, 83, 4}, {21, 0, 2},
};
// Bytes per pixel by depth format code: 0 is no depth buffer, 1 takes two bytes and 2 takes four.
// The code range 0 to 2 is also what SetDepthFormat and ValidateRenderTextureDesc accept.
const int32_t kDepthBytes[3] = {0, 2, 4};

// Render usage and the multisample usages by sample count.
constexpr int32_t kUsageRender = 3;
constexpr int32_t kUsageRandomWrite = 7;

bool IsPow2(int32_t v)
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, but 12 & 11 is 8. The first
    // test keeps out 0, which would pass the second.
    return v > 0 && (v & (v - 1)) == 0;
}

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

std::vector<RenderTextureReleaseHooks>& ReleaseHooks()
{
    // A function-local static is built on first use, so hooks can be registered during static
    // initialisation without depending on the order in which source files are initialised.
    static std::vector<RenderTextureReleaseHooks> s_Hooks;
    return s_Hooks;
}
RenderTextureCameraQueries s_CameraQueries;
int32_t s_StereoMode = kSinglePassStereoOff;

// Which texture owns a surface, for FindByColorSurface and activation.
std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& SurfaceOwners()
{
    static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> s_Owners;
    return s_Owners;
}
RenderTexture* FindOwner(const RenderSurfaceBase* surface)
{
    // Null means no render texture owns the surface. That is also the answer for back buffer
    // surfaces, because Create enters just the surfaces it made itself.
    if (surface == nullptr)
        return nullptr;
    auto& owners = SurfaceOwners();
    auto it = owners.find(surface);
    return it != owners.end() ? it->second : nullptr;
}

// Head of a circular, doubly linked list of the loaded render textures. The head's m_Prev is the
// last element, and a texture whose m_Next is null is not in the list.
RenderTexture* s_ListHead = nullptr;

int32_t ResolveColorFormat(int32_t format)
{
    // The two default codes stand for whatever the device prefers, so they have to be resolved
    // before the format table can give a real format. Without a device they resolve to code 0.
    if (format == kRTFormatDefault)
        return GetGfxDevicePtr() != nullptr ? GetGfxDevice().GetDefaultRenderTextureFormat() : 0;
    if (format == kRTFormatDefaultHDR)
        return GetGfxDevicePtr() != nullptr ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 0;
    return format;
}

// True when the texture's content is its depth surface. A depth or shadow map format on a device
// without the matching capability answers false, and Create then treats the texture as a colour
// texture.
bool DepthOnlySupported(int32_t colorFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (colorFormat == kRTFormatDepth && caps.gles.hasDepthTextures) ||
           (colorFormat == kRTFormatShadowmap && caps.hasShadows);
}

int32_t SampleUsage(int32_t samples)
{
    const int32_t index = GetMSAAUsageIndex(samples);
    // Sample counts without an entry in the usage table, and a count of 1, fall back to plain
    // render usage.
    return samples > 1 && index >= 0 ? GetMSAAUsageEntry(index).usage : kUsageRender;
}

// Takes the load and store actions for one activation and then puts the surface back to load and
// store. A discard therefore counts once: after DiscardContents the next activation gets "don't
// care" and the one after it loads again.
void MarkUsedOnce(RenderSurfaceBase* surface, uint8_t& load, uint8_t& store, bool notNeeded)
{
    if (surface == nullptr)
    {
        load = notNeeded ? (uint8_t)kRenderBufferLoadDontCare : (uint8_t)kRenderBufferLoadLoad;
        store = (uint8_t)kRenderBufferStoreStore;
        return;
    }
    load = notNeeded ? (uint8_t)kRenderBufferLoadDontCare : surface->loadAction;
    store = surface->storeAction;
    // A memoryless surface keeps its own actions from one activation to the next; resetting them
    // would ask for contents to be loaded and stored that have no backing memory.
    if ((surface->flags & kSurfaceCreateMemoryless) == 0)
    {
        surface->loadAction = kRenderBufferLoadLoad;
        surface->storeAction = kRenderBufferStoreStore;
    }
}
}

bool RenderTextureDesc::operator==(const RenderTextureDesc& other) const
{
    return width == other.width && height == other.height && antiAliasing == other.antiAliasing &&
           volumeDepth == other.volumeDepth && colorFormat == other.colorFormat && depthFormat == other.depthFormat &&
           dimension == other.dimension && samplingMode == other.samplingMode && vrUsage == other.vrUsage &&
           flags == other.flags && memoryless == other.memoryless;
}

int32_t GetRenderTextureGraphicsFormat(int32_t colorFormat, bool sRGB)
{
    // 0 stands for "no format" here; ApplySettings tests for it before asking the device about the
    // format.
    if (colorFormat < 0 || colorFormat >= kRTFormatCount)
        return 0;
    const RTFormatRow& row = kFormats[colorFormat];
    return sRGB && row.sRGBFormat != 0 ? row.sRGBFormat : row.graphicsFormat;
}

int32_t GetRenderTextureBytesPerPixel(int32_t colorFormat)
{
    return colorFormat >= 0 && colorFormat < kRTFormatCount ? kFormats[colorFormat].bytesPerPixel : 0;
}

void AddRenderTextureReleaseHooks(const RenderTextureReleaseHooks& hooks)
{
    ReleaseHooks().push_back(hooks);
}

void RemoveRenderTextureReleaseHooks(const RenderTextureReleaseHooks& hooks)
{
    auto& list = ReleaseHooks();
    // The pair of function pointers identifies an entry. One call removes one match, so hooks
    // added twice need two removals, and the loop must end right after the erase because the
    // iterator is no longer valid.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->textureDestroyed == hooks.textureDestroyed && it->surfaceReleased == hooks.surfaceReleased)
        {
            list.erase(it);
            return;
        }
}

void SetRenderTextureCameraQueries(const RenderTextureCameraQueries& queries)
{
    s_CameraQueries = queries;
}

const RenderTextureCameraQueries& GetRenderTextureCameraQueries()
{
    return s_CameraQueries;
}

void SetRenderTextureStereoMode(int32_t mode)
{
    s_StereoMode = mode;
}

int32_t GetRenderTextureStereoMode()
{
    return s_StereoMode;
}

// Repairs values silently where ValidateRenderTextureDesc would report them. A width of 0 becomes
// 1, 64 samples become 32, and a 256 by 128 cube becomes 256 by 256. It does not round sizes to a
// power of two, which validation still demands of cubes.
void SanitizeRenderTextureDesc(RenderTextureDesc& desc)
{
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    desc.volumeDepth = std::max(desc.volumeDepth, 1);
    desc.antiAliasing = std::clamp(desc.antiAliasing, 1, 32);
    // Depth and shadow map formats carry no mip chain, so the flag goes before the mip count is
    // computed from it.
    if (IsDepthRTFormat(desc.colorFormat))
        desc.flags &= ~kRTFlagMipMap;
    if (desc.dimension == 4)
        desc.height = desc.width;
}

// Checks the description against the device before surfaces are made. It also edits it: the size
// may shrink, the colour memoryless bit may go, a depth format may be filled in and the sampling
// mode may be reset. Create passes m_Desc itself, so these changes stay in the texture.
bool ValidateRenderTextureDesc(RenderTextureDesc& desc, int32_t instanceID)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (desc.width < 1 || desc.height < 1)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    // Only the setter refuses other dimensions; a loaded description is checked here.
    if (desc.dimension < 2 || desc.dimension > 6)
    {
        ErrorStringWithInstanceID(FormatString("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", desc.dimension), instanceID);
        return false;
    }
    if (desc.dimension == 4 && (!IsPow2(desc.width) || !IsPow2(desc.height) || desc.width != desc.height))
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: cube maps must be power of two and width must match height", instanceID);
        return false;
    }
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && !device->IsRenderTextureSizeSupported(desc.width, desc.height))
    {
        // Halving is the one way used here to shrink an oversized texture, and it is applied to
        // power-of-two sizes alone. Other sizes fail at once.
        if (!IsPow2(desc.width) || !IsPow2(desc.height))
        {
            ErrorStringWithInstanceID("RenderTexture.Create failed: requested size is too large.", instanceID);
            return false;
        }
        // The loop below never goes under 4 by 4, so a device that cannot take that size must be
        // refused here or the loop would not end.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringWithInstanceID(FormatString("RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", caps.maxRenderTextureSize), instanceID);
            return false;
        }
        // Both sides halve together, which keeps a cube square: with a limit of 4096, 16384 by
        // 16384 passes through 8192 and stops at 4096.
        while (!device->IsRenderTextureSizeSupported(desc.width, desc.height))
        {
            desc.width = std::max(desc.width / 2, 4);
            desc.height = std::max(desc.height / 2, 4);
        }
    }
    // This range check must stay ahead of the table lookup below, because a loaded description can
    // hold a code that no setter has seen.
    if (desc.colorFormat < 0 || desc.colorFormat >= kRTFormatCount)
    {
        ErrorStringWithInstanceID("Invalid RenderTextureFormat!", instanceID);
        return false;
    }
    if (desc.depthFormat < 0 || desc.depthFormat >= 3)
    {
        ErrorStringWithInstanceID("Invalid DepthBufferFormat!", instanceID);
        return false;
    }
    const int32_t graphicsFormat = kFormats[desc.colorFormat].graphicsFormat;
    if (!caps.IsFormatSupported(graphicsFormat, kUsageRender, 0))
    {
        ErrorStringWithInstanceID(FormatString("RenderTexture.Create failed: format unsupported - %s (%d).",
                                               GetGraphicsFormatString(graphicsFormat).c_str(), desc.colorFormat), instanceID);
        return false;
    }
    if ((desc.flags & kRTFlagRandomWrite) && !caps.IsFormatSupported(graphicsFormat, kUsageRandomWrite, 0))
    {
        ErrorStringWithInstanceID(FormatString("RenderTexture.Create failed: format unsupported for random writes - %s (%d).",
                                               GetGraphicsFormatString(graphicsFormat).c_str(), desc.colorFormat), instanceID);
        return false;
    }
    if ((!IsPow2(desc.width) || !IsPow2(desc.height)) && caps.npotSupport == 0)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    // A cube needs render-to-cubemap support, and a cube in a depth format needs depth textures as
    // well.
    if (desc.dimension == 4 && !(caps.hasRenderToCubemap && (caps.gles.hasDepthTextures || !IsDepthRTFormat(desc.colorFormat))))
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: cubemap not supported.", instanceID);
        return false;
    }
    if (desc.dimension == 6 && !caps.gles.hasCubeMapArrays)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: CubeArray textures are not supported.", instanceID);
        return false;
    }
    if (desc.dimension == 5 && !caps.gles.has2DArrayTextures)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: 2DArray textures are not supported.", instanceID);
        return false;
    }
    // Without the second volume texture capability, a volume is still accepted when it is meant
    // for random writes.
    if (desc.dimension == 3 && !(caps.has3DTexture && (caps.gles.has3DTextures || (desc.flags & kRTFlagRandomWrite))))
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: volume texture not supported.", instanceID);
        return false;
    }
    // Random writes need real memory behind the colour surface. Just bit 0 is dropped, so a
    // memoryless value of 3 becomes 2 and the depth part stays memoryless.
    if ((desc.flags & kRTFlagRandomWrite) && (desc.memoryless & 1))
    {
        WarningStringWithInstanceID("RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, excluding RenderTextureMemoryles.Color.", instanceID);
        desc.memoryless &= ~1u;
    }
    const bool depthOnly = DepthOnlySupported(desc.colorFormat);
    if (desc.dimension == 3)
    {
        // Runs before a missing depth buffer is filled in, so a volume in a depth format is
        // refused instead of being given one.
        if (desc.depthFormat != 0 || depthOnly)
        {
            ErrorStringWithInstanceID("RenderTexture.Create failed: 3D textures with depth are not supported.", instanceID);
            return false;
        }
    }
    else if (depthOnly && desc.depthFormat == 0)
    {
        WarningStringWithInstanceID("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.", instanceID);
        desc.depthFormat = 1;
    }
    // A sampling mode chosen for a shadow map before creation is put back to 0 here;
    // SetSamplingMode can change it once the texture exists.
    if (desc.colorFormat == kRTFormatShadowmap)
        desc.samplingMode = 0;
    return true;
}

RenderTexture::RenderTexture(MemLabelId label) : Texture(label)
{
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    // The second texture id is reserved for the whole life of the object, though it names
    // something just while Create gives the depth surface a texture of its own.
    if (GfxDevice* device = GetGfxDevicePtr())
        m_SecondaryTexID = device->AllocateTextureID();
}

RenderTexture::~RenderTexture()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::Reset()
{
    // The resolved format is derived from the description, so it has to be computed again whenever
    // the description is replaced.
    Super::Reset();
    m_Desc = RenderTextureDesc();
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    m_ResolvedColorFormat = ResolveColorFormat(m_Desc.colorFormat);
}

void RenderTexture::LinkIntoList()
{
    // A linked texture has a non-null m_Next, even when it is alone and points to itself. A second
    // AwakeAfterLoad therefore does not insert it twice.
    if (m_Next != nullptr)
        return;
    if (s_ListHead == nullptr)
    {
        s_ListHead = this;
        m_Prev = m_Next = this;
        return;
    }
    // The new element goes between the last one and the head. With A and B linked, adding C gives
    // A, B, C, and back to A, and A's m_Prev becomes C.
    RenderTexture* last = s_ListHead->m_Prev;
    last->m_Next = this;
    m_Prev = last;
    m_Next = s_ListHead;
    s_ListHead->m_Prev = this;
}

void RenderTexture::UnlinkFromList()
{
    if (m_Next == nullptr)
        return;
    // Pointing to itself means it was the last element, so the list becomes empty. Otherwise the
    // neighbours are joined and the head moves on if it was this texture.
    if (m_Next == this)
        s_ListHead = nullptr;
    else
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        if (s_ListHead == this)
            s_ListHead = m_Next;
    }
    m_Prev = m_Next = nullptr;
}

void RenderTexture::CleanupBeforeDestroy()
{
    // The surfaces go first, so the surfaceReleased hooks run before textureDestroyed and while
    // the texture is still linked, registered and whole. The base class clean-up comes last.
    Release();
    for (const RenderTextureReleaseHooks& hooks : ReleaseHooks())
        if (hooks.textureDestroyed != nullptr)
            hooks.textureDestroyed(*this);
    UnlinkFromList();
    RemoveFromTextureIDTable(m_SecondaryTexID);
    Super::CleanupBeforeDestroy();
}

void RenderTexture::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Loaded values can be out of range, so they are repaired before the format and the mip count
    // are derived from them. No surfaces are made here; that waits for Create, which a first
    // activation calls.
    SanitizeRenderTextureDesc(m_Desc);
    m_ResolvedColorFormat = ResolveColorFormat(m_Desc.colorFormat);
    LinkIntoList();
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

// For volumes, 2D arrays and cube arrays volumeDepth is the slice count as it stands; a cube
// array's value is not multiplied by six. A single cube has its six faces.
int32_t RenderTexture::GetSliceCount() const
{
    if (m_Desc.dimension == 3 || m_Desc.dimension == 5 || m_Desc.dimension == 6)
        return m_Desc.volumeDepth;
    return m_Desc.dimension == 4 ? 6 : 1;
}

bool RenderTexture::IsMemoryless() const
{
    // Bit 0 of the mask concerns colour and bit 1 depth, so the format decides which bit describes
    // the texture's main content.
    return IsDepthRTFormat(m_Desc.colorFormat) ? (m_Desc.memoryless & 2) != 0 : (m_Desc.memoryless & 1) != 0;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mips)
{
    // A size of 0 leaves the old texel size and a mip count of 1, which avoids the division. With
    // positive sizes both texel sizes come out positive, so a negative sign set by
    // SetTexelHeightSign is lost here.
    m_MipCount = 1;
    if (m_Desc.width != 0 && m_Desc.height != 0)
    {
        m_TexelSize = Vector2f(1.0f / (float)m_Desc.width, 1.0f / (float)m_Desc.height);
        m_MipCount = mips ? CalculateFullMipCount(m_Desc.width, m_Desc.height) : 1;
    }
}

RenderSurfaceBase* RenderTexture::GetReadableColorSurface() const
{
    // A multisampled texture is read through its resolved copy. Without such a copy, as when
    // Create lowered the sample count to 1 or the device resolves by itself, the colour surface is
    // used.
    return m_Desc.antiAliasing > 1 && m_ResolvedColorSurface != nullptr ? m_ResolvedColorSurface : m_ColorSurface;
}

// Builds the surfaces in a fixed order: validate, settle mips, sRGB and sample count, decide which
// surface gets which texture id, then create and register. Calling it on a created texture does
// nothing and answers true.
bool RenderTexture::Create(uint32_t creationFlags)
{
    if (IsCreated())
        return true;
    GfxDevice* devicePtr = GetGfxDevicePtr();
    if (devicePtr == nullptr)
        return false;
    GfxDevice& device = *devicePtr;
    if (m_ResolvedColorSurface != nullptr)
        device.DestroyRenderSurface(m_ResolvedColorSurface);
    // Bit 0 of creationFlags skips validation, for a caller that has already checked the
    // description.
    if ((creationFlags & 1) == 0 && !ValidateRenderTextureDesc(m_Desc, GetInstanceID()))
        return false;

    const GraphicsCaps& caps = GetGraphicsCaps();
    // A reference, not a copy, and taken after validation, so the code below works with the values
    // validation may have changed.
    const RenderTextureDesc& d = m_Desc;
    const bool depthOnly = DepthOnlySupported(d.colorFormat);
    const bool pow2 = IsPow2(d.width) && IsPow2(d.height);
    // Sizes that are not powers of two get mips just at npotSupport 2; a value of 1 is enough to
    // create the texture but not for a mip chain.
    bool mips = (d.flags & kRTFlagMipMap) != 0 && (pow2 || caps.npotSupport == 2);
    // The sRGB flag has an effect in linear colour space alone, and not when the format is the
    // device's default HDR format.
    const bool srgb = (d.flags & kRTFlagSRGB) != 0 && IsLinear() &&
                      ResolveColorFormat(d.colorFormat) != device.GetDefaultHDRRenderTextureFormat();
    const int32_t colorGraphics = GetRenderTextureGraphicsFormat(m_ResolvedColorFormat, srgb);

    int32_t samples = std::clamp(d.antiAliasing, 1, 32);
    if (d.depthFormat != 0)
    {
        if (!caps.gles.hasMSAA || !(d.dimension == 2 || d.dimension == 5))
            samples = 1;
        else
        {
            const int32_t depthGraphics = GetDepthStencilFormatForBits(caps, d.depthFormat);
            // Halves the count until colour and depth both support it, because the two surfaces
            // are bound together. If depth stops at 4 samples, a request for 8 settles at 4.
            // m_Desc.antiAliasing keeps the requested number; just the local count falls.
            while (samples > 1)
            {
                const int32_t usage = SampleUsage(samples);
                const bool c = caps.IsFormatSupported(colorGraphics, usage, 0);
                if (c && c == caps.IsFormatSupported(depthGraphics, usage, 0))
                    break;
                samples /= 2;
            }
        }
    }
    const bool msaa = samples > 1;
    bool autoResolve = false;
    if (msaa)
    {
        // Multisampled surfaces have no mip chain here, whatever the mip flag says.
        mips = false;
        // True when the colour surface itself can be read as a texture, because the device
        // resolves it or because it is bound as a multisampled texture. No separate resolved
        // surface is needed then.
        autoResolve = caps.gles.hasMultisampledRenderToTexture || (d.flags & kRTFlagBindMS) != 0;
    }

    // These ids decide what a shader samples: the surface that receives m_TexID is the one seen
    // through the texture. An id left at its default gives a surface that cannot be sampled.
    TextureID colorID, resolvedID, depthID;
    m_DepthHasTexture = false;
    if (depthOnly)
    {
        // A depth-only texture lends its main id to the depth surface, except when that is
        // multisampled and neither flag asks for it to be readable.
        if (!(msaa && (d.flags & kRTFlagBindMS) == 0 && (d.flags & kRTFlagKeepSampleableDepth) == 0))
            depthID = m_TexID;
    }
    else
    {
        // The main id goes to the colour surface if that can be sampled directly, else to the
        // resolved copy made further down.
        if (!msaa || autoResolve)
            colorID = m_TexID;
        else
            resolvedID = m_TexID;
        // Depth gets a texture of its own for plain 2D and array textures without multisampling,
        // and for multisampled arrays when they resolve automatically and serve VR. The depth
        // texture flag asks for it in the remaining cases.
        const bool sampleDepth = caps.gles.hasDepthTextures &&
                                 ((d.dimension == 2 && !msaa) || (d.dimension == 5 && (!msaa || (autoResolve && d.vrUsage != 0))));
        if ((d.flags & kRTFlagDepthTexture) || (d.depthFormat != 0 && sampleDepth))
        {
            depthID = m_SecondaryTexID;
            m_DepthHasTexture = true;
        }
    }

    const bool dynamicScale = (d.flags & kRTFlagDynamicScale) != 0;
    uint32_t common = 0;
    if (dynamicScale)
        common |= kSurfaceCreateDynamicScale;
    if (d.vrUsage != 0)
        common |= 0x200;
    // The sense is reversed: the surface flag is set when the texture does not allow a vertical
    // flip.
    if ((d.flags & kRTFlagAllowVerticalFlip) == 0)
        common |= kSurfaceCreateFlipped;
    uint32_t colorFlags = common;
    if (mips)
        colorFlags |= kSurfaceCreateMipmap;
    if (srgb)
        colorFlags |= 0x4;
    if (d.flags & kRTFlagRandomWrite)
        colorFlags |= 0x10;
    // Marks the colour surface of a depth-only texture. GetRuntimeMemorySize looks for this bit
    // and counts no colour bytes for such a surface.
    if (depthOnly)
        colorFlags |= kSurfaceCreateFailed;
    if (d.flags & kRTFlagGenerateMips)
        colorFlags |= 0x80;
    // Bit 0 applies to single-sampled colour and bit 2 to multisampled colour, judged by the
    // requested sample count. With antiAliasing 4, a mask of 1 has no effect here and a mask of 4
    // has.
    if (((d.memoryless & 1) && d.antiAliasing == 1) || ((d.memoryless & 4) && d.antiAliasing >= 2))
        colorFlags |= kSurfaceCreateMemoryless;
    if (d.flags & kRTFlagBindMS)
        colorFlags |= 0x4000;
    uint32_t depthFlags = common;
    if (d.colorFormat == kRTFormatShadowmap)
        depthFlags |= 0x8;
    if (d.flags & kRTFlagDepthOption)
        depthFlags |= 0x20;
    // Tests depthID, so it must follow the choice of ids above: a depth surface that is sampled
    // does not get this bit even when its format is 0.
    if (!depthOnly && d.depthFormat == 0 && depthID.m_ID == 0)
        depthFlags |= 0x40;
    if (d.depthFormat == 0)
        depthFlags |= 0x1000;
    if (d.memoryless & 2)
        depthFlags |= kSurfaceCreateMemoryless;
    m_DepthBoundMultisampled = (d.flags & kRTFlagBindMS) != 0 || (msaa && (d.flags & kRTFlagDepthTexture) != 0);
    if (m_DepthBoundMultisampled)
        depthFlags |= 0x4000;

    RenderSurfaceDesc colorDesc;
    colorDesc.width = d.width;
    colorDesc.height = d.height;
    colorDesc.samples = samples;
    colorDesc.depth = d.volumeDepth;
    colorDesc.dimension = d.dimension;
    colorDesc.format = colorGraphics;
    colorDesc.flags = colorFlags;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, &colorDesc);
    // The copy shares the colour surface's size, format and flags but has one sample and the main
    // texture id. The activation code resolves into it when the multisampled surface is unbound.
    if (msaa && !autoResolve && (d.flags & (kRTFlagBindMS | kRTFlagNoResolvedColor)) == 0)
    {
        RenderSurfaceDesc resolved = colorDesc;
        resolved.samples = 1;
        m_ResolvedColorSurface = device.CreateRenderColorSurface(resolvedID, &resolved);
    }
    // Starting from the colour description keeps size, samples and slices equal, as surfaces bound
    // together need. The format field holds the depth format code here, not a graphics format.
    RenderSurfaceDesc depthDesc = colorDesc;
    depthDesc.format = d.depthFormat;
    depthDesc.flags = depthFlags;
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, &depthDesc);

    // Both surfaces are required. Nothing has been registered or accounted at this point, so
    // destroying what was made is enough to undo the attempt.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed", GetInstanceID());
        device.DestroyRenderSurface(m_ColorSurface);
        device.DestroyRenderSurface(m_ResolvedColorSurface);
        device.DestroyRenderSurface(m_DepthSurface);
        return false;
    }
    m_CreatedWithMips = mips;
    // The size is 0 until the surfaces exist, so it is taken now. It is also stored, so that
    // DestroySurfaces gives back exactly the amount that was added.
    m_AccountedMemory = GetRuntimeMemorySize();
    device.AddRenderTextureMemory(m_AccountedMemory);
    RegisterTextureID(m_TexID, this);
    if (m_DepthHasTexture)
        RegisterTextureID(m_SecondaryTexID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    // Lets the activation code and Release get from a bound surface back to this texture.
    // DestroySurfaces erases the same entries.
    SurfaceOwners()[m_ColorSurface] = this;
    SurfaceOwners()[m_DepthSurface] = this;
    if (m_ResolvedColorSurface != nullptr)
        SurfaceOwners()[m_ResolvedColorSurface] = this;
    // Colour space and mip count must be settled before ApplySettings, which reads both.
    SetStoredColorSpaceNoApply(srgb ? 1 : 0);
    UpdateTexelSizeAndMipCount(mips);
    ApplySettings();
    return true;
}

RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    // The return value can be ignored because IsCreated is asked right after. Callers get null for
    // a texture that could not be created.
    texture->Create(0);
    return texture->IsCreated() ? texture : nullptr;
}

// An estimate from the description, not a device query. With 4 bytes of colour and 4 of depth,
// 1024 by 1024 takes 8388608 bytes; at 4 samples with a resolved copy it is 33554432 plus 4194304,
// so 37748736.
uint64_t RenderTexture::GetRuntimeMemorySize() const
{
    if (!IsCreated())
        return 0;
    // Widened before multiplying: 65536 by 65536 pixels no longer fits in 32 bits.
    const uint64_t pixels = (uint64_t)m_Desc.width * (uint64_t)m_Desc.height;
    uint64_t colorBytes = 0;
    if (m_ColorSurface != nullptr && (m_ColorSurface->flags & (kSurfaceCreateMemoryless | kSurfaceCreateFailed)) == 0)
        colorBytes = pixels * (uint64_t)GetRenderTextureBytesPerPixel(m_Desc.colorFormat);
    if (m_Desc.dimension == 3 || m_Desc.dimension == 5 || m_Desc.dimension == 6)
        colorBytes *= (uint64_t)m_Desc.volumeDepth;
    else if (m_Desc.dimension == 4)
        colorBytes *= 6;
    if (m_Desc.flags & kRTFlagMipMap)
        colorBytes += colorBytes / 3;
    uint64_t total = colorBytes;
    if ((m_Desc.memoryless & 2) == 0)
        total += pixels * (uint64_t)kDepthBytes[std::clamp(m_Desc.depthFormat, 0, 2)];
    total *= (uint64_t)std::max(m_Desc.antiAliasing, 1);
    if (m_ResolvedColorSurface != nullptr)
        total += pixels * (uint64_t)GetRenderTextureBytesPerPixel(m_Desc.colorFormat);
    return total;
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetGfxDevicePtr();
    auto& owners = SurfaceOwners();
    // The owner entries go before the surfaces do, so that a lookup by a dead or reused surface
    // address cannot lead back to this texture.
    owners.erase(m_ColorSurface);
    owners.erase(m_ResolvedColorSurface);
    owners.erase(m_DepthSurface);
    if (device != nullptr)
        device->ReleaseRenderTextureMemory(m_AccountedMemory);
    // Cleared after it was given back, so a second call returns nothing twice.
    m_AccountedMemory = 0;
    // Walks over the addresses of the members, so that each one can be set to null once its
    // surface is gone.
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
    {
        if (*surface == nullptr)
            continue;
        // The hooks run before the surface is destroyed, so they can still read it and drop what
        // they keep for it.
        for (const RenderTextureReleaseHooks& hooks : ReleaseHooks())
            if (hooks.surfaceReleased != nullptr)
                hooks.surfaceReleased(*this, *surface);
        if (device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    // A resolved surface alone is still worth releasing, even when the texture does not count as
    // created.
    if (!IsCreated() && m_ResolvedColorSurface == nullptr)
        return;
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr)
    {
        // The surfaces must not be bound when they are destroyed. This test covers the first
        // target, or the depth surface if no colour is bound; the loop below looks at the other
        // targets.
        if (FindByColorSurface(0) == this)
        {
            WarningStringWithInstanceID("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
            // Going back to the back buffer can still resolve this texture's multisampled colour,
            // which needs both surfaces alive. It therefore has to come before DestroySurfaces.
            SetActive(nullptr);
        }
        else
        {
            bool colorBound = false;
            for (int32_t i = 0; i < 8; ++i)
            {
                RenderSurfaceBase* active = device->GetActiveRenderColorSurface(i);
                if (active != nullptr && (active == m_ColorSurface || active == m_ResolvedColorSurface || active == m_DepthSurface))
                    colorBound = true;
            }
            if (colorBound)
            {
                WarningStringWithInstanceID("Releasing render texture that has a target bound as an active color surface!", GetInstanceID());
                SetActive(nullptr);
            }
            else if (m_DepthSurface != nullptr && device->GetActiveRenderDepthSurface() == m_DepthSurface)
            {
                WarningStringWithInstanceID("Releasing render texture that has a target bound as an active depth surface!", GetInstanceID());
                SetActive(nullptr);
            }
        }
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Unbinding first means that the textures below are not bound when they are released, so
    // Release has no warning to give.
    SetActive(nullptr);
    if (s_ListHead == nullptr)
        return;
    RenderTexture* texture = s_ListHead;
    // The list is circular, so the walk ends on returning to the head, and the test has to come
    // after the first step. Release leaves the textures linked, so m_Next stays valid and they can
    // be created again.
    do
    {
        texture->Release();
        texture = texture->m_Next;
    } while (texture != nullptr && texture != s_ListHead);
}

void RenderTexture::ApplySettings()
{
    if (!IsCreated())
        return;
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // A copy is adjusted, so the limits imposed below do not overwrite the settings stored in the
    // texture.
    GLTextureSettings settings = m_TextureSettings;
    const int32_t graphicsFormat = GetRenderTextureGraphicsFormat(m_ResolvedColorFormat, false);
    if (graphicsFormat != 0 && !GetGraphicsCaps().IsFormatSupported(graphicsFormat, 1, 0) && !IsDepthRTFormat(m_Desc.colorFormat))
        settings.m_FilterMode = 0;
    // One set of sampler settings serves both ids, so a colour texture with a readable depth
    // texture also gets the depth rules for wrapping and anisotropy.
    if (IsDepthRTFormat(m_Desc.colorFormat) || m_DepthHasTexture)
    {
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
        settings.m_Aniso = 0;
    }
    if (m_Desc.flags & kRTFlagNoAniso)
        settings.m_Aniso = 0;
    const int32_t colorSpace = IsLinear() ? GetStoredColorSpace() : 0;
    const bool npot = !IsPow2(m_Desc.width) || !IsPow2(m_Desc.height);
    ApplySamplerSettings(settings, *device, m_TexID, m_Desc.dimension, m_MipCount > 1, colorSpace, m_Desc.samplingMode, npot);
    // The depth texture is passed as having no mips, whatever the colour texture has.
    if (m_DepthHasTexture)
        ApplySamplerSettings(settings, *device, m_SecondaryTexID, m_Desc.dimension, false, colorSpace, m_Desc.samplingMode, npot);
}

// Setters.

bool RenderTexture::RefuseIfCreated(const char* what)
{
    // True means that the caller must stop, and the error has already been reported. Surfaces are
    // built from the description, so it may not drift away from them while they exist.
    if (!IsCreated())
        return false;
    ErrorStringWithInstanceID(FormatString("Setting %s of already created render texture is not supported!", what), GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int32_t width)
{
    // There is no comparison with the current value here, so a created texture refuses even its
    // present width. The texel size and mip count follow each accepted change.
    if (RefuseIfCreated("width"))
        return;
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseIfCreated("height"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

void RenderTexture::SetColorFormat(int32_t format)
{
    if (format < 0 || format >= kRTFormatCount)
    {
        ErrorStringWithInstanceID("Invalid RenderTextureFormat!", GetInstanceID());
        return;
    }
    if (RefuseIfCreated("color format"))
        return;
    m_Desc.colorFormat = format;
    // Stored next to the requested code, so the description can go on saying "default" while
    // Create uses the real format.
    m_ResolvedColorFormat = ResolveColorFormat(format);
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (format < 0 || format >= 3)
    {
        ErrorStringWithInstanceID("Invalid DepthBufferFormat!", GetInstanceID());
        return;
    }
    // The comparison comes first, so setting the present value on a created texture passes without
    // an error. Several setters below use the same order.
    if (format == m_Desc.depthFormat || RefuseIfCreated("depth format"))
        return;
    m_Desc.depthFormat = format;
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    // There is just a lower limit here; Create clamps the count to 32 and may lower it further to
    // what the formats support.
    if (samples < 1)
    {
        ErrorStringWithInstanceID("Invalid antiAliasing value (must be at least 1)", GetInstanceID());
        return;
    }
    if (samples == m_Desc.antiAliasing || RefuseIfCreated("anti-aliasing"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (depth == m_Desc.volumeDepth || RefuseIfCreated("volume depth"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    if (dimension == m_Desc.dimension || RefuseIfCreated("dimension"))
        return;
    if (dimension < 2 || dimension > 6)
    {
        ErrorStringWithInstanceID(FormatString("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", dimension), GetInstanceID());
        return;
    }
    m_Desc.dimension = dimension;
}

void RenderTexture::SetFlag(uint32_t flag, bool on)
{
    // Does no check of its own, so callers must first make sure that the texture may still change.
    m_Desc.flags = on ? (m_Desc.flags | flag) : (m_Desc.flags & ~flag);
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseIfCreated("mipmap mode"))
        return;
    SetFlag(kRTFlagMipMap, mipMap);
    UpdateTexelSizeAndMipCount(mipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == ((m_Desc.flags & kRTFlagGenerateMips) != 0) || RefuseIfCreated("mipmap generation"))
        return;
    SetFlag(kRTFlagGenerateMips, generate);
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (sRGB == ((m_Desc.flags & kRTFlagSRGB) != 0) || RefuseIfCreated("sRGB mode"))
        return;
    SetFlag(kRTFlagSRGB, sRGB);
}

void RenderTexture::SetUseDynamicScale(bool scale)
{
    if (scale == ((m_Desc.flags & kRTFlagDynamicScale) != 0) || RefuseIfCreated("dynamic scaling"))
        return;
    SetFlag(kRTFlagDynamicScale, scale);
}

void RenderTexture::SetBindTextureMS(bool bind)
{
    if (bind == ((m_Desc.flags & kRTFlagBindMS) != 0) || RefuseIfCreated("bind as Texture2DMS"))
        return;
    // Turning the flag on needs a 2D texture or a 2D array; turning it off is allowed for other
    // dimensions too.
    if (bind && m_Desc.dimension != 2 && m_Desc.dimension != 5)
    {
        ErrorStringWithInstanceID("Invalid operation for this texture type", GetInstanceID());
        return;
    }
    SetFlag(kRTFlagBindMS, bind);
}

void RenderTexture::SetSamplingMode(int32_t mode)
{
    // The mode concerns shadow maps alone. Unlike most setters this one works on a created
    // texture, since it changes the sampler and not the surfaces, and it is applied at once.
    if (m_Desc.colorFormat != kRTFormatShadowmap || mode == m_Desc.samplingMode)
        return;
    m_Desc.samplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    if (IsCreated())
    {
        ErrorStringWithInstanceID("Setting render texture desc of already created render texture is not supported!", GetInstanceID());
        return;
    }
    // Copied directly and ahead of the setters, because SetWidth and SetHeight derive the mip
    // count from the flags. The sRGB and multisample setters below then find their bit already in
    // place and return.
    m_Desc.memoryless = desc.memoryless;
    m_Desc.vrUsage = desc.vrUsage;
    m_Desc.flags = desc.flags;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    SetSRGBReadWrite((desc.flags & kRTFlagSRGB) != 0);
    SetFlag(kRTFlagKeepSampleableDepth, (desc.flags & kRTFlagKeepSampleableDepth) != 0);
    SetAntiAliasing(desc.antiAliasing);
    SetBindTextureMS((desc.flags & kRTFlagBindMS) != 0);
    // Written directly because SetSamplingMode ignores formats other than shadow maps.
    m_Desc.samplingMode = desc.samplingMode;
    SetDimension(desc.dimension);
    SetVolumeDepth(desc.volumeDepth);
}

void RenderTexture::SetRenderTextureDescFromScript(const RenderTextureDesc& desc)
{
    SetRenderTextureDesc(desc);
    // On a created texture the call above was refused, so the flag must stay as it was too.
    if (!IsCreated())
        SetFlag(kRTFlagCreatedFromScript, true);
}

// Other operations.

void RenderTexture::GenerateMips()
{
    if (m_ColorSurface == nullptr)
    {
        ErrorStringWithInstanceID("RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color surface.", GetInstanceID());
        return;
    }
    if ((m_Desc.flags & kRTFlagMipMap) == 0)
    {
        ErrorStringWithInstanceID("RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to true).", GetInstanceID());
        return;
    }
    // Generating by hand is for textures that have mips but do not refresh them automatically, so
    // the mip flag must be set and this one clear.
    if (m_Desc.flags & kRTFlagGenerateMips)
    {
        ErrorStringWithInstanceID("RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set autoGenerateMips to false to disable that behavior).", GetInstanceID());
        return;
    }
    GetGfxDevice().GenerateMips(m_ColorSurface->textureID);
}

void RenderTexture::ResolveInto(RenderTexture* source, RenderTexture* destination)
{
    if (source == nullptr || destination == nullptr || source->m_ColorSurface == nullptr || destination->m_ColorSurface == nullptr)
        return;
    GetGfxDevice().ResolveColorSurface(source->m_ColorSurface, destination->m_ColorSurface);
}

void RenderTexture::ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    // A negative origin moves to 0 and the part that was cut off comes off the size: x -10 with
    // width 100 becomes x 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Desc.width);
    height = std::min(height, m_Desc.height);
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The texture is created on demand, so it can be a grab target before anything was rendered
    // into it.
    if (!Create(0))
        return;
    RenderSurfaceBase* surface = GetReadableColorSurface();
    if (surface == nullptr)
        return;
    ClipRect(x, y, width, height);
    if (IsMemoryless())
    {
        ErrorStringWithInstanceID("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.", GetInstanceID());
        return;
    }
    GetGfxDevice().GrabIntoRenderTexture(surface, m_DepthSurface, x, y, width, height);
}

void RenderTexture::SetTexelHeightSign(bool positive)
{
    if (GetGfxDevicePtr() == nullptr || GetGfxDevice().GetRenderer() != kGfxRendererMetal)
        return;
    // The sign is applied to the magnitude, so repeated calls with the same argument do not toggle
    // it.
    const float magnitude = std::fabs(m_TexelSize.y);
    m_TexelSize.y = positive ? magnitude : -magnitude;
}

void RenderTexture::SetSurfaceReleaseHints(int32_t value)
{
    (void)value;
    // Both devices ignore the hints; only a created texture has surfaces to hint.
}

void RenderTexture::SetSurfaceReuseHints(uint32_t mask, int32_t a, int32_t b, bool c, float d)
{
    (void)mask, (void)a, (void)b, (void)c, (void)d;
}

// Activation.

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    if (GetGfxDevicePtr() == nullptr)
        return true;
    // A null texture and one that cannot be created both end up at the back buffer. From here on
    // created is used and not texture, so the viewport and flip logic sees the same choice.
    RenderTexture* created = EnsureCreated(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int32_t mip = 0;
    if (created != nullptr)
    {
        color = created->m_ColorSurface;
        depth = created->m_DepthSurface;
        // Out-of-range levels are clamped: with 9 levels, a request for 12 renders into level 8.
        mip = created->HasMipMap() ? std::clamp(mipLevel, 0, created->GetMipmapCount() - 1) : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    return SetActiveMRT(1, &color, depth, created, mip, cubeFace, depthSlice, flags);
}

// Binds a set of targets in this order: collect surfaces and actions, resolve what is being
// unbound, hand over the new setup, then set viewport and flip. The texture argument affects just
// the viewport and the flip; the surfaces come from colors and depth.
bool RenderTexture::SetActiveMRT(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* texture,
                                 int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    if (GetGfxDevicePtr() == nullptr)
        return true;
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup;
    count = std::clamp(count, 1, kMaxSupportedRenderTargets);
    setup.colorCount = (uint32_t)count;
    for (int32_t i = 0; i < count; ++i)
    {
        // A null entry means the back buffer. MarkUsedOnce below changes the surface's stored
        // actions, so it must run once per activation.
        setup.color[i] = colors[i] != nullptr ? colors[i] : device.GetBackBufferColorSurface();
        MarkUsedOnce(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i], (flags & kActivateColorNotNeeded) != 0);
    }
    setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    MarkUsedOnce(setup.depth, setup.depthLoadAction, setup.depthStoreAction, (flags & kActivateDepthNotNeeded) != 0);
    RenderSurfaceBase* first = setup.color[0];
    // The mip range comes from the first colour surface, since the function also accepts surfaces
    // without a texture. The back buffer has just level 0.
    if (first != nullptr && !first->backBuffer)
        mipLevel = std::clamp(mipLevel, 0, CalculateFullMipCount(first->width, first->height) - 1);
    else
        mipLevel = 0;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    // Packs the activation flags anew: the resolve request becomes 0x8, bits 2 and 3 move down to
    // 0 and 1, and bits 4 and 5 stay in place. Leaving the resolve bit aside, 0x14 becomes 0x11.
    setup.flags = ((flags & kActivateResolveBound) ? 0x8u : 0u) | ((flags >> 2) & 0x3u) | (flags & 0x30u);

    // Resolves multisampled targets that are about to be unbound, so their readable copy is
    // current when it is sampled. It must come before the new targets are set, because it asks the
    // device what is bound now. Bit 0x20 skips the step.
    if ((setup.flags & 0x20u) == 0)
    {
        const int32_t bound = device.GetActiveRenderTargetCount();
        for (int32_t i = 0; i < bound; ++i)
        {
            RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
            if (active == nullptr)
                continue;
            bool inNew = false;
            for (uint32_t j = 0; j < setup.colorCount; ++j)
                inNew = inNew || setup.color[j] == active;
            // A target that stays bound will be drawn to again, so resolving it now would be
            // wasted unless the caller asked for it with 0x8.
            if (inNew && (setup.flags & 0x8u) == 0)
                continue;
            RenderTexture* owner = FindOwner(active);
            if (owner != nullptr && owner->m_Desc.antiAliasing > 1 &&
                (owner->m_Desc.flags & (kRTFlagNoResolvedColor | kRTFlagBindMS)) == 0 && owner->m_ResolvedColorSurface != nullptr &&
                owner->m_ColorSurface == active)
                device.ResolveColorSurface(owner->m_ColorSurface, owner->m_ResolvedColorSurface);
        }
    }
    ValidateSetRenderTargets(device, setup);

    int32_t width = 1, height = 1;
    if (first != nullptr)
    {
        // The size of the chosen mip: 1024 at level 3 gives 128, while 4 at level 3 would give 0
        // and is raised to 1.
        width = std::max(first->width >> mipLevel, 1);
        height = std::max(first->height >> mipLevel, 1);
    }
    if ((flags & kActivateKeepViewport) == 0)
    {
        RectInt viewport(0, 0, width, height);
        RectInt cameraRect;
        // Choice of viewport: a texture outside stereo mode gets its whole mip level; otherwise
        // the rendering camera's rectangle wins if there is one. Failing that, the back buffer
        // uses the screen size, and a texture in stereo mode its full size.
        if (texture != nullptr && s_StereoMode == kSinglePassStereoOff)
            viewport = RectInt(0, 0, width, height);
        else if (s_CameraQueries.renderingCameraRect != nullptr && s_CameraQueries.renderingCameraRect(cameraRect))
            viewport = cameraRect;
        else if (s_StereoMode == kSinglePassStereoOff || texture == nullptr)
        {
            if (ScreenManager* screen = GetScreenManagerPtr())
                viewport = RectInt(0, 0, screen->GetWidth(), screen->GetHeight());
        }
        else
            viewport = RectInt(0, 0, texture->m_Desc.width, texture->m_Desc.height);
        device.SetViewport(viewport);
    }
    // Only a device whose textures start at the top row renders them flipped.
    const bool originTopLeft = device.GetRenderer() == kGfxRendererMetal;
    const bool flip = texture != nullptr && (texture->m_Desc.flags & kRTFlagAllowVerticalFlip) != 0 && originTopLeft;
    // Set on each activation, so that returning to the back buffer switches the inversion off
    // again.
    device.SetInvertProjectionMatrix(flip);
    return true;
}

RenderTexture* RenderTexture::FindByColorSurface(int32_t index)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return nullptr;
    RenderSurfaceBase* surface = device->GetActiveRenderColorSurface(index);
    // Falling back to the depth surface finds a texture that is bound with depth alone. When the
    // back buffer is bound the result is null.
    if (surface == nullptr)
        surface = device->GetActiveRenderDepthSurface();
    return FindOwner(surface);
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (GetGfxDevicePtr() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    auto discard = [&device](RenderSurfaceBase* surface)
    {
        if (surface == nullptr)
            return;
        device.DiscardSurfaceContents(surface);
        // The mark lasts until MarkUsedOnce reads it at the next activation, so just that one
        // activation skips loading the old contents.
        surface->loadAction = kRenderBufferLoadDontCare;
    };
    // No texture means the back buffer, as in SetActive. A texture that was not created has
    // nothing to discard and is not created for it.
    if (texture == nullptr)
    {
        if (color)
            discard(device.GetBackBufferColorSurface());
        if (depth)
            discard(device.GetBackBufferDepthSurface());
        return;
    }
    if (!texture->IsCreated())
        return;
    if (color)
    {
        // The resolved copy is dropped together with the multisampled surface, so neither is
        // loaded when it is next bound.
        discard(texture->m_ColorSurface);
        discard(texture->m_ResolvedColorSurface);
    }
    if (depth)
        discard(texture->m_DepthSurface);
}

void RegisterRenderTextureType()
{
    RegisterTypeWithModule(RenderTexture::s_TypeRecord, "Core", ProduceHelper<RenderTexture>);
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    // The display code maps this id to its current target; the mapping goes first.
    if (GetTextureID().m_ID != 0)
        GetResourceIDMap().UpdateResource(GetTextureID().m_ID, nullptr);
    Super::CleanupBeforeDestroy();
}

LowerResBlitTexture* GetLowerResBlitTexture()
{
    // The id is kept and not a pointer, so a texture that was destroyed in the meantime is noticed
    // by the registry lookup and a new one is made.
    static InstanceID s_Texture = 0;
    if (Object* existing = s_Texture != 0 ? FindObjectInRegistry(s_Texture) : nullptr)
        return static_cast<LowerResBlitTexture*>(existing);
    LowerResBlitTexture* texture = CreateObjectOfType<LowerResBlitTexture>(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    // An object made in code has not been through loading, so the default values and the awake
    // step are applied by hand, in that order.
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetHideFlags(61);
    s_Texture = texture->GetInstanceID();
    return texture;
}

void RegisterLowerResBlitTextureType()
{
    RegisterTypeWithModule(LowerResBlitTexture::s_TypeRecord, "Core", ProduceHelper<LowerResBlitTexture>);
}
