/*
 * Keeps the per-texture state from which the manager draws: zone batches, the second buffer,
 * material hashes and the links between textures that read each other. Tick drives it in a fixed
 * order: create the surface, rebuild dirty zones, match the second buffer, then compare material
 * hashes and request an update if one changed. Setters mostly store a value or mark the zones
 * dirty, and the next Tick acts on it. Links are held as instance ids on both sides, so a texture
 * that has gone is skipped when its id no longer resolves.
 */
#include "Runtime/Graphics/CustomRenderTexture.h"

#include <cmath>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/Utilities/StringFormat.h"

RUNTIME_TYPE_RECORD(CustomRenderTexture, &RenderTexture::s_TypeRecord, "CustomRenderTexture", "", 730001, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

void RegisterCustomRenderTextureType()
{
    RegisterTypeWithModule(CustomRenderTexture::s_TypeRecord, "Core", ProduceHelper<CustomRenderTexture>);
}

namespace
{
    CustomRenderTexture* AsCustomRenderTexture(Object* object)
    {
        // The type is tested before the cast, so null and textures of other kinds both give null.
        return object != nullptr && object->Is<CustomRenderTexture>() ? static_cast<CustomRenderTexture*>(object) : nullptr;
    }

    CustomRenderTexture* ResolveCustom(InstanceID id) { return AsCustomRenderTexture(PPtr<Object>(id).Resolve()); }

    // The render-texture flags a second buffer must share with its texture.
    const uint32_t kSecondBufferFlags = kRTFlagSRGB | kRTFlagMipMap | kRTFlagGenerateMips;

    // Pass -1 stands for the shader pass. With shader pass 2, the values -1 and 2 agree and can
    // share a draw, while -1 and 0 do not.
    bool PassesAgree(int32_t a, int32_t b, int32_t shaderPass)
    {
        return a == b || ((a == -1 || a == shaderPass) && (b == -1 || b == shaderPass));
    }
}

CustomRenderTexture::CustomRenderTexture(MemLabelId label) : RenderTexture(label)
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->Register(*this);
}

CustomRenderTexture::~CustomRenderTexture()
{
    // CleanupBeforeDestroy unregisters as well, so the manager can be asked twice for the same
    // texture.
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->Unregister(*this);
}

void CustomRenderTexture::CleanupBeforeDestroy()
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->Unregister(*this);
    // Both directions of the links are undone while this object's id is still valid: first the
    // textures it reads forget it, then the textures that read it.
    ForgetReadTextures();
    // Textures that read this one lose it as a dependency.
    for (InstanceID id : m_Dependents)
        if (CustomRenderTexture* reader = ResolveCustom(id))
            reader->m_ReadTextures.erase(GetInstanceID());
    m_Dependents.clear();
    ReleaseSecondBuffer();
    Super::CleanupBeforeDestroy();
}

// Only the id is stored. A new material takes effect when Tick sees its hash differ from the
// remembered one.
void CustomRenderTexture::SetMaterial(Material* material) { m_Material.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0); }
Material* CustomRenderTexture::GetMaterial() const { return m_Material.Resolve(); }
void CustomRenderTexture::SetInitializationMaterial(Material* material)
{
    m_InitializationMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}
Material* CustomRenderTexture::GetInitializationMaterial() const { return m_InitializationMaterial.Resolve(); }
void CustomRenderTexture::SetInitializationTexture(Texture* texture)
{
    m_InitializationTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}
Texture* CustomRenderTexture::GetInitializationTexture() const { return m_InitializationTexture.Resolve(); }
RenderTexture* CustomRenderTexture::GetSecondBuffer() const { return m_SecondBuffer.Resolve(); }

