// "Soft.psd", the cookie of spot lights that have none of their own: a round
// spot with a soft edge, in the alpha a light's pass multiplies by. The
// light's cookie projection maps its cone onto the disc inscribed in the
// texture, so the falloff ends just inside the square's edge and the border
// stays 0: clamped sampling outside the cone then adds nothing.

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace PlayerDataBuild
{
    namespace
    {
        constexpr const char* kSpotCookieName = "Soft.psd";
        // The fraction of the cone's radius lit fully; beyond it the light
        // eases out to nothing.
        constexpr float kSpotCookieInner = 0.6f;
    }

    std::vector<uint8_t> DrawSpotCookie()
    {
        const int32_t size = kSpotCookieSize;
        const float half = 0.5f * float(size);
        // Zero from one texel inside the edge on: bilinear reads of the
        // border ring never see light.
        const float outer = 1.0f - 2.0f / float(size);
        std::vector<uint8_t> alpha(size_t(size) * size);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
                const float r = std::sqrt(dx * dx + dy * dy);
                float t = (outer - r) / (outer - kSpotCookieInner);
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                const float a = t * t * (3.0f - 2.0f * t);
                alpha[size_t(y) * size + x] = uint8_t(std::lround(a * 255.0f));
            }
        return alpha;
    }

    void AddBuiltinSpotCookieRow(Build& build, SerializedFileWriter& writer, std::vector<BuiltinRow>& rows)
    {
        Texture2D* texture = build.Make<Texture2D>();
        texture->SetName(kSpotCookieName);
        // One level: the lights sample it at positions rebuilt from depth,
        // whose derivatives jump at every silhouette; a mip chain would
        // bleed the cone's middle over the edges there.
        texture->InitTexture(kSpotCookieSize, kSpotCookieSize, kAlpha8TextureFormat, 0);
        const std::vector<uint8_t> alpha = DrawSpotCookie();
        ImageReference image;
        if (texture->GetWriteImage(&image, 0, 0))
            for (int32_t row = 0; row < kSpotCookieSize; ++row)
                std::memcpy(image.GetRowPtr(row), alpha.data() + size_t(row) * kSpotCookieSize, size_t(kSpotCookieSize));
        texture->SetFilterMode(1);
        texture->SetWrapMode(1);
        writer.MapReference(texture->GetInstanceID(), 0, kSpotCookieID);
        rows.push_back({kSpotCookieID, texture});
    }
}
