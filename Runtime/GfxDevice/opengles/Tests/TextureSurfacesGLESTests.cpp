// Texture records, render surfaces and the blit program on Mesa.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/ResourceIDMap.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"

namespace TextureSurfacesGLESTestsFile
{
using GlesPictureSupport::MesaDevice;

// A failed ASSERT_TRUE returns from the enclosing function, so this fits void bodies such as TEST;
// the context's own error text is added to the failure.
#define ASSERT_MESA(m) ASSERT_TRUE((m).context.Ok()) << (m).context.Error()

// Width and height are narrowed to 16 bits, and the fields not set here keep their defaults. An id
// of 0 sends creation down the renderbuffer path, since no texture record is made for it.
RenderSurfaceGLES MakeSurface(uint32_t id, int width, int height, uint32_t flags = 0)
{
    RenderSurfaceGLES s;
    s.textureID = id;
    s.width = (uint16_t)width;
    s.height = (uint16_t)height;
    s.flags = flags;
    return s;
}

TEST(TextureRecordsGLES, LookupsReportIdsPastTheLimitAndCreateWithDefaults)
{
    MesaDevice m;
    ASSERT_MESA(m);
    GfxLogCapture log;
    // The largest id is 0xFFFFF, which is 1048575, so this is the first one past the limit.
    EXPECT_EQ(GetTextureRecord(1048576), nullptr);
    EXPECT_EQ(GetOrCreateTextureRecord(m.layer, GL_TEXTURE_2D, 1048576), nullptr);
    ASSERT_FALSE(log.messages.empty());
    // GetOrCreateTextureRecord starts with the same lookup, so the message is checked at index 0,
    // where the plain lookup put it.
    EXPECT_EQ(log.messages[0], "Resource ID out of range in GetResource: 1048576 (max is 1048575)");

    TextureRecordGLES* record = GetOrCreateTextureRecord(m.layer, GL_TEXTURE_3D, 1048575);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetTextureRecord(1048575), record);
    EXPECT_NE(record->name, 0u);
    EXPECT_EQ(record->target, (GLenum)GL_TEXTURE_3D);
    EXPECT_EQ(record->graphicsFormat, 8);
    // A product of 1 checks the four defaults in one expectation: nothing has been allocated yet,
    // so the record still describes a 1 x 1 x 1 texture with one mip.
    EXPECT_EQ(record->width * record->height * record->depth * record->mipCount, 1);
    DeleteTextureAndRecord(m.layer, &m.units, 1048575);
    EXPECT_EQ(GetTextureRecord(1048575), nullptr);
}

