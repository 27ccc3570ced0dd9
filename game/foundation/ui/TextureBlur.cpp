/*
 * Blurs a texture with a box filter, split into a pass along the rows and one along the columns.
 * CreateWorkTextures must run before Blur, with the size of the textures to be blurred, as Blur
 * does not compare sizes. The source, its size, the window and the running sums are static, so
 * calls share them and must not overlap.
 */
#include "game/foundation/ui/TextureBlur.h"

#include <algorithm>

#include "managed/engine/Device/SystemInfo.h"

namespace Game
{
    namespace VE = VezozEngine;

    void TextureBlur::CreateWorkTextures(int32_t width, int32_t height)
    {
        // Every result pixel is opaque, so a device without the 24-bit format
        // gets the 32-bit one with the same colours.
        const VE::TextureFormat format =
            VE::SystemInfo::SupportsTextureFormat(VE::TextureFormat::RGB24) ? VE::TextureFormat::RGB24 : VE::TextureFormat::RGBA32;
        s_RowResult = VE::Texture2D::New(width, height, format, false);
        s_ColumnResult = VE::Texture2D::New(width, height, format, false);
    }

    // The result is the shared column texture, which the next Blur overwrites; with no iterations
    // it is the given texture itself.
    mrt::Ref<VE::Texture2D> TextureBlur::Blur(const mrt::Ref<VE::Texture2D>& texture, int32_t radius, int32_t iterations)
    {
        if (!texture)
            mrt::ThrowNullReference();
        // The pixel itself and radius neighbours on both sides: radius 2 gives 5.
        s_WindowSize = 2 * radius + 1;
        s_Width = texture->get_width();
        s_Height = texture->get_height();
        mrt::Ref<VE::Texture2D> result = texture;
        // Each pass writes to the work texture it does not read: rows go from the column result to
        // the row result, and columns go back.
        for (int32_t i = 0; i < iterations; ++i)
            result = BlurPass(BlurPass(result, radius, Direction::Rows), radius, Direction::Columns);
        result->Apply(true);
        return result;
    }

    // Along the pass direction the coordinate is clamped to the image.
    VE::Color TextureBlur::Read(int32_t x, int32_t y, Direction direction)
    {
        // Past the border the edge pixel repeats, so the window always holds the same number of
        // samples.
        if (direction == Direction::Rows)
            x = std::clamp(x, 0, s_Width - 1);
        else
            y = std::clamp(y, 0, s_Height - 1);
        return s_Source->GetPixel(x, y);
    }

    mrt::Ref<VE::Texture2D> TextureBlur::BlurPass(const mrt::Ref<VE::Texture2D>& texture, int32_t radius, Direction direction)
    {
        s_Source = texture;
        const bool rows = direction == Direction::Rows;
        mrt::Ref<VE::Texture2D> target = rows ? s_RowResult : s_ColumnResult;
        if (!target)
            mrt::ThrowNullReference();
        const int32_t lines = rows ? s_Height : s_Width;
        const int32_t length = rows ? s_Width : s_Height;
        const float window = static_cast<float>(s_WindowSize);
        // Lets the loop below serve both directions by swapping the coordinates for columns.
        auto at = [rows, direction](int32_t along, int32_t line) { return rows ? Read(along, line, direction) : Read(line, along, direction); };
        for (int32_t line = 0; line < lines; ++line)
        {
            // Started afresh on each line, which also keeps rounding errors from carrying over to
            // the next.
            s_Sum[0] = s_Sum[1] = s_Sum[2] = 0.0f;
            for (int32_t i = 0; i < length; ++i)
            {
                if (i == 0)
                {
                    // The first pixel needs its whole window summed; with radius 1 the places -1,
                    // 0 and 1 read pixels 0, 0 and 1.
                    for (int32_t k = -radius; k <= radius; ++k)
                    {
                        const VE::Color c = at(k, line);
                        s_Sum[0] += c.r;
                        s_Sum[1] += c.g;
                        s_Sum[2] += c.b;
                    }
                }
                else
                {
                    // Later pixels slide the window by one, so their cost does not grow with the
                    // radius. At pixel 5 with radius 2 the window is 3 to 7: pixel 2 leaves and
                    // pixel 7 enters.
                    const VE::Color out = at(i - radius - 1, line);
                    const VE::Color in = at(i + radius, line);
                    s_Sum[0] = s_Sum[0] - out.r + in.r;
                    s_Sum[1] = s_Sum[1] - out.g + in.g;
                    s_Sum[2] = s_Sum[2] - out.b + in.b;
                }
                // The source's alpha is not averaged; the result is opaque.
                const VE::Color mean(s_Sum[0] / window, s_Sum[1] / window, s_Sum[2] / window, 1.0f);
                if (rows)
                    target->SetPixel(i, line, mean);
                else
                    target->SetPixel(line, i, mean);
            }
        }
        return target;
    }

    void TextureBlur::Bind(mrt::ClassBuilder<TextureBlur>& c)
    {
        c.Method("CreateWorkTextures", &TextureBlur::CreateWorkTextures, {"width", "height"});
        c.Method("Blur", &TextureBlur::Blur, {"texture", "radius", "iterations"});
    }

    void RegisterTextureBlurClasses(mrt::Assembly& a) { a.Register<TextureBlur>("Game", "TextureBlur"); }
}
