/*
 * Carries out texture, render-surface, copy, resolve and readback work on OpenGL ES. Texture ids
 * lead to records with the GL name, target and format; uploads create a missing record, while most
 * other calls give up. Surfaces keep a GLES part behind the shared base, and framebuffers come
 * from a cache keyed by the attached surfaces. One lazily made state object holds unit bindings,
 * pending barriers, random-write slots and the active target. SetRenderTargets records the target
 * that grabs and readbacks use later, after applying pending loads. FlushDrawBarriers issues what
 * earlier bindings deferred, so it belongs after them and before the draw.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/DeviceTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // The base's size rounded up to a multiple of 16, so the GLES part behind it starts at an
    // aligned offset. A 72-byte base would put it at byte 80: 72 + 15 is 87, and clearing the low
    // four bits leaves 80. Lookup and record size both use this offset and have to agree on it.
    constexpr size_t kBaseSize = (sizeof(RenderSurfaceBase) + 15) & ~size_t(15);
    // Tested against a set-up's flags in SetRenderTargets: when set, the same-target shortcut is
    // skipped and the framebuffer is made current straight away.
    constexpr uint32_t kApplyNow = 0x10;

    // Turns the engine's upload description into the uploader's form. Dimension and depth come
    // from the caller, because each kind of texture finds them in a different place. A mip count
    // of 0 becomes 1, so the base level is still uploaded.
    TextureUploadGLES MakeUpload(const GfxTextureUpload& u, int dimension, int depth)
    {
        TextureUploadGLES out;
        out.data = u.data;
        out.graphicsFormat = u.graphicsFormat;
        out.width = u.width;
        out.height = u.height;
        out.mipCount = std::max(u.mipCount, 1);
        out.dimension = dimension;
        out.depth = depth;
        out.faceStride = u.faceSize;
        return out;
    }

    // The engine's depth kinds 0..2 name bit depths; larger values are formats.
    int DepthFormat(const GraphicsCaps& caps, int32_t format)
    {
        // For 0, 1 and 2 the format is chosen from the device's caps; 3 and above, and negative
        // values, pass through unchanged.
        return format >= 0 && format <= 2 ? GetDepthStencilFormatForBits(caps, format) : format;
    }

    // Equality is derived from the ordering: two keys are the same when neither sorts before the
    // other.
    bool SameKey(const AttachmentKeyGLES& a, const AttachmentKeyGLES& b) { return !(a < b) && !(b < a); }
}

RenderSurfaceGLES* GetRenderSurfaceGLES(RenderSurfaceBase* surface)
{
    // Plain address arithmetic: the result points at raw memory until a GLES part has been
    // constructed there, as PreparePlatformSurface and CreateDisplayRenderSurface do. Null in
    // gives null out, and several callers rely on that instead of testing the base first.
    return surface != nullptr ? reinterpret_cast<RenderSurfaceGLES*>(reinterpret_cast<char*>(surface) + kBaseSize) : nullptr;
}

uint32_t GetRenderSurfaceRecordSizeGLES()
{
    // The size of both parts together. Allocating less would leave the placement new of the GLES
    // part writing past the end of the record.
    return (uint32_t)(kBaseSize + sizeof(RenderSurfaceGLES));
}

GfxDeviceGLES::TextureStateHolder::~TextureStateHolder()
{
    DeleteGfxRecordGLES(state);
}

DeviceTexturesGLES& GfxDeviceGLES::GetTextureState()
{
    // Made on first use, so code asks this getter rather than the holder, whose pointer may still
    // be null. The compute capability is copied into the unit cache once, at this moment.
    if (m_TextureState.state == nullptr)
    {
        m_TextureState.state = NewGfxRecordGLES<DeviceTexturesGLES>();
        m_TextureState.state->units.hasCompute = m_Layer.Caps().gles.hasCompute;
    }
    return *m_TextureState.state;
}

void GfxDeviceGLES::SetTextures(int32_t, int32_t count, const GfxTextureBinding* textures)
{
    DeviceTexturesGLES& t = GetTextureState();
    for (int32_t i = 0; i < count; ++i)
    {
        const TextureRecordGLES* record = GetTextureRecord(textures[i].texture.m_ID);
        // An unknown id binds name 0 on its unit. Skipping the unit instead would leave an earlier
        // draw's texture there to be sampled.
        if (record == nullptr)
        {
            BindTextureForDraw(m_Layer, t.units, 0, GL_TEXTURE_2D, textures[i].unit, kInvalidGLName);
            continue;
        }
        // The GPU may have written this texture. Its write time is noted for a fetch barrier,
        // which is not issued here but by the flush in FlushDrawBarriers, so several textures can
        // share one barrier.
        t.barriers.UseDeferred(record->writeTime, kBarrierTextureFetch);
        BindTextureForDraw(m_Layer, t.units, record->name, record->target, textures[i].unit, kInvalidGLName);
    }
}

namespace
{
// Making a surface and setting a texture's sampling bind the texture on
// unit 0. Both may come between a draw's texture bindings and the draw (a
// render texture made for a picture of what is being drawn): unit 0 gets
// its texture and sampler back, so that draw samples what was bound for it.
class KeptFirstUnitGLES
{
public:
    // Copies unit 0's cached binding at construction, so an object of this class has to be
    // declared before anything binds there. It keeps references to the layer and the cache, and
    // both must outlive it.
    KeptFirstUnitGLES(CallLayerGLES& layer, TextureUnitCacheGLES& units)
        : m_Layer(layer), m_Units(units), m_Name(units.names[0]), m_Sampler(units.samplerKeys[0]), m_Target(units.targets[0]),
          m_Active(units.activeUnit)
    {
    }
    ~KeptFirstUnitGLES()
    {
        // With unit 0's binding unknown, or no unit in use, there is nothing to give back.
        if (m_Name == kInvalidGLName || m_Units.unitsInUse < 1)
            return;
        BindTextureForDraw(m_Layer, m_Units, m_Name, m_Target != 0 ? m_Target : GL_TEXTURE_2D, 0, m_Sampler);
        // The bind above works on unit 0 and can leave it active. If unit 3 was active before, it
        // is selected again and the cache is told, so that cache and GL agree on where the next
        // bind goes.
        if (m_Active > 0 && m_Units.activeUnit != m_Active)
        {
            m_Layer.ActiveTexture(m_Active);
            m_Units.activeUnit = m_Active;
        }
    }
    // A copy would run the destructor twice and put unit 0 back at a moment nobody chose.
    KeptFirstUnitGLES(const KeptFirstUnitGLES&) = delete;
    KeptFirstUnitGLES& operator=(const KeptFirstUnitGLES&) = delete;

private:
    CallLayerGLES& m_Layer;
    TextureUnitCacheGLES& m_Units;
    uint32_t m_Name;
    uint32_t m_Sampler;
    GLenum m_Target;
    int m_Active;
};
}

void GfxDeviceGLES::SetTextureSamplerParams(TextureID texture, const GfxSamplerParams* sampler)
{
    // The dimension chooses the GL target below, so values outside 2 to 6 are turned away before a
    // texture could be generated for them.
    if (sampler == nullptr || sampler->dimension < 2 || sampler->dimension > 6)
        return;
    TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    if (record == nullptr)
        return;
    // A record can exist before its GL texture does. The name is generated here, with the target
    // taken from the dimension, so that the sampling parameters have an object to be stored in.
    if (record->name == 0)
    {
        record->name = GenTexture(m_Layer);
        record->target = GetGLTextureTargetForDimension(sampler->dimension);
    }
    DeviceTexturesGLES& t = GetTextureState();
    // Has to come before the bind below, which displaces whatever the coming draw has on unit 0.
    // The destructor puts it back on return, after the parameters have been applied.
    const KeptFirstUnitGLES kept(m_Layer, t.units);
    BindTextureForDraw(m_Layer, t.units, record->name, record->target, 0, kInvalidGLName);
    GLSamplerDesc desc;
    desc.filter = sampler->filter;
    desc.wrapU = sampler->wrapU;
    desc.wrapV = sampler->wrapV;
    desc.wrapW = sampler->wrapW;
    desc.anisotropy = sampler->anisotropy;
    desc.mipBias = sampler->mipBias;
    desc.hasMipmaps = sampler->hasMips;
    ApplySamplerToTexture(m_Layer, record->target, desc, sampler->colorSpace);
}

// The step shared by the uploads into a record: it waits where the device calls for it, notes the
// barrier for earlier GPU writes, and returns the state whose unit cache the upload needs.
DeviceTexturesGLES& GfxDeviceGLES::PrepareTextureUpload(const TextureRecordGLES& record)
{
    // Where the caps ask for it, glFinish runs ahead of the first upload. The flag spares later
    // uploads the same stall for as long as it stays set.
    if (m_Layer.Caps().gles.waitsBeforeUploads && !m_WaitedBeforeUpload)
    {
        m_Layer.api.glFinish();
        m_WaitedBeforeUpload = true;
    }
    DeviceTexturesGLES& t = GetTextureState();
    t.barriers.UseDeferred(record.writeTime, kBarrierTextureUpdate);
    return t;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr)
        return;
    // The record is created if the id has none, so an upload may be the first call a texture sees.
    // A null result still has to be handled, as no record means nowhere to upload to.
    TextureRecordGLES* record = GetOrCreateTextureRecord(m_Layer, GetGLTextureTargetForDimension(upload->dimension), texture.m_ID);
    if (record == nullptr)
        return;
    DeviceTexturesGLES& t = PrepareTextureUpload(*record);
    // Dimension 0 is passed on as 2, and the depth is 1 because this path carries a single image.
    UploadTextureLevels(m_Layer, t.units, *record, MakeUpload(*upload, upload->dimension == 0 ? 2 : upload->dimension, 1));
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& region, int32_t format)
{
    // If the record has to be created here, it becomes a 2D texture. The format of the data comes
    // from the caller and not from the record, unlike in the plug-in update below.
    TextureRecordGLES* record = GetOrCreateTextureRecord(m_Layer, GL_TEXTURE_2D, texture.m_ID);
    if (record == nullptr)
        return;
    DeviceTexturesGLES& t = PrepareTextureUpload(*record);
    UploadTextureRect(m_Layer, t.units, *record, format, data, mipLevel, region.x, region.y, region.width, region.height);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr)
        return;
    TextureRecordGLES* record = GetOrCreateTextureRecord(m_Layer, GL_TEXTURE_CUBE_MAP, texture.m_ID);
    if (record == nullptr)
        return;
    DeviceTexturesGLES& t = PrepareTextureUpload(*record);
    UploadTextureLevels(m_Layer, t.units, *record, MakeUpload(*upload, 4, 1));
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr)
        return;
    TextureRecordGLES* record = GetOrCreateTextureRecord(m_Layer, GL_TEXTURE_3D, texture.m_ID);
    if (record == nullptr)
        return;
    DeviceTexturesGLES& t = PrepareTextureUpload(*record);
    // A 3D upload names its depth in the face size's place: bytes of one slice chain are not used.
    UploadTextureLevels(m_Layer, t.units, *record, MakeUpload(*upload, 3, std::max<int>((int)upload->faceSize, 1)));
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr)
        return;
    TextureRecordGLES* record = GetOrCreateTextureRecord(m_Layer, GL_TEXTURE_2D_ARRAY, texture.m_ID);
    // The face size is the divisor below, so 0 is refused. Total size over face size gives the
    // number of layers: 4096 bytes at 1024 a layer make 4. A remainder is dropped by the integer
    // division.
    if (record == nullptr || upload->faceSize == 0)
        return;
    DeviceTexturesGLES& t = PrepareTextureUpload(*record);
    UploadTextureLevels(m_Layer, t.units, *record, MakeUpload(*upload, 5, (int)(upload->size / upload->faceSize)));
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const GfxTextureUpload* upload)
{
    if (upload == nullptr)
        return;
    TextureRecordGLES* record = GetOrCreateTextureRecord(m_Layer, GL_TEXTURE_CUBE_MAP_ARRAY, texture.m_ID);
    // Zero would be divided by below. With 12288 bytes and 1024 a face there are 12 faces, so the
    // depth handed on is 2 cubes.
    if (record == nullptr || upload->faceSize == 0)
        return;
    DeviceTexturesGLES& t = PrepareTextureUpload(*record);
    // Six layers per cube, each face holding its whole mip chain.
    UploadTextureLevels(m_Layer, t.units, *record, MakeUpload(*upload, 6, (int)(upload->size / upload->faceSize / 6)));
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    if (GetTextureRecord(texture.m_ID) == nullptr)
        return;
    // The sparse bookkeeping is told by id while the record still exists. The record and its GL
    // texture go afterwards, with the unit cache passed along so that it does not keep a deleted
    // name.
    ForgetSparseTexture(texture.m_ID);
    DeleteTextureAndRecord(m_Layer, &GetTextureState().units, texture.m_ID);
}

uint64_t GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height, int graphicsFormat, int mipCount)
{
    return CreateSparseTextureGLES(m_Layer, GetTextureState().units, texture.m_ID, width, height, graphicsFormat, mipCount);
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const void* data)
{
    UploadSparseTile(m_Layer, GetTextureState().units, texture.m_ID, tileX, tileY, mip, data);
}

void GfxDeviceGLES::GenerateMips(TextureID texture)
{
    const TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    if (record != nullptr && record->name != 0)
        GenerateTextureMips(m_Layer, record->name, record->target);
}

// The record's layout byte chooses where the texture id lies and where the
// device writes the texture's facts (byte offsets in the record, the block
// the plug-in sees starting at byte 8).
void GfxDeviceGLES::IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateFunc function, TextureID, void* data)
{
    // Both are required: the record is read and written below, and the function is called twice.
    if (function == nullptr || data == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // A nonzero first byte selects the second layout, with a 64-bit id at bytes 16 to 23 and the
    // facts at 28 to 43. Otherwise a 32-bit id lies at bytes 20 to 23 and the facts at 24 to 39.
    // The values go through memcpy, so the caller's memory needs no particular alignment.
    const bool second = bytes[0] != 0;
    uint64_t id = 0;
    if (second)
        std::memcpy(&id, bytes + 16, 8);
    else
    {
        uint32_t id32 = 0;
        std::memcpy(&id32, bytes + 20, 4);
        id = id32;
    }
    // An id past 32 bits is past the limit too: the lookup reports it.
    TextureRecordGLES* record = GetTextureRecord(id > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)id);
    // The clamp above keeps an id such as 0x100000005 from being cut down to 5 and reaching
    // another texture's record.
    if (record == nullptr)
        return;
    const FormatServicesGLES& formats = GetFormatServicesGLES();
    // Four 32-bit values in a fixed order: format, width, height and block size. The block size is
    // 4 when the format services offer no function for it.
    const uint32_t facts[4] = {(uint32_t)record->graphicsFormat, (uint32_t)record->width, (uint32_t)record->height,
                               formats.blockSize != nullptr ? (uint32_t)formats.blockSize(record->graphicsFormat) : 4u};
    std::memcpy(bytes + (second ? 28 : 24), facts, sizeof(facts));
    // The pointer slot is cleared first, so a plug-in that supplies no pixels leaves null there
    // and the upload is skipped.
    void* pixels = nullptr;
    std::memcpy(bytes + 8, &pixels, sizeof(pixels));
    void* block = bytes + 8;
    // The first call, event 7 or 9 by layout, lets the plug-in fill in the pointer. The matching 8
    // or 10 follows after the upload, and also when no pixels came, so the two calls stay paired.
    function(second ? 9 : 7, block);
    std::memcpy(&pixels, bytes + 8, sizeof(pixels));
    if (pixels != nullptr && record->name != 0)
    {
        DeviceTexturesGLES& t = PrepareTextureUpload(*record);
        UploadTextureRect(m_Layer, t.units, *record, record->graphicsFormat, static_cast<const uint8_t*>(pixels), 0, 0, 0, record->width,
                          record->height);
    }
    // The plug-in frees its pixels now.
    function(second ? 10 : 8, block);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    // The GL name itself travels as the pointer's value; it is not an address to read from. A
    // record whose texture does not exist yet has name 0 and so gives null as well.
    return record != nullptr ? reinterpret_cast<void*>((uintptr_t)record->name) : nullptr;
}

namespace
{
// The records of a copy's two textures, with the checks every copy makes.
bool FindCopyPair(TextureID source, TextureID destination, const TextureRecordGLES*& from, const TextureRecordGLES*& to)
{
    // Both outputs are written even when the check fails, so they may be null or lack a GL name.
    // Callers use them only after a true result.
    from = GetTextureRecord(source.m_ID);
    to = GetTextureRecord(destination.m_ID);
    if (from == nullptr || from->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    if (to == nullptr || to->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    // Formats may differ as long as a block takes the same number of bytes: two 4-byte formats
    // pass, while a 4-byte and an 8-byte one are refused with an error.
    const int fromBlock = FormatBlockSizeGLES(from->graphicsFormat), toBlock = FormatBlockSizeGLES(to->graphicsFormat);
    if (fromBlock != toBlock)
    {
        ErrorString(FormatString("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                                 (int)from->internalFormat, fromBlock, (int)to->internalFormat, toBlock));
        return false;
    }
    return true;
}
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    // Copies from the origin of level 0 on both sides. Extent, depth and mip count are the
    // source's, so the destination has to have room for all of it.
    const TextureRecordGLES *from = nullptr, *to = nullptr;
    if (!FindCopyPair(source, destination, from, to))
        return;
    // Depth slices of a 3D texture, else layers or faces: the record's depth either way.
    ::CopyTextureRegion(m_Layer, from->name, from->target, 0, 0, 0, 0, to->name, to->target, 0, 0, 0, 0, from->width, from->height,
                        from->depth, from->mipCount);
}

// One element (layer, face or depth slice) at one level, the source's size there.
void GfxDeviceGLES::CopyTextureRegion(const GfxTextureRegionCopy* copy)
{
    // The level's size comes from halving and stops at 1: a 256 by 4 source at level 3 copies 32
    // by 1. The leading :: reaches the free function, since inside the class the plain name would
    // find the member.
    const TextureRecordGLES *from = nullptr, *to = nullptr;
    if (copy == nullptr || !FindCopyPair(copy->source, copy->destination, from, to))
        return;
    ::CopyTextureRegion(m_Layer, from->name, from->target, copy->sourceMip, 0, 0, copy->sourceElement, to->name, to->target,
                        copy->destinationMip, 0, 0, copy->destinationElement, std::max(from->width >> copy->sourceMip, 1),
                        std::max(from->height >> copy->sourceMip, 1), 1, 1);
}

// A rectangle of one element at one level; a volume's slice comes as z.
void GfxDeviceGLES::CopyTextureSubRegion(const GfxTextureSubRegionCopy* copy)
{
    const TextureRecordGLES *from = nullptr, *to = nullptr;
    if (copy == nullptr || !FindCopyPair(copy->element.source, copy->element.destination, from, to))
        return;
    // Element and z add up to one slice index on each side: element 2 with a z of 3 reads slice 5.
    // The rectangle is handed on as given, without being fitted to the level's size here.
    const GfxTextureRegionCopy& e = copy->element;
    ::CopyTextureRegion(m_Layer, from->name, from->target, e.sourceMip, copy->sourceX, copy->sourceY,
                        e.sourceElement + copy->sourceZ, to->name, to->target, e.destinationMip, copy->destinationX,
                        copy->destinationY, e.destinationElement + copy->destinationZ, copy->width, copy->height, 1, 1);
}

uint32_t GfxDeviceGLES::GetPlatformRenderSurfaceSize(bool)
{
    return GetRenderSurfaceRecordSizeGLES();
}

namespace
{
    // Constructs the GLES part in place and copies the base's description into it. Samples, layers
    // and mips are raised to at least 1, and dimension 0 becomes 2, so later code need not allow
    // for zeros. The texture id is copied too, so it has to be in the base beforehand.
    RenderSurfaceGLES& PreparePlatformSurface(RenderSurfaceBase* surface)
    {
        RenderSurfaceGLES* gles = new (GetRenderSurfaceGLES(surface)) RenderSurfaceGLES();
        gles->textureID = surface->textureID.m_ID;
        gles->width = surface->width;
        gles->height = surface->height;
        gles->scaledWidth = surface->scaledWidth;
        gles->scaledHeight = surface->scaledHeight;
        gles->samples = std::max<int>(surface->samples, 1);
        gles->layers = std::max<int>(surface->depth, 1);
        gles->flags = surface->flags;
        gles->dimension = surface->dim != 0 ? surface->dim : 2;
        gles->isColor = surface->colorSurface != 0;
        gles->backBuffer = surface->backBuffer != 0;
        gles->mipCount = std::max<int>(surface->mipCount, 1);
        return *gles;
    }
}

// A layered multisampled surface is resolved layer by layer through a
// texture of its own, so it needs an id even when nobody samples it.
void GfxDeviceGLES::EnsureMultisampleTextureID(RenderSurfaceBase* surface)
{
    // Must run before PreparePlatformSurface, which copies the id into the GLES part. An id
    // already present is kept; a surface of one sample or one layer goes without.
    if (surface->textureID.m_ID == 0 && surface->samples > 1 && surface->depth > 1)
        surface->textureID = AllocateTextureID();
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    // Declared first and therefore destroyed last: unit 0 is put back after the surface's creation
    // has done all its binding.
    const KeptFirstUnitGLES kept(m_Layer, GetTextureState().units);
    EnsureMultisampleTextureID(surface);
    RenderSurfaceGLES& gles = PreparePlatformSurface(surface);
    SurfaceContextGLES context{m_Layer, GetTextureState().units};
    // Format 8 stands in when the caller gives no positive format. The capture, readback and grab
    // code below assumes the same value where no surface tells the format.
    CreateColorSurface(context, gles, format > 0 ? format : 8);
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    const KeptFirstUnitGLES kept(m_Layer, GetTextureState().units);
    EnsureMultisampleTextureID(surface);
    RenderSurfaceGLES& gles = PreparePlatformSurface(surface);
    SurfaceContextGLES context{m_Layer, GetTextureState().units};
    // A depth kind of 0 to 2 has to become a real format first, because the surface code is given
    // formats and not bit depths.
    CreateDepthSurface(context, gles, DepthFormat(m_Layer.Caps(), format));
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES* gles = GetRenderSurfaceGLES(surface);
    if (gles == nullptr)
        return;
    // Framebuffers that attach this surface are dropped while its GL names are still in place.
    // Released first, the names could be recycled while a cached framebuffer was still filed under
    // them.
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
        cache->OnSurfaceDestroyed(*gles);
    SurfaceContextGLES context{m_Layer, GetTextureState().units};
    ReleaseSurface(context, *gles);
}

void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previousId)
{
    // The copied platform part still names the source's id and shares its
    // reference count without having counted itself.
    RenderSurfaceGLES* gles = GetRenderSurfaceGLES(surface);
    if (gles == nullptr)
        return;
    // This overwrites the id copied from the source, which is why the old one arrives as a
    // parameter and is handed to AliasSurface.
    gles->textureID = surface->textureID.m_ID;
    AliasSurface(*gles, previousId.m_ID);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    if (record == nullptr)
    {
        // The range matters only when a record must be added: id 0 and ids above the limit get no
        // entry. For an id that has a record already, that record is pointed at the new texture
        // instead.
        if (texture.m_ID == 0 || texture.m_ID > kMaxTextureRecordID)
            return;
        record = NewGfxRecordGLES<TextureRecordGLES>();
        GetResourceIDMap().UpdateResource(texture.m_ID, record);
    }
    // No GL object is made here; the name belongs to whoever passed it in. The target is set to 2D
    // whatever the texture was made as, so a native texture has to be a plain 2D one.
    record->name = (uint32_t)nativeTexture;
    record->target = GL_TEXTURE_2D;
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    const TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    if (record == nullptr)
        return;
    // A later texture with the recycled name must be bound again.
    ForgetTextureInUnits(m_Layer, GetTextureState().units, record->name);
    m_Layer.UnbindTextureEverywhere(record->name);
    // Comes last because the calls above still read the GL name from the record. Unlike
    // DeleteTexture, this ends with freeing the record and makes no call to delete the GL texture.
    FreeTextureRecord(texture.m_ID);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureRecordGLES* record = GetTextureRecord(texture.m_ID);
    if (name != nullptr && record != nullptr && record->name != 0 && m_Layer.Caps().gles.hasDebugLabel)
        m_Layer.SetObjectLabel(7, record->name, -1, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceGLES* gles = GetRenderSurfaceGLES(surface);
    if (gles == nullptr || name == nullptr || !m_Layer.Caps().gles.hasDebugLabel || (gles->flags & kSurfaceGLESNoTexture) != 0)
        return;
    // A surface without a texture id may still be backed by a renderbuffer. That object is then
    // labelled directly, with kind 8 where SetTextureName passes 7 for a texture.
    if (gles->textureID == 0)
    {
        if (gles->renderbuffer != 0)
            m_Layer.SetObjectLabel(8, gles->renderbuffer, -1, name);
        return;
    }
    SetTextureName(TextureID{gles->textureID}, name);
}

// Builds an attachment set and its load and store actions, compares the set's key with the last
// one, and hands both to the framebuffer cache when a switch is needed. Unless the set-up asks for
// it now, the switch can stay pending until ApplyPendingLoads. Null set-ups and a missing cache
// change nothing.
void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup* setup)
{
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (setup == nullptr || cache == nullptr)
        return;
    AttachmentSetGLES set;
    RenderTargetActionsGLES actions;
    int colors = 0;
    for (uint32_t i = 0; i < setup->colorCount && i < 8; ++i)
    {
        // Gaps close up. With colours A, none and B, the set holds A and B at 0 and 1, and B's
        // actions, read at index 2, move to 1 with it.
        RenderSurfaceGLES* color = GetRenderSurfaceGLES(setup->color[i]);
        if (color == nullptr)
            continue;
        set.colors[colors] = color;
        actions.colorLoad[colors] = setup->colorLoadAction[i];
        actions.colorStore[colors] = setup->colorStoreAction[i];
        ++colors;
    }
    // A single placeholder colour counts as none.
    if (colors == 1 && (set.colors[0]->flags & kSurfaceGLESNoTexture) != 0 && set.colors[0]->renderbuffer == 0)
        colors = 0;
    set.colorCount = colors;
    RenderSurfaceGLES* depth = GetRenderSurfaceGLES(setup->depth);
    // A placeholder depth stays out of the framebuffer, although activeDepth below still names it.
    set.depth = depth != nullptr && (depth->flags & kSurfaceGLESNoTexture) == 0 ? depth : nullptr;
    set.mipLevel = setup->mipLevel;
    set.cubeFace = setup->cubemapFace;
    set.depthSlice = setup->depthSlice;
    set.flags = setup->flags;
    actions.depthLoad = setup->depthLoadAction;
    actions.depthStore = setup->depthStoreAction;

    DeviceTexturesGLES& t = GetTextureState();
    // The active lists follow the set-up and not the set, so placeholder surfaces are found here
    // too. They are updated before the shortcut below because different set-ups can give one key:
    // a placeholder depth and no depth, for instance.
    t.activeColorCount = 0;
    for (uint32_t i = 0; i < setup->colorCount && i < 8; ++i)
        if (setup->color[i] != nullptr)
            t.activeColors[t.activeColorCount++] = setup->color[i];
    t.activeDepth = setup->depth;
    const AttachmentKeyGLES key = MakeAttachmentKey(set);
    // An equal key is not enough on its own. hasTarget is cleared when a pair's framebuffer or the
    // back buffer is replaced, and then the target is set again even though its surfaces are the
    // same.
    if (t.hasTarget && SameKey(key, t.targetKey) && (setup->flags & kApplyNow) == 0)
    {
        // Presenting, the shell binds framebuffers of its own (the
        // display's, after the multisample resolve): a target chosen before
        // and still chosen is bound again.
        if (!cache->HasPendingLoads() && m_Layer.GetFramebufferBinding(0).name != cache->GetActiveFramebuffer().name)
            cache->MakeActiveCurrent();
        return;
    }
    ++t.renderTargetSwitches;
    t.targetKey = key;
    t.hasTarget = true;
    cache->SetRenderTarget(set, actions);
    if ((setup->flags & kApplyNow) != 0)
        cache->MakeActiveCurrent();
    if (m_Layer.Caps().gles.srgbWriteFollowsTargets)
    {
        bool anySRGB = false;
        for (int i = 0; i < set.colorCount; ++i)
            anySRGB = anySRGB || (set.colors[i]->flags & kRenderSurfaceSRGB) != 0;
        // The value is 0 when a colour target has the sRGB flag or the first one is the back
        // buffer, and 1 otherwise, which includes a target without colours.
        m_State.renderTargetSRGB = anySRGB || (set.colorCount > 0 && set.colors[0]->backBuffer) ? 0 : 1;
        ApplySRGBRule();
    }
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 || destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    TextureRecordGLES* record = GetTextureRecord(destination->textureID.m_ID);
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (record == nullptr || record->name == 0 || cache == nullptr)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    DeviceTexturesGLES& t = GetTextureState();
    // The destination may have been written by a shader earlier; those writes have to land before
    // it is used as a framebuffer.
    t.barriers.IssueBarrierIfNeeded(m_Layer, record->writeTime, kBarrierFramebuffer);
    // Pending loads have to reach the source before its samples are read. This is done on devices
    // without multisampling too, which then stop at the next test.
    cache->ApplyPendingLoads(false);
    if (!m_Layer.Caps().gles.hasMSAA)
        return;
    RenderSurfaceGLES& from = *GetRenderSurfaceGLES(source);
    ResolveSurfaceInto(from, *GetRenderSurfaceGLES(destination));
    // Only a resolve asked for ends the samples' use; a readback's or a
    // grab's resolve leaves the target drawable.
    cache->DiscardResolvedAttachments(from);
}

// Resolves the whole colour of one surface into the whole of another, by one of three routes. It
// uses the cache without testing it, so callers have to make sure that there is one.
void GfxDeviceGLES::ResolveSurfaceInto(RenderSurfaceGLES& from, RenderSurfaceGLES& to)
{
    FramebufferCacheGLES* cache = GetFramebufferCache();
    const GLContextObject none{0, m_Layer.GetCurrentContextHandle()};
    const GLRect source{0, 0, from.width, from.height}, destination{0, 0, to.width, to.height};
    // Level 1 is OpenGL ES 2.
    if (m_Level == 1 && from.samples > 1)
    {
        // OpenGL ES 2 resolves the bound read framebuffer into the draw one.
        if (m_Layer.api.glResolveMultisampleFramebufferAPPLE == nullptr)
            return;
        // This route works through the bindings instead of being given framebuffers, so both are
        // saved and put back. Otherwise later draws would land in the destination.
        const GLContextObject previousDraw = m_Layer.GetFramebufferBinding(0), previousRead = m_Layer.GetFramebufferBinding(1);
        m_Layer.BindFramebuffer(1, cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&from, nullptr)));
        m_Layer.BindFramebuffer(0, cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&to, nullptr)));
        m_Layer.api.glResolveMultisampleFramebufferAPPLE();
        m_Layer.BindFramebuffer(1, previousRead);
        m_Layer.BindFramebuffer(0, previousDraw);
    }
    else if (to.layers >= 2)
    {
        // Layer by layer: a framebuffer holds one layer of each.
        for (int layer = 0; layer < to.layers && layer < from.layers; ++layer)
        {
            // The loop ends at the smaller layer count: 6 destination layers and 4 source layers
            // resolve layers 0 to 3. Both sets name the same slice, so a layer lands in its own
            // counterpart.
            AttachmentSetGLES read = FramebufferCacheGLES::MakeAttachmentSet(&from, nullptr);
            AttachmentSetGLES draw = FramebufferCacheGLES::MakeAttachmentSet(&to, nullptr);
            read.depthSlice = draw.depthSlice = layer;
            BlitFramebuffer(m_Layer, cache->GetFramebuffer(read), 3, cache->GetFramebuffer(draw), none, source, destination, 0);
        }
    }
    else
    {
        BlitFramebuffer(m_Layer, cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&from, nullptr)), 3,
                        cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(&to, nullptr)), none, source, destination, 0);
    }
}

// Null means that no resolve is needed or possible, and the caller goes on reading the source.
// Otherwise the result is a new colour surface of the same size and format, with its framebuffer
// left as the read binding, on which the callers depend. Hand it to ReleaseTemporary when done.
RenderSurfaceBase* GfxDeviceGLES::ResolveToTemporary(RenderSurfaceBase* source)
{
    RenderSurfaceGLES* from = GetRenderSurfaceGLES(source);
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (from == nullptr || cache == nullptr || !NeedsResolveGLES(m_Layer, from, nullptr, false) || from->width == 0 ||
        from->height == 0)
        return nullptr;
    RenderSurfaceDesc desc;
    desc.width = from->width;
    desc.height = from->height;
    desc.format = from->graphicsFormat;
    RenderSurfaceBase* temporary = CreateRenderColorSurface(AllocateTextureID(), &desc);
    RenderSurfaceGLES* to = GetRenderSurfaceGLES(temporary);
    const GLRect whole{0, 0, from->width, from->height};
    // Apart from the ES 2 route, the blit reads the active framebuffer and not one built from the
    // source. The source therefore has to be the active target's first colour, which is what the
    // callers here pass.
    if (m_Level == 1 && !from->backBuffer)
        ResolveSurfaceInto(*from, *to);
    else
        BlitFramebuffer(m_Layer, cache->GetActiveFramebuffer(), 3, cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(to, nullptr)),
                        GLContextObject{0, m_Layer.GetCurrentContextHandle()}, whole, whole, 0);
    m_Layer.BindFramebuffer(1, cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(to, nullptr)));
    return temporary;
}

void GfxDeviceGLES::ReleaseTemporary(RenderSurfaceBase* temporary)
{
    if (temporary == nullptr)
        return;
    // Copied out because the surface is gone after the next call. The id was allocated by
    // ResolveToTemporary and is given back separately, once nothing uses it. A null temporary
    // leaves the read binding untouched.
    const TextureID id = temporary->textureID;
    // Destroying the surface drops its framebuffers; the read binding goes
    // back to the active target.
    DestroyRenderSurface(temporary);
    FreeTextureID(id);
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
        m_Layer.BindFramebuffer(1, cache->GetActiveFramebuffer());
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // The destination depth surface's texture receives the depth of the
    // named source depth surface, or of the current target when the source
    // is none, the back buffer or a colour surface.
    if (destination == nullptr || destination->colorSurface != 0)
        return;
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (cache == nullptr || !m_Layer.Caps().gles.hasFramebufferBlit)
        return;
    const bool fromSurface = source != nullptr && source->backBuffer == 0 && source->colorSurface == 0;
    TextureRecordGLES* record = GetTextureRecord(destination->textureID.m_ID);
    if (!fromSurface && (record == nullptr || record->name == 0))
        return;
    // A named depth source may go on without a record for the destination, so the barrier is
    // issued only if there is one.
    if (record != nullptr)
        GetTextureState().barriers.IssueBarrierIfNeeded(m_Layer, record->writeTime, kBarrierFramebuffer);
    cache->ApplyPendingLoads(false);
    RenderSurfaceGLES* to = GetRenderSurfaceGLES(destination);
    if (to == nullptr)
        return;
    const GLContextObject draw = cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(nullptr, to));
    // Reading the current target uses this rectangle on both sides, a one-to-one copy of the
    // destination's size. A named source gives its own size instead, so there the two rectangles
    // can differ.
    const GLRect whole{0, 0, to->width, to->height};
    const GLContextObject none{0, m_Layer.GetCurrentContextHandle()};
    if (!fromSurface)
    {
        BlitFramebuffer(m_Layer, cache->GetActiveFramebuffer(), 0, draw, none, whole, whole, 1);
        return;
    }
    RenderSurfaceGLES* from = GetRenderSurfaceGLES(source);
    if (from == nullptr)
        return;
    const GLContextObject read = cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(nullptr, from));
    BlitFramebuffer(m_Layer, read, 1, draw, none, GLRect{0, 0, from->width, from->height}, whole, 1);
}

bool GfxDeviceGLES::CaptureScreenshot(int32_t left, int32_t bottom, int32_t width, int32_t height, uint8_t* outRGBA)
{
    if (outRGBA == nullptr || width <= 0 || height <= 0)
        return false;
    // Describes the caller's buffer as closely packed rows of four-byte pixels: a width of 100
    // makes rows of 400 bytes. The buffer must hold height such rows.
    ReadbackTargetGLES image;
    image.pixels = outRGBA;
    image.rowBytes = width * 4;
    image.graphicsFormat = 8;
    image.width = width;
    image.height = height;
    // The caller binds the surface to read: the shell binds the presented
    // frame, resolved, while the active target may still be the
    // multisampled one it was drawn into. Applying a pending set-up binds
    // the draw framebuffer, on ES 2 both, so the read binding is kept.
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
    {
        const GLContextObject read = m_Layer.GetFramebufferBinding(1);
        cache->ApplyPendingLoads(false);
        m_Layer.BindFramebuffer(1, read);
    }
    return ReadPixelsInto(m_Layer, 8, image, left, bottom, width, height, 0, 0) != kReadbackFailed;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference* imageReference, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                  int32_t destX, int32_t destY)
{
    const FormatServicesGLES& s = GetFormatServicesGLES();
    ReadbackTargetGLES image;
    if (s.describeImage == nullptr ||
        !s.describeImage(imageReference, &image.pixels, &image.rowBytes, &image.graphicsFormat, &image.width, &image.height))
        return true;
    int sourceFormat = 8;
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
    {
        cache->ApplyPendingLoads(false);
        // Pixels are read from the read binding, which need not be the active target, so that is
        // bound first. For a multisampled target ResolveToTemporary puts the resolved copy there
        // instead, and ReleaseTemporary brings the active framebuffer back after the read.
        m_Layer.BindFramebuffer(1, cache->GetActiveFramebuffer());
    }
    RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    if (color != nullptr)
        sourceFormat = GetRenderSurfaceGLES(color)->graphicsFormat;
    // GL reads no pixels from a multisampled framebuffer.
    RenderSurfaceBase* temporary = ResolveToTemporary(color);
    ReadPixelsInto(m_Layer, sourceFormat, image, left, bottom, width, height, destX, destY);
    ReleaseTemporary(temporary);
    // Reading back never fails.
    return true;
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // Only the id is kept; FlushDrawBarriers binds the image when a draw is about to run.
    GetTextureState().randomWrites.SetTexture(index, texture.m_ID);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer)
{
    // Id 0 marks an empty slot, so passing null takes the buffer out again.
    GetTextureState().randomWrites.SetBuffer(index, buffer != nullptr ? AsBufferGLES(buffer)->id : 0);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    GetTextureState().randomWrites.Clear();
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget()
{
    return GetTextureState().randomWrites.HasActive();
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index)
{
    const DeviceTexturesGLES& t = GetTextureState();
    return index >= 0 && index < t.activeColorCount ? t.activeColors[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    return GetTextureState().activeDepth;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount()
{
    const DeviceTexturesGLES& t = GetTextureState();
    // The result is at least 1: a target with depth alone counts as 1, and so does having no
    // target recorded.
    return t.hasTarget ? std::max(t.activeColorCount, 1) : 1;
}

// Tells whether the source's samples must be resolved before its pixels can be copied. Devices
// that render multisampled straight into textures need none, unless the caller resolves explicitly
// and the source is not the back buffer. A null source counts as the back buffer.
bool NeedsResolveGLES(const CallLayerGLES& layer, const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination,
                      bool explicitResolves)
{
    const GraphicsCapsGLES& g = layer.Caps().gles;
    if (!g.hasMSAA)
        return false;
    const bool backBuffer = source == nullptr || source->backBuffer;
    if (g.hasMultisampledRenderToTexture && !(explicitResolves && !backBuffer))
        return false;
    // The exclusive or leaves the flags in which the two formats differ, so this holds when
    // exactly one of them is a float format. Such a pair takes the resolving route even with one
    // sample.
    if (source != nullptr && destination != nullptr && g.hasFramebufferBlit &&
        ((FormatFlagsGLES(source->graphicsFormat) ^ FormatFlagsGLES(destination->graphicsFormat)) & kFormatServicesFloat) != 0)
        return true;
    if (backBuffer)
    {
        // GL_SAMPLES describes the framebuffer bound for drawing at this moment, so the back
        // buffer's answer holds only while it is the one bound.
        GLint samples = 0;
        const_cast<CallLayerGLES&>(layer).api.glGetIntegerv(GL_SAMPLES, &samples);
        return samples > 0;
    }
    // The source cannot be null here, as null was taken for the back buffer above. One sample
    // needs no resolve; two or more do.
    return source->samples >= 2;
}

// Copies a rectangle of the active target to the origin of the surface's texture. A whole
// multisampled source resolves directly, equal formats use a texture copy, and the rest goes
// through a blit, from a resolved temporary where one is needed.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase*, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    FramebufferCacheGLES* cache = GetFramebufferCache();
    if (surface == nullptr || surface->backBuffer != 0 || cache == nullptr)
        return;
    cache->ApplyPendingLoads(false);
    RenderSurfaceGLES* destination = GetRenderSurfaceGLES(surface);
    RenderSurfaceBase* sourceBase = GetActiveRenderColorSurface(0);
    RenderSurfaceGLES* source = GetRenderSurfaceGLES(sourceBase);
    const GLContextObject read = cache->GetActiveFramebuffer();
    const GLContextObject draw = cache->GetFramebuffer(FramebufferCacheGLES::MakeAttachmentSet(destination, nullptr));
    const GLContextObject none{0, m_Layer.GetCurrentContextHandle()};
    const int sourceFormat = source != nullptr ? source->graphicsFormat : 8;
    const bool whole = source != nullptr && x == 0 && y == 0 && width == source->width && height == source->height;
    // A direct resolve may lose colour bits but not invent them: 32 bits into 16 fits, 16 into 32
    // does not. Where a size is not positive, only equal formats fit.
    const int sourceBits = FormatColorBitsGLES(sourceFormat), destinationBits = FormatColorBitsGLES(destination->graphicsFormat);
    const bool fits = sourceFormat == destination->graphicsFormat ||
                      (sourceBits > 0 && destinationBits > 0 && sourceBits >= destinationBits);
    const GLRect rect{x, y, width, height};
    // A multisampled source copied whole resolves straight into the texture.
    if (NeedsResolveGLES(m_Layer, source, destination, false) && whole && fits)
    {
        BlitFramebuffer(m_Layer, read, 3, draw, none, rect, GLRect{0, 0, width, height}, 0);
        return;
    }
    const TextureRecordGLES* record = GetTextureRecord(destination->textureID);
    if (record == nullptr || record->name == 0)
        return;
    // A part of a multisampled target is copied from a resolved copy of it:
    // GL blits multisampled pixels only to the same place.
    RenderSurfaceBase* temporary = ResolveToTemporary(sourceBase);
    // ResolveToTemporary leaves the temporary's framebuffer as the read binding, which is how it
    // is found here. The temporary is as large as the source, so x and y mean the same place in
    // either.
    const GLContextObject from = temporary != nullptr ? m_Layer.GetFramebufferBinding(1) : read;
    if (sourceFormat == destination->graphicsFormat && (temporary != nullptr || !NeedsResolveGLES(m_Layer, source, destination, false)))
    {
        m_Layer.BindFramebuffer(1, from);
        // glCopyTexSubImage2D writes to the texture bound on the active unit and reads the read
        // framebuffer, so both are bound first. Binding through the unit cache keeps its picture
        // of unit 0 true.
        BindTextureForDraw(m_Layer, GetTextureState().units, record->name, record->target, 0, kInvalidGLName);
        m_Layer.api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else
        BlitFramebuffer(m_Layer, from, 3, draw, none, rect, GLRect{0, 0, width, height}, 0);
    ReleaseTemporary(temporary);
}


namespace
{
// The GL object of the colour attachment of the framebuffer bound for
// drawing when it is a one-sample image of 8-bit linear RGBA (a plain 2D
// texture level or a renderbuffer): a picture of that layout copies its
// texels there and back unchanged. False for anything else.
struct PlainColorTargetGLES
{
    GLint type = GL_NONE;
    GLint name = 0;
    // Stays 0 for a renderbuffer, the one level glCopyImageSubData accepts for it.
    GLint level = 0;
};

bool QueryPlainColorTarget(CallLayerGLES& layer, PlainColorTargetGLES& out)
{
    GlesApi& api = layer.api;
    const GLenum target = GetFramebufferTarget(layer.tables, 0);
    // The type is asked first: with nothing attached there is no object name or texture level to
    // ask for, and GL would answer such questions with an error.
    api.glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &out.type);
    if (out.type != GL_TEXTURE && out.type != GL_RENDERBUFFER)
        return false;
    api.glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &out.name);
    // Entry i here is compared with entry i of kPlain, so the two arrays have to keep the same
    // order. A 10-bit red or an sRGB encoding is enough to turn the target down.
    static const GLenum kLayout[6] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,      GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                      GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE,     GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                      GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING};
    static const GLint kPlain[6] = {8, 8, 8, 8, GL_UNSIGNED_NORMALIZED, GL_LINEAR};
    for (int i = 0; i < 6; ++i)
    {
        GLint value = 0;
        api.glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, kLayout[i], &value);
        if (value != kPlain[i])
            return false;
    }
    if (out.type == GL_TEXTURE)
    {
        // A cube face or an array layer would need its own slice.
        GLint face = 0, layerIndex = 0;
        api.glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &out.level);
        api.glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
        api.glGetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LAYER, &layerIndex);
        if (face != 0 || layerIndex != 0)
            return false;
    }
    // GL reports 0 samples for an ordinary framebuffer, and a count of 1 passes as well.
    GLint samples = 0;
    api.glGetIntegerv(GL_SAMPLES, &samples);
    return samples <= 1;
}
}

// Copies one rectangle between the picture and the same place in the active target, in the
// direction intoTarget gives. False means that the copy did not take place and the caller has to
// find another way.
bool GfxDeviceGLES::CopyTexelsWithActiveTarget(RenderSurfaceBase* picture, const RectInt& rect, bool intoTarget)
{
    FramebufferCacheGLES* cache = GetFramebufferCache();
    // The rectangle must lie inside the picture: at x 200 a width of 64 reaches 264, which a
    // 256-wide picture refuses. The copy function is optional in GL ES, so its pointer is tested
    // too.
    if (picture == nullptr || picture->backBuffer != 0 || picture->colorSurface == 0 || picture->samples > 1 || cache == nullptr ||
        m_Layer.api.glCopyImageSubData == nullptr || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > picture->width || rect.y + rect.height > picture->height)
        return false;
    const RenderSurfaceGLES* surface = GetRenderSurfaceGLES(picture);
    const TextureRecordGLES* record = GetTextureRecord(picture->textureID.m_ID);
    const GLFormatEntry* format = surface != nullptr ? GetFormatEntry(m_Layer.tables, surface->graphicsFormat) : nullptr;
    // The picture has to be RGBA8 in a plain 2D texture, matching what QueryPlainColorTarget
    // demands of the target, because the copy moves texels without converting them.
    if (record == nullptr || record->name == 0 || record->target != GL_TEXTURE_2D || format == nullptr ||
        format->internalFormat != GL_RGBA8)
        return false;
    cache->ApplyPendingLoads(false);
    const GLContextObject draw = cache->GetActiveFramebuffer();
    // Name 0 is the default framebuffer, whose images have no GL object name that a copy could
    // use.
    if (draw.name == 0)
        return false;
    // The query looks at the framebuffer bound for drawing, so the active one is bound just for
    // it. The earlier binding returns before the answer is tested, and so on both outcomes.
    const GLContextObject previousDraw = m_Layer.GetFramebufferBinding(0);
    m_Layer.BindFramebuffer(0, draw);
    PlainColorTargetGLES target;
    const bool plain = QueryPlainColorTarget(m_Layer, target);
    m_Layer.BindFramebuffer(0, previousDraw);
    if (!plain)
        return false;
    // Copied as texels between the two images: no framebuffer is bound for
    // the picture and none read. The attachment's sizes do not tell its
    // internal format: a target made with an unsized format refuses the
    // copy, and GL's error is the only word of it. Errors left by earlier
    // calls are read away first so that the answer is this copy's.
    DrainGLErrors(m_Layer);
    const GLenum targetKind = target.type == GL_TEXTURE ? GL_TEXTURE_2D : GL_RENDERBUFFER;
    if (intoTarget)
        m_Layer.api.glCopyImageSubData(record->name, GL_TEXTURE_2D, 0, rect.x, rect.y, 0, (GLuint)target.name, targetKind, target.level,
                                       rect.x, rect.y, 0, rect.width, rect.height, 1);
    else
        m_Layer.api.glCopyImageSubData((GLuint)target.name, targetKind, target.level, rect.x, rect.y, 0, record->name, GL_TEXTURE_2D, 0,
                                       rect.x, rect.y, 0, rect.width, rect.height, 1);
    if (m_Layer.api.glGetError != nullptr && m_Layer.api.glGetError() != GL_NO_ERROR)
    {
        // More than one error may be waiting. They are read away so that a later check does not
        // take them for its own.
        DrainGLErrors(m_Layer);
        return false;
    }
    // This copy changes the target without a draw, so the write is counted by hand. Copying out of
    // the target leaves it unchanged and is not counted.
    if (intoTarget)
        ++m_Layer.targetWrites;
    return true;
}

void GfxDeviceGLES::FlushDrawBarriers()
{
    DeviceTexturesGLES& t = GetTextureState();
    if (m_Layer.Caps().gles.maxRandomWriteTargets > 0)
        for (int slot = 0; slot <= t.randomWrites.GetHighest(); ++slot)
        {
            // A texture in the slot is taken before a buffer. Slots below the highest may be
            // empty, with both ids 0, and are passed over.
            if (t.randomWrites.GetTexture(slot) != 0)
                BindTextureImage(m_Layer, t.barriers, t.randomWrites.GetTexture(slot), slot, 0);
            else if (t.randomWrites.GetBuffer(slot) != 0 && m_ProgramParameters != nullptr)
                // Only a program that declares a storage block at the slot's
                // binding writes the buffer there (the layout's placeholders
                // below a block's binding have neither counter word set). GL
                // orders later uploads after the draw's writes, so the storage
                // is not held back from reuse as a drawn buffer's is.
                for (const GpuProgramParameters::BufferParameter& p : m_ProgramParameters->buffers)
                    if (p.index == slot && !(p.first == -1 && p.second == -1))
                    {
                        // Packs first into the low 32 bits and second into the high ones: 2 and 1
                        // give 0x100000002. The casts through uint32_t matter for -1, whose sign
                        // bits would otherwise fill the upper half and hide second.
                        const uint64_t counter = (uint64_t)(uint32_t)p.first | ((uint64_t)(uint32_t)p.second << 32);
                        BindComputeBuffer(t.randomWrites.GetBuffer(slot), slot, counter, true, false);
                        break;
                    }
        }
    // An indirect draw also reads its arguments written by the GPU.
    t.barriers.SetRelevant(m_IndirectDrawPending ? kBarrierIndirectDrawSet : kBarrierDrawSet);
    // The mark holds for one draw. Left set, it would make later direct draws wait for indirect
    // arguments as well.
    m_IndirectDrawPending = false;
    // Flushed last, after the image binds above have been given the same tracker and the relevant
    // kinds are set, so one flush covers this draw's textures and images.
    t.barriers.FlushPendingBarriers(m_Layer);
}
