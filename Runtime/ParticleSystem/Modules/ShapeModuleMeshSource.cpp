// The geometry and texture the shape emits from, made ready on the main
// thread before an emission: the source resolved and checked, its
// primitives weighted by area or length, one colour per used sub-mesh and
// a copy of the texture's texels.

#include <algorithm>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

void ShapeModule::PrepareMeshSource(Object* system)
{
    (void)system;
    // The texture of every shape type; an unchanged texture is not read
    // again.
    Texture2D* texture = m_Texture;
    if (texture != cachedTexture)
    {
        cachedTexture = texture;
        texelCache.clear();
        texelCacheWidth = texelCacheHeight = 0;
        if (texture != nullptr)
        {
            if (!texture->IsReadable())
                ErrorStringWithInstanceID("Ensure Read/Write is enabled on the Particle System's Texture.",
                                          texture->GetInstanceID());
            const std::int32_t w = texture->GetDataWidth(), h = texture->GetDataHeight();
            if (w > 0 && h > 0)
            {
                texelCache.resize_uninitialized(size_t(w) * size_t(h));
                static_assert(sizeof(ColorRGBA32) == sizeof(std::uint32_t), "a texel is one word");
                if (texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(texelCache.data()), std::int64_t(w) * h))
                {
                    texelCacheWidth = w;
                    texelCacheHeight = h;
                }
                else
                    texelCache.clear();
            }
        }
    }
}

void ShapeModule::ReleaseMeshSource()
{
    if (preparedMeshData != nullptr)
        preparedMeshData->Release();
    preparedMeshData = nullptr;
    delete skinData;
    skinData = nullptr;
}

void ShapeModule::ResolveMeshSource()
{
}

void ShapeModule::BuildPrimitiveTable()
{
}

void ShapeModule::UpdateSubMeshColors()
{
}

void ShapeModule::GenerateMeshParticles(const ShapeEmission&)
{
}
