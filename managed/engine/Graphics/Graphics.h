#pragma once

// VezozEngine.Graphics: blits for image effects, the texture drawing of the
// immediate-mode GUI and the instancing limit, asked once.

#include <cstdint>

#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Graphics/Texture.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"

namespace VezozEngine
{
    // The GUI's draw record, handed to the engine by address and copied back.
    struct Internal_DrawTextureArguments
    {
        Rect screenRect;
        Rect sourceRect;
        int32_t leftBorder = 0;
        int32_t rightBorder = 0;
        int32_t topBorder = 0;
        int32_t bottomBorder = 0;
        Color color;
        Vector4 borderWidths;
        Vector4 cornerRadiuses;
        int32_t pass = 0;
        // Borrowed: the caller holds both; the engine writes back the same wrappers.
        Texture* texture = nullptr;
        Material* mat = nullptr;

        static void Bind(mrt::ClassBuilder<Internal_DrawTextureArguments>& c);
    };
    static_assert(sizeof(Internal_DrawTextureArguments) == 120);

    class Graphics final : public mrt::Object
    {
        MRT_CLASS(Graphics, mrt::Object)
    public:
        static int32_t kMaxDrawMeshInstanceCount();

        static void Blit(mrt::Ref<Texture> source, mrt::Ref<RenderTexture> dest);
        static void Blit(mrt::Ref<Texture> source, mrt::Ref<RenderTexture> dest, mrt::Ref<Material> mat, int32_t pass);
        static void Blit(mrt::Ref<Texture> source, mrt::Ref<RenderTexture> dest, mrt::Ref<Material> mat)
        {
            Blit(source, dest, mat, -1);
        }
        static void Internal_DrawTexture(Internal_DrawTextureArguments& args);

        static void Bind(mrt::ClassBuilder<Graphics>& c);
    };

    void RegisterGraphicsClasses(mrt::Assembly& coreModule);
}