TEST(TextureRecordsGLES, SurfacesGetStorageUnlessTheyHaveNoTexture)
{
    MesaDevice m;
    ASSERT_MESA(m);
    SurfaceContextGLES context{m.layer, m.units};

    // The flag stops CreateSurface before AllocateSurfaceStorage, but the id still gets a record
    // and a GL name.
    RenderSurfaceGLES none = MakeSurface(401, 16, 16, kSurfaceGLESNoTexture);
    CreateColorSurface(context, none, 8);
    const TextureRecordGLES* noneRecord = GetTextureRecord(401);
    ASSERT_NE(noneRecord, nullptr);
    EXPECT_EQ(noneRecord->width, 1) << "no storage was recorded";
    EXPECT_EQ(none.renderbuffer, 0u);
    // The level query works on the bound texture, so the name is bound first; a level without
    // storage has width 0.
    m.layer.BindTextureToUnit(0, noneRecord->name, GL_TEXTURE_2D);
    EXPECT_EQ(GlesPictureSupport::TextureLevelWidth(GL_TEXTURE_2D, 0), 0);

    // The longer side sets the mip count: 16, 8, 4, 2, 1 makes five levels for 16 x 8.
    RenderSurfaceGLES mipped = MakeSurface(402, 16, 8, kSurfaceGLESMipmaps);
    CreateColorSurface(context, mipped, 8);
    const TextureRecordGLES* record = GetTextureRecord(402);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 16);
    EXPECT_EQ(record->height, 8);
    EXPECT_EQ(record->mipCount, 5);
    EXPECT_EQ(record->internalFormat, (uint32_t)GL_RGBA8);

    // A depth renderbuffer gets a separate stencil one only without packed depth-stencil.
    for (bool packed : {true, false})
    {
        // The capability is read during each surface creation, so changing it between iterations
        // switches the path on the same device.
        m.caps.gles.hasPackedDepthStencil = packed;
        RenderSurfaceGLES depth = MakeSurface(0, 16, 16);
        CreateDepthSurface(context, depth, 94);
        EXPECT_NE(depth.renderbuffer, 0u);
        EXPECT_EQ(depth.stencilRenderbuffer != 0, !packed);
        ReleaseSurface(context, depth);
    }
    // The surface without storage has a reference count too, so releasing it deletes its GL name
    // and record.
    ReleaseSurface(context, none);
    ReleaseSurface(context, mipped);
    EXPECT_EQ(GetTextureRecord(402), nullptr);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(TextureRecordsGLES, AnAliasReleasedFirstKeepsTheTextureAlive)
{
    MesaDevice m;
    ASSERT_MESA(m);
    SurfaceContextGLES context{m.layer, m.units};
    RenderSurfaceGLES source = MakeSurface(411, 8, 8);
    CreateColorSurface(context, source, 8);
    const uint32_t name = GetTextureRecord(411)->name;

    // The struct copy also copies the pointer to the reference count, which is what makes both
    // surfaces share it. AliasSurface then raises the count from 1 to 2.
    RenderSurfaceGLES alias = source;
    alias.textureID = 412;
    AliasSurface(alias, 411);
    ASSERT_NE(GetTextureRecord(412), nullptr);
    EXPECT_EQ(GetTextureRecord(412)->name, name);
    EXPECT_EQ(source.references->load(), 2);

    // The count falls from 2 to 1, so just the alias's record goes; the second release reaches 0
    // and deletes the GL texture.
    ReleaseSurface(context, alias);
    EXPECT_EQ(GetTextureRecord(412), nullptr);
    EXPECT_TRUE(GlesPictureSupport::IsTexture(name));
    ReleaseSurface(context, source);
    EXPECT_EQ(GetTextureRecord(411), nullptr);
    EXPECT_FALSE(GlesPictureSupport::IsTexture(name));
}

TEST(TextureRecordsGLES, DisplayTexturesAndSurfacesTakeTheSurfaceSize)
{
    MesaDevice m;
    ASSERT_MESA(m);
    // The texture is made without a record, standing for one that the display supplies.
    const uint32_t glName = CreateTexture(m.layer, GL_TEXTURE_2D, 8, 1, 1, 32, 16, 1);
    // With id 0, RegisterDisplayTexture takes an id from the pool and writes it back into the
    // surface.
    RenderSurfaceGLES surface = MakeSurface(0, 32, 16);
    surface.graphicsFormat = 8;
    const uint32_t id = RegisterDisplayTexture(&surface, glName);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(surface.textureID, id);
    const TextureRecordGLES* record = GetTextureRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, glName);
    EXPECT_EQ(record->width, 32);
    EXPECT_EQ(record->height, 16);

    SurfaceSizeGLES size;
    size.width = 32;
    size.height = 16;
    // The request is clamped to the device's maximum, so the expectation below holds as long as
    // that maximum is at most 64.
    size.samples = 64;
    RenderSurfaceGLES* display = CreateDisplaySurfaceFromGLFormat(m.layer, nullptr, true, 2, id, 0, GL_RGBA8, kSurfaceGLESMemoryless, size);
    EXPECT_EQ(display->graphicsFormat, 8);
    EXPECT_EQ(display->memorylessMark, 770);
    EXPECT_EQ(display->samples, std::max(m.caps.gles.maxMSAASamples, 1));
    // A textureless surface takes an early exit that stores the size and replaces the flags; the
    // format and sample count passed here are not stored.
    RenderSurfaceGLES* textureless = CreateDisplaySurface(m.layer, nullptr, false, 2, 0, 0, 94, kSurfaceGLESNoTexture, size);
    EXPECT_EQ(textureless->flags, kSurfaceGLESNoTexture);
    EXPECT_EQ(textureless->width, 32);
    SurfaceContextGLES context{m.layer, m.units};
    // Releasing drops the GL objects and the count but not the struct, hence the separate
    // FreeSurfaceRecord calls, which must come second.
    ReleaseSurface(context, *display);
    ReleaseSurface(context, *textureless);
    FreeSurfaceRecord(display);
    FreeSurfaceRecord(textureless);
    EXPECT_EQ(GetTextureRecord(id), nullptr);
}

