#include "tools/PlayerDataBuilder/GeneratedArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace PlayerDataBuild::GeneratedArt
{
    namespace
    {
        constexpr int32_t kRGBA32 = 4;
        constexpr int kSamples = 4;
        constexpr float kPixelsPerUnit = 100.0f;

        // Whether a point (in pixels from the shape's lower left) is inside.
        using Inside = std::function<bool(float x, float y)>;

        float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

        // Distance from p to the segment a-b.
        float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
        {
            const float dx = bx - ax, dy = by - ay;
            const float t = Clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
            return std::sqrt(ex * ex + ey * ey);
        }

        // A rectangle w x h with corners of radius r.
        Inside RoundedBox(float w, float h, float r)
        {
            return [=](float x, float y) {
                const float cx = Clamp(x, r, w - r), cy = Clamp(y, r, h - r);
                const float dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= r * r;
            };
        }

        // Round-capped strokes through the points, in a square of side s
        // whose points are given as fractions of it.
        Inside Strokes(float s, std::vector<Vector2f> points, float width)
        {
            for (Vector2f& p : points)
                p = Vector2f(p.x * s, p.y * s);
            return [=](float x, float y) {
                for (size_t i = 0; i + 1 < points.size(); ++i)
                    if (SegmentDistance(x, y, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y) <= width * 0.5f)
                        return true;
                return false;
            };
        }

        Inside InsideOf(const Shape& shape)
        {
            const float w = (float)shape.width, h = (float)shape.height;
            const std::string name = shape.name;
            if (name == "RoundedRect")
                return RoundedBox(w, h, 16.0f);
            if (name == "Circle")
                return RoundedBox(w, h, w * 0.5f);
            if (name == "CheckMark")
                return Strokes(w, {Vector2f(0.18f, 0.52f), Vector2f(0.40f, 0.28f), Vector2f(0.82f, 0.74f)}, 7.0f);
            if (name == "Arrow")
                return Strokes(w, {Vector2f(0.36f, 0.18f), Vector2f(0.68f, 0.5f), Vector2f(0.36f, 0.82f)}, 6.0f);
            if (name == "BarFill")
                return RoundedBox(w, h, h * 0.5f);
            return [](float, float) { return false; };
        }
    }

    const std::vector<Shape>& Shapes()
    {
        static const std::vector<Shape> s_Shapes = {
            {"RoundedRect", 64, 64, Vector4f(16.0f, 16.0f, 16.0f, 16.0f)},
            {"Circle", 64, 64, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"CheckMark", 48, 48, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"Arrow", 32, 32, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)},
            {"BarFill", 32, 16, Vector4f(8.0f, 0.0f, 8.0f, 0.0f)},
        };
        return s_Shapes;
    }

    std::vector<ColorRGBA32> Draw(const Shape& shape)
    {
        const Inside inside = InsideOf(shape);
        std::vector<ColorRGBA32> pixels(size_t(shape.width) * shape.height, ColorRGBA32(255, 255, 255, 0));
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
            {
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        covered += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
                pixels[size_t(y) * shape.width + x].a = (uint8_t)((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            }
        return pixels;
    }

    Atlas Pack()
    {
        Atlas atlas;
        atlas.width = kAtlasWidth;
        // Shelves from the bottom, left to right.
        int32_t x = kPadding, y = kPadding, shelf = 0;
        for (const Shape& shape : Shapes())
        {
            if (x + shape.width + kPadding > kAtlasWidth)
            {
                x = kPadding;
                y += shelf + kPadding;
                shelf = 0;
            }
            atlas.rects.emplace_back((float)x, (float)y, (float)shape.width, (float)shape.height);
            x += shape.width + kPadding;
            shelf = std::max(shelf, shape.height);
        }
        const int32_t used = y + shelf + kPadding;
        atlas.height = 1;
        while (atlas.height < used)
            atlas.height *= 2;
        atlas.pixels.assign(size_t(atlas.width) * atlas.height, ColorRGBA32(255, 255, 255, 0));
        for (size_t i = 0; i < Shapes().size(); ++i)
        {
            const Shape& shape = Shapes()[i];
            const std::vector<ColorRGBA32> pixels = Draw(shape);
            const int32_t left = (int32_t)atlas.rects[i].x, bottom = (int32_t)atlas.rects[i].y;
            for (int32_t row = 0; row < shape.height; ++row)
                std::memcpy(&atlas.pixels[size_t(bottom + row) * atlas.width + left], &pixels[size_t(row) * shape.width],
                            sizeof(ColorRGBA32) * shape.width);
        }
        return atlas;
    }

    void Plan(Build& build)
    {
        const Atlas atlas = Pack();
        Texture2D* texture = build.Make<Texture2D>();
        texture->SetName(kAtlasName);
        texture->InitTexture(atlas.width, atlas.height, kRGBA32, 0);
        texture->SetPixels32(0, atlas.pixels.data(), (int64_t)atlas.pixels.size());
        texture->SetFilterMode(1);
        texture->SetWrapMode(1);
        build.globalAssets.push_back({"", texture, nullptr});
        for (size_t i = 0; i < Shapes().size(); ++i)
        {
            const Shape& shape = Shapes()[i];
            Sprite* sprite = build.Make<Sprite>();
            sprite->SetName(shape.name);
            sprite->Initialize(texture, atlas.rects[i], Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, shape.border, false,
                               kPixelsPerUnit, -1.0f, false);
            build.globalAssets.push_back({std::string(kResourceFolder) + shape.name, sprite, nullptr});
        }
    }

    Sprite* FindSprite(const Build& build, const char* name)
    {
        const std::string path = std::string(kResourceFolder) + name;
        for (const Build::GlobalAsset& asset : build.globalAssets)
            if (asset.path == path)
                return static_cast<Sprite*>(asset.object);
        return nullptr;
    }
}
