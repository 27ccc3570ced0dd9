// The sprite assets the engine brings: the splash screen's logo,
// "VezozSplash-cube.png" (a cube seen from a corner, drawn here) as a texture
// and the sprite over it in the default resources; and "Sprites-Default",
// the material new sprite renderers take, in the extra resources.

#include <cmath>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Material.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr const char* kSplashName = "VezozSplash-cube.png";
        constexpr const char* kSpritesDefaultName = "Sprites-Default";
        // Must equal the name in the shader's description exactly; without such a shader no
        // default sprite material is made.
        constexpr const char* kSpriteShaderName = "Vezoz/Sprite";

        // Whether p lies in the convex quad a, b, c, d (either winding).
        bool InQuad(const Vector2f& p, const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
        {
            const Vector2f corners[4] = {a, b, c, d};
            int positive = 0, negative = 0;
            for (int i = 0; i < 4; ++i)
            {
                const Vector2f& from = corners[i];
                const Vector2f& to = corners[(i + 1) % 4];
                // The cross product of the edge with the line to p: its sign tells on which side
                // of the edge p lies, and it is zero on the edge's line.
                const float side = (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
                positive += side > 0.0f ? 1 : 0;
                negative += side < 0.0f ? 1 : 0;
            }
            // Inside means that no two edges disagree. In the square (0,0), (1,0), (1,1), (0,1)
            // the point (0.5, 0.5) gives four positive sides, while (2, 0.5) gives a negative one
            // at the second edge and falls outside. Points on an edge count as inside.
            return positive == 0 || negative == 0;
        }
    }

    // The outline is a regular hexagon; its centre is the cube's near corner, where the three
    // visible faces meet as rhombi.
    std::vector<ColorRGBA32> DrawSplashCube()
    {
        const int size = kSplashCubeSize;
        // The centre lies at 0.5 of the size, so a radius of 0.42 leaves a margin of 0.08 above
        // and below.
        const float r = size * 0.42f;
        // The cosine of 30 degrees: the side corners sit at (±h, ±r/2), which puts them at
        // distance r from the centre like the upper and lower ones.
        const float h = r * 0.8660254f;
        const Vector2f centre(size * 0.5f, size * 0.5f);
        // Rows from the bottom, as the texture stores them.
        const Vector2f up = centre + Vector2f(0, r), down = centre + Vector2f(0, -r);
        const Vector2f upperLeft = centre + Vector2f(-h, r * 0.5f), upperRight = centre + Vector2f(h, r * 0.5f);
        const Vector2f lowerLeft = centre + Vector2f(-h, -r * 0.5f), lowerRight = centre + Vector2f(h, -r * 0.5f);
        // Lit from above and to the left.
        const ColorRGBA32 top(242, 244, 247, 255), left(184, 194, 209, 255), right(102, 117, 143, 255);
        constexpr int kSamples = 4;
        std::vector<ColorRGBA32> pixels(size_t(size) * size, ColorRGBA32(0, 0, 0, 0));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Each face's share of the pixel, from a grid of samples: smooth edges.
                int counts[3] = {0, 0, 0};
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                    {
                        // Samples sit at the middle of their cells, at 0.125, 0.375, 0.625 and
                        // 0.875 of the pixel.
                        const Vector2f p(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
                        // The chain of else-ifs counts a sample on a shared edge for one face
                        // only, so the three counts never add up to more than 16.
                        if (InQuad(p, centre, upperLeft, up, upperRight))
                            ++counts[0];
                        else if (InQuad(p, centre, upperLeft, lowerLeft, down))
                            ++counts[1];
                        else if (InQuad(p, centre, down, lowerRight, upperRight))
                            ++counts[2];
                    }
                const int covered = counts[0] + counts[1] + counts[2];
                // Leaves the pixel fully transparent and keeps the divisions below from dividing
                // by zero.
                if (covered == 0)
                    continue;
                const ColorRGBA32 faces[3] = {top, left, right};
                int sum[3] = {0, 0, 0};
                for (int f = 0; f < 3; ++f)
                {
                    sum[0] += faces[f].r * counts[f];
                    sum[1] += faces[f].g * counts[f];
                    sum[2] += faces[f].b * counts[f];
                }
                // The colour is the mean over the covered samples only, and the coverage goes into
                // alpha, so edges do not darken. Adding half the divisor rounds to nearest. With 8
                // of 16 samples on the top face, red is (1936 + 4) / 8 = 242 and alpha is (2040 +
                // 8) / 16 = 128.
                pixels[size_t(y) * size + x] = ColorRGBA32(uint8_t((sum[0] + covered / 2) / covered), uint8_t((sum[1] + covered / 2) / covered),
                                                           uint8_t((sum[2] + covered / 2) / covered),
                                                           uint8_t((255 * covered + kSamples * kSamples / 2) / (kSamples * kSamples)));
            }
        return pixels;
    }

    // The caller adds these rows in the order they are pushed, without sorting, so the texture's
    // id has to lie below the sprite's.
    void AddBuiltinSplashRows(Build& build, SerializedFileWriter& writer, std::vector<BuiltinRow>& rows)
    {
        Texture2D* texture = build.Make<Texture2D>();
        texture->SetName(kSplashName);
        texture->InitTexture(kSplashCubeSize, kSplashCubeSize, 4, 0);
        const std::vector<ColorRGBA32> pixels = DrawSplashCube();
        texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));

        Sprite* sprite = build.Make<Sprite>();
        sprite->SetName(kSplashName);
        sprite->Initialize(texture, Rectf(0, 0, float(kSplashCubeSize), float(kSplashCubeSize)), Vector2f(0.5f, 0.5f), 0,
                           kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.0f, -1.0f, false);

        // Both ids are mapped before the caller adds either object, as the sprite refers to the
        // texture.
        writer.MapReference(texture->GetInstanceID(), 0, kSplashTextureID);
        writer.MapReference(sprite->GetInstanceID(), 0, kSplashSpriteID);
        rows.push_back({kSplashTextureID, texture});
        rows.push_back({kSplashSpriteID, sprite});
    }

    // Needs the finished shader list. Without the sprite shader it leaves
    // build.spritesDefaultMaterial alone, and the functions that use the material check it for
    // null.
    void PlanSpritesDefaultMaterial(Build& build)
    {
        Shader* shader = FindBuiltShader(build, kSpriteShaderName);
        if (shader == nullptr)
            return;
        Material* material = build.Make<Material>();
        material->SetName(kSpritesDefaultName);
        material->SetShader(shader);
        build.spritesDefaultMaterial = material;
    }

    int64_t SpritesDefaultMaterialLocalID(const Build& build)
    {
        // After the extra shaders, which count from 1.
        int64_t localID = 1;
        // With five shaders, two of them built in, the extra ones take 1 to 3 and the material
        // gets 4. The result is right only once the list is complete.
        for (const BuiltShader& shader : build.shaders)
            localID += shader.builtin ? 0 : 1;
        return localID;
    }

    // Uses the same id computation as the place where WriteBuiltinExtra adds the material, so
    // reference and object agree.
    void MapSpritesDefaultMaterial(const Build& build, SerializedFileWriter& writer, int32_t fileID)
    {
        if (build.spritesDefaultMaterial != nullptr)
            writer.MapReference(build.spritesDefaultMaterial->GetInstanceID(), fileID, SpritesDefaultMaterialLocalID(build));
    }
}