// Makes a square single-level texture and leaves it bound to unit 0, because ApplySamplerToTexture
// is given a target rather than a name. Storage is allocated directly, so the record's size fields
// keep their defaults.
uint32_t MakeSourceTexture(MesaDevice& m, uint32_t id, const std::vector<unsigned char>& texels, int size, int filter)
{
    TextureRecordGLES* record = GetOrCreateTextureRecord(m.layer, GL_TEXTURE_2D, id);
    AllocateTextureStorage(m.layer, record->name, GL_TEXTURE_2D, 8, 1, 1, size, size, 1);
    UploadTextureRegion(m.layer, record->name, GL_TEXTURE_2D, 8, 0, 0, 0, size, size, (int)texels.size(), texels.data());
    m.layer.BindTextureToUnit(0, record->name, GL_TEXTURE_2D);
    GLSamplerDesc sampler;
    sampler.filter = filter;
    sampler.wrapU = sampler.wrapV = sampler.wrapW = 1;
    ApplySamplerToTexture(m.layer, GL_TEXTURE_2D, sampler, 0);
    return record->name;
}

TEST(BlitProgramGLES, TheVisibleSquareTakesTheWholeTextureAndOpaqueAlpha)
{
    MesaDevice m;
    ASSERT_MESA(m);
    // Target and texture are both 4 x 4, so each pixel centre falls on a texel centre and the
    // comparison can demand tolerance 0.
    GlesPictureSupport::ColorTarget target(m, 421, 4);
    std::vector<unsigned char> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (unsigned char)(i * 13 + 5);
    // An alpha of 64 tells a kept alpha apart from the opaque 255 written when keepAlpha is 0.
    for (size_t i = 3; i < texels.size(); i += 4)
        texels[i] = 64;
    MakeSourceTexture(m, 422, texels, 4, 0);

    for (int keepAlpha : {0, 1})
    {
        BlitProgramGLES blit;
        ASSERT_TRUE(CreateBlitProgram(m.layer, blit, keepAlpha, 0));
        BlitTexture(m.layer, m.units, blit, 422);
        std::vector<unsigned char> expected = texels;
        if (keepAlpha == 0)
            for (size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        EXPECT_EQ(GlesPictureSupport::CompareImages("blit-keep-alpha-" + std::to_string(keepAlpha), m.Read(0, 0, 4, 4),
                                                    expected, 4, 4, 0),
                  0);
        ReleaseBlitProgram(m.layer, blit);
        EXPECT_EQ(blit.program, 0u);
    }
    DeleteTextureAndRecord(m.layer, &m.units, 422);
    EXPECT_TRUE(CheckGLErrors(m.layer, nullptr, __FILE__, __LINE__));
}

TEST(BlitProgramGLES, ASecondCreationChangesNothingAndDecodeControlSkipsTheConversion)
{
    MesaDevice m;
    ASSERT_MESA(m);
    BlitProgramGLES blit;
    ASSERT_TRUE(CreateBlitProgram(m.layer, blit, 0, 0));
    const BlitProgramGLES first = blit;
    // The different arguments would show if the program were rebuilt: the name stays the same and
    // no sampler appears. A blit must be released before it can be created with other settings.
    EXPECT_TRUE(CreateBlitProgram(m.layer, blit, 1, 1));
    EXPECT_EQ(blit.program, first.program);
    EXPECT_EQ(blit.sampler, 0u);
    ReleaseBlitProgram(m.layer, blit);

    struct Case
    {
        bool decodeControl;
        bool converts;
    };
    // With decode control a sampler object is made and the shader leaves colours alone; without it
    // the shader converts and there is no sampler.
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        m.caps.gles.hasSRGBDecode = c.decodeControl;
        BlitProgramGLES srgb;
        ASSERT_TRUE(CreateBlitProgram(m.layer, srgb, 0, 1));
        EXPECT_EQ(srgb.converts, c.converts);
        EXPECT_EQ(srgb.sampler != 0, c.decodeControl);
        ReleaseBlitProgram(m.layer, srgb);
    }
    EXPECT_EQ(MakeBlitFragmentText(4, false, false).find("LinearToSRGB"), std::string::npos);
    EXPECT_NE(MakeBlitFragmentText(4, true, true).find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), std::string::npos);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // Level 1 text opens without a version line, level 6 with one.
    EXPECT_EQ(MakeBlitVertexText(1).rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u);
    EXPECT_EQ(MakeBlitVertexText(6).rfind("#version 150\n", 0), 0u);
}
}
