// Texture uploads, their CPU-converted fallback and reading pixels back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordingSupport.h"

namespace TextureUploadsGLESTestsFile
{
using GlesPictureSupport::CompareImages;
using GlesPictureSupport::MesaDevice;
using GlesRecordingSupport::RecordingDevice;

// It returns from the test on failure, so no GL call is made on a context that did not come up.
#define ASSERT_MESA(m) ASSERT_TRUE((m).context.Ok()) << (m).context.Error()

using Target = GlesPictureSupport::ColorTarget;

// Builds a 4 x 4 RGBA pattern whose neighbouring bytes differ, so swapped channels or shifted
// texels show up. Byte 0 is 11, byte 1 is 48, and byte 7 would be 270, which wraps to 14 before
// the alpha pass sets it to 255.
std::vector<unsigned char> KnownTexels()
{
    std::vector<unsigned char> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (unsigned char)((i * 37 + 11) % 256);
    for (size_t i = 3; i < texels.size(); i += 4)
        texels[i] = 255;
    return texels;
}

// The texture is bound to unit 0 first because the sampler state goes to whatever that target has
// bound.
void SetFilter(MesaDevice& m, const TextureRecordGLES& record, int filter)
{
    m.layer.BindTextureToUnit(0, record.name, GL_TEXTURE_2D);
    GLSamplerDesc sampler;
    sampler.filter = filter;
    sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
    ApplySamplerToTexture(m.layer, GL_TEXTURE_2D, sampler, 0);
}

// Bilinear filtering with clamped edges of a 4 x 4 texture, at the pixel
// centres of a square target.
std::vector<unsigned char> BilinearReference(const std::vector<unsigned char>& texels, int size)
{
    std::vector<unsigned char> out((size_t)size * size * 4);
    // Clamping the coordinates here lets the loop ask for column -1 or 4 and get the edge texel.
    auto at = [&](int x, int y, int c) { return (float)texels[(size_t)(std::clamp(y, 0, 3) * 4 + std::clamp(x, 0, 3)) * 4 + c]; };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Maps a pixel centre to texel space, where whole numbers are texel centres. For size
            // 64 and x = 0 this gives 0.5 / 64 * 4 - 0.5 = -0.46875, so x0 is -1 and fx is
            // 0.53125; both columns clamp to 0 and the border stays flat.
            const float u = ((float)x + 0.5f) / (float)size * 4.0f - 0.5f, v = ((float)y + 0.5f) / (float)size * 4.0f - 0.5f;
            // Floor is needed for the negative coordinates at the edge: a plain cast would give 0
            // and a negative weight.
            const int x0 = (int)std::floor(u), y0 = (int)std::floor(v);
            const float fx = u - (float)x0, fy = v - (float)y0;
            for (int c = 0; c < 4; ++c)
            {
                const float top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                const float bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                // The weights sum to 1, so the result stays within 0 to 255 and rounding cannot
                // overflow the byte.
                out[(size_t)(y * size + x) * 4 + c] = (unsigned char)std::lround(top * (1 - fy) + bottom * fy);
            }
        }
    return out;
}

