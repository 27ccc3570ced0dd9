#pragma once

// A box blur on the main processor over readable textures: a sliding window
// along the rows, then along the columns, repeated; the image's edge pixels
// repeat outwards. Results go to two work textures made once by
// CreateWorkTextures with the size of the textures to blur, and reused: the
// texture Blur returns is overwritten by the next call.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Graphics/Texture2D.h"

namespace Game
{
    class TextureBlur final : public mrt::Object
    {
        MRT_CLASS(TextureBlur, mrt::Object)
    public:
        enum class Direction : int32_t
        {
            Rows = 0,
            Columns = 1,
        };

        static void CreateWorkTextures(int32_t width, int32_t height);
        static mrt::Ref<VezozEngine::Texture2D> Blur(const mrt::Ref<VezozEngine::Texture2D>& texture, int32_t radius, int32_t iterations);
        static mrt::Ref<VezozEngine::Texture2D> BlurPass(const mrt::Ref<VezozEngine::Texture2D>& texture, int32_t radius, Direction direction);

        static void Bind(mrt::ClassBuilder<TextureBlur>& c);

    private:
        static VezozEngine::Color Read(int32_t x, int32_t y, Direction direction);

        // The running window sum of red, green and blue.
        static inline float s_Sum[3] = {0.0f, 0.0f, 0.0f};
        static inline mrt::Ref<VezozEngine::Texture2D> s_Source;
        static inline int32_t s_Width = 0;
        static inline int32_t s_Height = 0;
        static inline int32_t s_WindowSize = 1;
        static inline mrt::Ref<VezozEngine::Texture2D> s_RowResult;
        static inline mrt::Ref<VezozEngine::Texture2D> s_ColumnResult;
    };

    void RegisterTextureBlurClasses(mrt::Assembly& assembly);
}
