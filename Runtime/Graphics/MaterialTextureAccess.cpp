/*
 * Lets materials use textures through a constant table of three functions: one resolves an id to a
 * texture, one copies what a sheet needs to bind it, and one passes on a material's texture change
 * to the streaming manager.
 */
#include "Runtime/Graphics/MaterialTextureAccess.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"

namespace
{
    Texture* Resolve(InstanceID id)
    {
        return static_cast<Texture*>(PPtrResolveChecked(id, Texture::GetTypeStatic()));
    }

    void Describe(Texture& texture, SheetTextureSource& source)
    {
        // The source receives plain values, so a later change to the texture does not reach it
        // until it is described again.
        source.textureId = (int32_t)texture.GetTextureID().m_ID;
        source.samplingTextureId = source.textureId;
        source.dimension = texture.GetDimension();
        source.bindsMultisampled = texture.IsBoundMultisampled();
        const Vector2f texel = texture.GetTexelSize();
        source.texelWidth = texel.x;
        source.texelHeight = texel.y;
        source.gpuWidth = texture.GetGPUWidth();
        source.gpuHeight = texture.GetGPUHeight();
        source.dataWidth = texture.GetDataWidth();
        source.dataHeight = texture.GetDataHeight();
        source.usageMode = texture.GetUsageMode();
        source.colorSpace = texture.GetActiveTextureColorSpace();
    }

    void TextureChanged(Material& material)
    {
        // The manager can be absent, in which case the change is dropped.
        if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
            streaming->OnMaterialTextureChanged(material);
    }

    // The entries are matched to the struct's members by position, so their order matters.
    const MaterialTextureAccess kAccess = {&Resolve, &Describe, &TextureChanged};
}

const MaterialTextureAccess* GetTextureAccessForMaterials()
{
    return &kAccess;
}