TEST(TextureUploadsGLES, AnUploadedTextureDrawsTexelForTexelAndFiltersLikeTheReference)
{
    MesaDevice m;
    ASSERT_MESA(m);
    const std::vector<unsigned char> texels = KnownTexels();
    TextureRecordGLES* record = GetOrCreateTextureRecord(m.layer, GL_TEXTURE_2D, 431);
    TextureUploadGLES upload;
    upload.data = texels.data();
    upload.width = upload.height = 4;
    // 4 x 4 texels of 4 bytes make the 64 bytes reported.
    EXPECT_EQ(UploadTextureLevels(m.layer, m.units, *record, upload), 64u);
    EXPECT_EQ(record->width, 4);
    EXPECT_EQ(record->graphicsFormat, 8);
    BlitProgramGLES blit;
    ASSERT_TRUE(CreateBlitProgram(m.layer, blit, 1, 0));

    struct Case
    {
        int size, filter, tolerance;
    };
    // At equal size with filter 0 the texels must come back exactly. Enlarged to 64 with bilinear
    // filtering, a difference of 1 is allowed for the precision of GL's filter weights.
    for (const Case c : {Case{4, 0, 0}, Case{64, 1, 1}})
    {
        Target target(m, 432, c.size);
        SetFilter(m, *record, c.filter);
        BlitTexture(m.layer, m.units, blit, 431);
        const std::vector<unsigned char> expected = c.filter == 0 ? texels : BilinearReference(texels, c.size);
        EXPECT_LE(CompareImages("upload-" + std::to_string(c.size), m.Read(0, 0, c.size, c.size), expected, c.size, c.size,
                                c.tolerance),
                  c.tolerance);
    }
    ReleaseBlitProgram(m.layer, blit);
    DeleteTextureAndRecord(m.layer, &m.units, 431);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(TextureUploadsGLES, AFormatWithoutDecoderUploadsZerosAndIsReportedOnce)
{
    MesaDevice m;
    ASSERT_MESA(m);
    // Clearing the usage makes format 101 unsupported on this device, so the upload falls back to
    // format 8.
    m.caps.formatUsage[101] = 0;
    ASSERT_EQ(ChooseUploadFormat(m.caps, 101), 8);
    // The source bytes are non-zero, so zeros in the picture cannot have come from copying them.
    std::vector<unsigned char> blocks(16 * 2, 0xAB);
    GfxLogCapture log;
    TextureRecordGLES* record = GetOrCreateTextureRecord(m.layer, GL_TEXTURE_2D, 441);
    TextureUploadGLES upload;
    upload.data = blocks.data();
    upload.graphicsFormat = 101;
    upload.width = 8;
    upload.height = 4;
    // Two uploads separate the two reports: the zero-fill message appears once in total, the
    // decompression warning once per upload.
    for (int i = 0; i < 2; ++i)
        UploadTextureLevels(m.layer, m.units, *record, upload);
    EXPECT_EQ(record->graphicsFormat, 8);
    EXPECT_EQ(std::count_if(log.messages.begin(), log.messages.end(),
                            [](const std::string& s) { return s.find("uploaded as zeros") != std::string::npos; }),
              1);
    EXPECT_EQ(std::count_if(m.console.lines.begin(), m.console.lines.end(),
                            [](const std::string& s) { return s.rfind("WARNING: ", 0) == 0 && s.find("decompressing texture") != std::string::npos; }),
              2);

    Target target(m, 442, 4);
    BlitProgramGLES blit;
    ASSERT_TRUE(CreateBlitProgram(m.layer, blit, 1, 0));
    SetFilter(m, *record, 0);
    BlitTexture(m.layer, m.units, blit, 441);
    // Alpha is expected to be zero as well, which is why the blit was created to keep it. With a
    // uniform texture, the mismatch between its 8 x 4 size and the 4 x 4 target does not matter.
    const std::vector<unsigned char> zeros(4 * 4 * 4, 0);
    EXPECT_EQ(CompareImages("zero-fallback", m.Read(0, 0, 4, 4), zeros, 4, 4, 0), 0);
    ReleaseBlitProgram(m.layer, blit);
    DeleteTextureAndRecord(m.layer, &m.units, 441);
}

TEST(TextureUploadsGLES, CubesUploadSixFacesPerMipAndCubeArraysSixLayersPerCube)
{
    struct Case
    {
        int dimension, depth;
        GLenum target;
        int recordedDepth, imagesPerMip;
    };
    // For cube arrays the upload depth counts cubes, so 2 cubes become 12 layers; a plain cube
    // records its 6 faces, and a 2D array keeps its depth of 3.
    const Case cases[] = {{4, 1, GL_TEXTURE_CUBE_MAP, 6, 6}, {6, 2, GL_TEXTURE_CUBE_MAP_ARRAY, 12, 12}, {5, 3, GL_TEXTURE_2D_ARRAY, 3, 3}};
    for (const Case& c : cases)
    {
        // Calls are recorded and counted here, so the record can be a local one with a made-up
        // name that is in no map.
        RecordingDevice r;
        TextureRecordGLES record;
        record.name = 7;
        record.target = c.target;
        std::vector<unsigned char> data(4096);
        TextureUploadGLES upload;
        upload.data = data.data();
        upload.width = upload.height = 8;
        upload.depth = c.depth;
        upload.mipCount = 2;
        upload.dimension = c.dimension;
        // The mips of one face lie together: 256 bytes for 8 x 8 plus 64 for 4 x 4 give 320 from
        // one face to the next. Twelve layers need 3840 bytes, which fits the 4096 allocated
        // above.
        upload.faceStride = 8 * 8 * 4 + 4 * 4 * 4;
        UploadTextureLevels(r.layer, r.units, record, upload);
        EXPECT_EQ(record.depth, c.recordedDepth) << c.dimension;
        // Uploads may go through different entry points, so the counts are summed; the cube array
        // must reach 12 images times 2 mips, or 24.
        const size_t images = r.Count("glTexSubImage2D") + r.Count("glTexSubImage3D") + r.Count("glTexImage2D");
        // Mutable cubes allocate level 0 of each face with glTexImage2D first.
        const size_t allocations = c.dimension == 4 && r.Count("glTexStorage2D") == 0 ? 6 : 0;
        EXPECT_EQ(images - allocations, (size_t)(c.imagesPerMip * 2)) << c.dimension;
        if (c.dimension == 6)
        {
            const std::vector<GlesCall> storage = r.Of("glTexStorage3D");
            ASSERT_EQ(storage.size(), 1u);
            // Argument 5 of glTexStorage3D is the depth, which for a cube array counts layer-faces
            // and not cubes.
            EXPECT_EQ(storage[0].args[5], 12u);
        }
    }
}

TEST(TextureUploadsGLES, ReadbackReadsDirectlyForTheSameFormatAndConvertsOtherwise)
{
    MesaDevice m;
    ASSERT_MESA(m);
    Target target(m, 451, 8);
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    m.layer.api.glClearColor(color[0], color[1], color[2], color[3]);
    m.layer.api.glClear(GL_COLOR_BUFFER_BIT);

    // An RGBA8 image reads directly, an RGB8 one through the temporary buffer.
    struct Case
    {
        int format, bytesPerPixel;
        ReadbackPathGLES path;
    };
    for (const Case c : {Case{8, 4, kReadbackDirect}, Case{7, 3, kReadbackConverted}})
    {
        std::vector<unsigned char> pixels((size_t)8 * 8 * c.bytesPerPixel + 64, 0);
        ReadbackTargetGLES image;
        image.pixels = pixels.data();
        image.rowBytes = 8 * c.bytesPerPixel;
        image.graphicsFormat = c.format;
        image.width = image.height = 8;
        // Copies a 4 x 4 block from the source origin to column 2, row 1 of the image.
        EXPECT_EQ(ReadPixelsInto(m.layer, 8, image, 0, 0, 4, 4, 2, 1), c.path) << c.format;
        // First pixel written: byte 32 + 8 = 40 for four bytes per pixel, 24 + 6 = 30 for three.
        const unsigned char* p = pixels.data() + image.rowBytes * 1 + 2 * c.bytesPerPixel;
        // Three channels are compared because the RGB8 image has no alpha; the tolerance of 1
        // covers rounding to bytes.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], color[i] * 255.0f, 1.0f) << c.format << " " << i;
        EXPECT_EQ(pixels[0], 0) << "outside the rectangle stays untouched";
    }
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}
}