void CustomRenderTexture::SetUpdateZoneSpace(int32_t space)
{
    m_UpdateZoneSpace = space;
    // The zone lists the manager reads stay as they were until the next Tick rebuilds them.
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetUpdateZones(const std::vector<CustomRenderTextureUpdateZone>& zones)
{
    m_UpdateZones = zones;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetWrapUpdateZones(bool wrap)
{
    m_WrapUpdateZones = wrap;
    m_ZonesDirty = true;
}

void CustomRenderTexture::Tick(float deltaTime)
{
    m_TimeSinceUpdate += deltaTime;
    if (!IsCreated())
        Create();
    if (m_ZonesDirty)
        RebuildZones();
    BringSecondBufferInLine();
    Material* material = GetMaterial();
    // No material hashes to 0, so removing one also counts as a change.
    const uint32_t hash = material != nullptr ? material->ComputeCRC() : 0;
    bool changed = hash != m_MaterialHash;
    // The initialisation material matters only while it is the source in use.
    // IsInitialisedFromMaterial also proves it is not null before it is dereferenced.
    if (!changed && IsInitialisedFromMaterial())
        changed = GetInitializationMaterial()->ComputeCRC() != m_InitializationMaterialHash;
    if (changed)
    {
        // Storing the new hashes here makes one change cause one request; otherwise every later
        // Tick would ask again.
        RefreshMaterialState();
        RequestUpdate(1);
    }
}

RenderTexture* CustomRenderTexture::GetDrawTarget()
{
    // Falls back to the texture itself when double buffering is on but no second buffer resolves,
    // so the result is never null.
    if (m_DoubleBuffered)
        if (RenderTexture* second = GetSecondBuffer())
            return second;
    return this;
}

void CustomRenderTexture::CopySecondBufferBack()
{
    if (!m_DoubleBuffered)
        return;
    // The draws went to the second buffer, so this brings their result into the texture that
    // others sample.
    if (RenderTexture* second = GetSecondBuffer())
        CopyTexture(second, this);
}

bool CustomRenderTexture::IsInitialisedFromMaterial() const
{
    return m_InitializationSource == 1 && GetInitializationMaterial() != nullptr;
}

void CustomRenderTexture::RequestUpdate(int32_t count)
{
    // Without a manager the request is dropped, not kept for later.
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->QueueUpdate(*this, count);
}

void CustomRenderTexture::RequestInitialise()
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->QueueInitialization(*this);
}

// Zones --------------------------------------------------------------------

void CustomRenderTexture::AddZone(const Vector4f& center, const Vector4f& sizeAndRotation, int32_t index, int32_t pass, bool needSwap)
{
    // The three lists run in parallel, one entry per zone copy, and the batches cut them into
    // consecutive runs. The zone counts of all batches therefore add up to the length of each
    // list.
    m_ZoneCenters.push_back(center);
    m_ZoneSizesAndRotations.push_back(sizeAndRotation);
    m_ZonePrimitiveIDs.push_back(index);
    if (!m_Batches.empty())
    {
        CustomRenderTextureZoneBatch& last = m_Batches.back();
        // A zone joins the last batch only if there is room, its pass agrees and it needs no swap.
        // Twenty plain zones of one pass become batches of 16 and 4. A zone that needs a swap
        // opens a new batch, which plain zones after it may still join.
        if (last.zoneCount < kMaxZonesPerBatch && !needSwap && PassesAgree(last.pass, pass, m_ShaderPass))
        {
            ++last.zoneCount;
            return;
        }
    }
    m_Batches.push_back(CustomRenderTextureZoneBatch{pass, 1, needSwap});
}

// Turns the user's zones into the lists and batches, adding shifted copies of zones that cross an
// edge when wrapping is on. Zone space 1 means pixels; otherwise coordinates run from 0 to 1 over
// the texture.
void CustomRenderTexture::RebuildZones()
{
    m_ZonesDirty = false;
    m_ZoneCenters.clear();
    m_ZoneSizesAndRotations.clear();
    m_ZonePrimitiveIDs.clear();
    m_Batches.clear();
    const bool pixels = m_UpdateZoneSpace == 1;
    const float width = float(GetDataWidth()), height = float(GetDataHeight()), depth = float(GetDesc().volumeDepth);
    // With no zones given, a single zone covers the whole texture with the default pass, so an
    // update still draws.
    if (m_UpdateZones.empty())
    {
        if (pixels)
            AddZone(Vector4f(width / 2, height / 2, depth / 2, 0), Vector4f(width, height, depth, 0), 0, -1, false);
        else
            AddZone(Vector4f(0.5f, 0.5f, 0.5f, 0), Vector4f(1, 1, 1, 0), 0, -1, false);
        return;
    }
    // The distance of one whole texture in the units of the zones, by which a wrapped copy is
    // moved.
    const float shiftX = pixels ? width : 1.0f, shiftY = pixels ? height : 1.0f;
    for (size_t i = 0; i < m_UpdateZones.size(); ++i)
    {
        const CustomRenderTextureUpdateZone& z = m_UpdateZones[i];
        const Vector4f size(z.size.x, z.size.y, z.size.z, z.rotation);
        const int32_t index = int32_t(i);
        auto add = [&](float dx, float dy) {
            // Every copy carries the index of its source zone, so wrapped parts report the same
            // primitive id as the original.
            AddZone(Vector4f(z.center.x + dx, z.center.y + dy, z.center.z, 0), size, index, z.passIndex, z.needSwap);
        };
        add(0, 0);
        if (!m_WrapUpdateZones)
            continue;
        // The edge tests are done in 0 to 1 units whatever the zone space is.
        const float u = pixels ? z.center.x / width : z.center.x, v = pixels ? z.center.y / height : z.center.y;
        const float sx = pixels ? z.size.x / width : z.size.x, sy = pixels ? z.size.y / height : z.size.y;
        // Half the diagonal bounds the zone at any rotation. A zone of 0.4 x 0.4 has r = 0.283, so
        // centred at (0.9, 0.5) it reaches 1.183 on the right and gets one copy centred at (-0.1,
        // 0.5).
        const float r = std::sqrt((sx / 2) * (sx / 2) + (sy / 2) * (sy / 2));
        const bool right = u + r > 1, left = u - r < 0, top = v + r > 1, bottom = v - r < 0;
        if (right)
            add(-shiftX, 0);
        if (left)
            add(shiftX, 0);
        if (top)
            add(0, -shiftY);
        if (bottom)
            add(0, shiftY);
        // A zone over a corner also needs the diagonal copy: one centred at (0.9, 0.9) with r =
        // 0.283 is drawn four times. A zone as large as the texture crosses all the edges and is
        // added nine times.
        if (right && top)
            add(-shiftX, -shiftY);
        if (right && bottom)
            add(-shiftX, shiftY);
        if (left && top)
            add(shiftX, -shiftY);
        if (left && bottom)
            add(shiftX, shiftY);
    }
}

// Second buffer ------------------------------------------------------------

void CustomRenderTexture::ReleaseSecondBuffer()
{
    RenderTexture* second = GetSecondBuffer();
    // The id is cleared before the buffer is destroyed, so nothing reached from the destruction
    // can find it through this texture.
    m_SecondBuffer.SetInstanceID(0);
    if (second != nullptr)
        DestroySingleObject(second);
}

// Called on every Tick. It frees the buffer when double buffering is off, keeps one that matches
// and replaces one that differs, so changes to this texture's description are picked up without
// any notice from the setters.
void CustomRenderTexture::BringSecondBufferInLine()
{
    if (!m_DoubleBuffered)
    {
        ReleaseSecondBuffer();
        return;
    }
    const RenderTextureDesc& mine = GetDesc();
    if (RenderTexture* second = GetSecondBuffer())
    {
        const RenderTextureDesc& its = second->GetDesc();
        // Only the masked flags are compared; a difference in any other flag does not force a new
        // buffer. Each property compared here is also set below, or the buffer would be rebuilt on
        // every Tick.
        if (its.width == mine.width && its.height == mine.height && its.volumeDepth == mine.volumeDepth &&
            its.colorFormat == mine.colorFormat && its.dimension == mine.dimension && its.depthFormat == mine.depthFormat &&
            (its.flags & kSecondBufferFlags) == (mine.flags & kSecondBufferFlags))
            return;
        ReleaseSecondBuffer();
    }
    // Configured in full before its surfaces exist: a created render texture
    // refuses most changes.
    RenderTexture* second = CreateObjectOfType<RenderTexture>();
    // Reset runs ahead of the setters so that it cannot undo them.
    second->Reset();
    second->SetHideFlags(kHiddenBuiltinHideFlags);
    second->SetName(FormatString("%s_2", GetName()).c_str());
    second->SetColorFormat(mine.colorFormat);
    second->SetWidth(mine.width);
    second->SetHeight(mine.height);
    second->SetVolumeDepth(mine.volumeDepth);
    second->SetSRGBReadWrite((mine.flags & kRTFlagSRGB) != 0);
    second->SetMipMap((mine.flags & kRTFlagMipMap) != 0);
    second->SetGenerateMips((mine.flags & kRTFlagGenerateMips) != 0);
    second->SetDepthFormat(mine.depthFormat);
    second->SetDimension(mine.dimension);
    second->Create();
    m_SecondBuffer.SetInstanceID(second->GetInstanceID());
}

// Materials and dependencies ----------------------------------------------

void CustomRenderTexture::ForgetReadTextures()
{
    // Removes this texture from the other side of each link before its own set is emptied, since
    // that set is the only list of where to look.
    for (InstanceID id : m_ReadTextures)
        if (CustomRenderTexture* read = ResolveCustom(id))
            read->m_Dependents.erase(GetInstanceID());
    m_ReadTextures.clear();
}

void CustomRenderTexture::AddReadTexture(Texture* texture)
{
    CustomRenderTexture* read = AsCustomRenderTexture(texture);
    // Ordinary textures are not tracked. A texture reading itself is left out too, as it would
    // otherwise wait on its own update.
    if (read == nullptr || read == this)
        return;
    // Both sides are written together, so an id in one set has its counterpart in the other. Being
    // sets, they absorb a texture found through several properties.
    m_ReadTextures.insert(read->GetInstanceID());
    read->m_Dependents.insert(GetInstanceID());
}

void CustomRenderTexture::AddReadTexturesOfMaterial(Material* material)
{
    if (material == nullptr)
        return;
    const ShaderPropertySheet& sheet = material->GetProperties();
    std::vector<int32_t> names;
    // Texture properties occupy one contiguous range of the sheet, so the index is the start plus
    // an offset.
    const int32_t start = sheet.GetTypeStart(kShaderPropTexture), count = sheet.GetTypeCount(kShaderPropTexture);
    for (int32_t i = 0; i < count; ++i)
        names.push_back(sheet.GetName(start + i));
    for (int32_t name : names)
        AddReadTexture(material->GetTexture(name));
    // Values stored for properties the shader does not declare count too.
    for (const auto& entry : material->GetSavedProperties().m_TexEnvs)
        AddReadTexture(AsCustomRenderTexture(PPtr<Object>(entry.second.m_Texture.GetInstanceID()).Resolve()));
}

void CustomRenderTexture::RememberMaterialHashes()
{
    Material* material = GetMaterial();
    m_MaterialHash = material != nullptr ? material->ComputeCRC() : 0;
    // Stays 0 while the initialisation material is not in use, and Tick does not compare it then.
    m_InitializationMaterialHash = IsInitialisedFromMaterial() ? GetInitializationMaterial()->ComputeCRC() : 0;
}

void CustomRenderTexture::RefreshMaterialState()
{
    RememberMaterialHashes();
    Material* material = GetMaterial();
    // The old links go first, so a texture the materials no longer use stops being a dependency.
    ForgetReadTextures();
    // The initialisation texture and material are linked whatever the initialisation source is.
    AddReadTexture(GetInitializationTexture());
    AddReadTexturesOfMaterial(material);
    AddReadTexturesOfMaterial(GetInitializationMaterial());
}

std::set<InstanceID> CustomRenderTexture::CollectDependencies() const
{
    std::set<InstanceID> found;
    // The walk uses a list of pending ids instead of recursion, so long chains do not deepen the
    // call stack.
    std::vector<InstanceID> pending(m_ReadTextures.begin(), m_ReadTextures.end());
    while (!pending.empty())
    {
        const InstanceID id = pending.back();
        pending.pop_back();
        // This test ends cycles. If A reads B and B reads A, the walk from A finds B, meets its
        // own id and stops with only B in the result. An id already found is not expanded again.
        if (id == GetInstanceID() || !found.insert(id).second)
            continue;
        // An id that resolves to nothing is kept but not followed.
        if (CustomRenderTexture* read = ResolveCustom(id))
            pending.insert(pending.end(), read->m_ReadTextures.begin(), read->m_ReadTextures.end());
    }
    return found;
}
