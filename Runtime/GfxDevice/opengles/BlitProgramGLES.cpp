/*
 * Copies a texture to the current target by drawing one oversized triangle with a small generated
 * program. The shader texts are put together from the context level and the wanted alpha and sRGB
 * handling, then compiled once into a BlitProgramGLES that later blits reuse. Every blit ends in
 * BlitTextureWithOffset, whose offset and scale choose the part of the texture to read. The
 * program must be created before the first blit. Only the region variant saves and restores the
 * viewport and scissor.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Each vertex is x, y, u, v. The corners (-1,3), (-1,-1) and (3,-1) enclose the whole clip
    // square, and u = (x + 1) / 2 reaches 1 exactly at its right edge, so one triangle replaces
    // two without a diagonal seam.
    const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
    const uint16_t kIndices[3] = {0, 1, 2};

    const char* VersionLine(int level)
    {
        if (level >= 5)
            return "#version 150";
        if (level >= 2)
            return "#version 300 es";
        return "";
    }

    const char* DefineBlock(int level)
    {
        // DECLARE_FRAG_COLOR is missing from this set on purpose: the fragment text tests for it
        // and falls back to the built-in gl_FragColor.
        if (level == 1)
            return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
                   "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
        return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
               "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
    }

    // The fixed states the copy draws with: no depth, stencil, blending or
    // culling, every channel written.
    void ApplyCopyStates(CallLayerGLES& layer)
    {
        layer.DisableCap(kGLCapBlend);
        layer.DisableCap(kGLCapDepthTest);
        layer.api.glDepthMask(GL_FALSE);
        layer.ApplyStencilState(nullptr, 0);
        layer.DisableCap(kGLCapStencilTest);
        layer.DisableCap(kGLCapCullFace);
        layer.DisableCap(kGLCapPolygonOffsetFill);
        layer.api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

std::string MakeBlitVertexText(int level)
{
    // In uvOffsetAndScale, xy is the offset and zw the scale. The formatted temporary lives to the
    // end of the return statement, so its c_str() is still valid while the std::string is built.
    return FormatString("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
                        "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                        VersionLine(level), DefineBlock(level))
        .c_str();
}

std::string MakeBlitFragmentText(int level, bool convert, bool keepAlpha)
{
    // The step selects the linear segment below 0.00313 and the power curve from there on: 0.002
    // becomes about 0.0258, and 1.0 stays 1.0. Alpha is never converted.
    const char* conversion = convert ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                                       "vec3(0.055), step(vec3(0.003130), c));\n}\n"
                                     : "";
    const char* output = convert ? (keepAlpha ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)")
                                 : (keepAlpha ? "c" : "vec4(c.rgb, 1.0)");
    return FormatString("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
                        "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
                        "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
                        VersionLine(level), DefineBlock(level), conversion, output)
        .c_str();
}

bool CreateBlitProgram(CallLayerGLES& layer, BlitProgramGLES& blit, int keepAlpha, int srgbMode)
{
    // An existing program is kept whatever modes are passed, so changing keepAlpha or srgbMode
    // takes a ReleaseBlitProgram first.
    if (blit.program != 0)
        return true;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const int level = g.glesLevel;
    // For srgbMode 1 there are two exclusive ways: conversion in the shader where decode control
    // is missing, or a sampler object where it exists.
    blit.converts = srgbMode == 1 && !g.hasSRGBDecode;
    if (srgbMode == 1 && !blit.converts)
        blit.sampler = CreateSamplerObject(layer, GL_TEXTURE_2D, 1, 1, 1, 1, 0, false);

    uint32_t vertex = CreateShaderWithSource(layer, 0, MakeBlitVertexText(level).c_str());
    uint32_t fragment = CreateShaderWithSource(layer, 4, MakeBlitFragmentText(level, blit.converts, keepAlpha != 0).c_str());
    uint32_t program = CreateProgramWithShaders(layer, vertex, 0, 0, 0, fragment);
    // Attribute locations take effect at link time, so this must come before LinkProgram; the draw
    // feeds the vertices through location 0.
    layer.api.glBindAttribLocation(program, 0, "vertex");
    LinkProgram(layer, program);
    DeleteShader(layer, vertex);
    DeleteShader(layer, fragment);
    blit.program = program;
    blit.textureLocation = layer.api.glGetUniformLocation(program, "tex");
    blit.uvLocation = layer.api.glGetUniformLocation(program, "uvOffsetAndScale");
    if (blit.program != 0)
    {
        blit.vertexBuffer = layer.CreateGLBuffer(kGLBufferArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
        blit.indexBuffer = layer.CreateGLBuffer(kGLBufferElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    }
    return blit.program != 0;
}

void ReleaseBlitProgram(CallLayerGLES& layer, BlitProgramGLES& blit)
{
    if (blit.program != 0)
        DeleteProgram(layer, blit.program);
    layer.DeleteGLBuffer(blit.vertexBuffer);
    layer.DeleteGLBuffer(blit.indexBuffer);
    DeleteSamplerObject(layer, blit.sampler);
    // Resetting the whole record clears the handles, so a second release finds no program and
    // CreateBlitProgram can build anew.
    blit = BlitProgramGLES();
}

void BlitTexture(CallLayerGLES& layer, TextureUnitCacheGLES& units, BlitProgramGLES& blit, uint32_t textureID)
{
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    BlitTextureWithOffset(layer, units, blit, textureID, whole);
}

// Draws into whatever target and viewport are current. The depth, stencil, blend, cull and
// colour-mask states it sets are not put back, so the caller has to apply its own afterwards.
void BlitTextureWithOffset(CallLayerGLES& layer, TextureUnitCacheGLES& units, BlitProgramGLES& blit, uint32_t textureID,
                           const float uv[4])
{
    layer.UseProgram(blit.program, false);
    layer.ApplyClipDistances(0);
    // Four floats per vertex make the stride of 16 bytes.
    layer.SetVertexAttribute(0, blit.vertexBuffer, 0, 4, 16, 0);
    layer.BindElementArrayBuffer(blit.indexBuffer);

    // An id out of range is reported by the lookup and draws nothing.
    if (textureID > kMaxTextureRecordID)
    {
        GetTextureRecord(textureID);
        return;
    }
    const TextureRecordGLES* record = GetTextureRecord(textureID);
    // An id without a record binds name 0 as a 2D texture, and the draw still takes place.
    BindTextureForDraw(layer, units, record != nullptr ? record->name : 0, record != nullptr ? record->target : GL_TEXTURE_2D,
                       0, kInvalidGLName);
    if (blit.sampler != 0)
        layer.BindSampler(0, blit.sampler);
    layer.api.glUniform1i(blit.textureLocation, 0);
    layer.api.glUniform4fv(blit.uvLocation, 1, uv);
    ApplyCopyStates(layer);
    DrawElements(layer, 0, 0, 3, 0, 1, 2);
    layer.BindElementArrayBuffer(0);
    // A sampler object overrides the parameters of any texture on its unit, so leaving it bound
    // would affect later draws.
    if (blit.sampler != 0)
        layer.BindSampler(0, 0);
}

void BlitTextureRegion(CallLayerGLES& layer, TextureUnitCacheGLES& units, BlitProgramGLES& blit, int textureWidth,
                       int textureHeight, uint32_t textureID, int x, int y, int width, int height, const GLRect& destination)
{
    // Texture sizes must not be zero. For a 200 by 100 texture, the region at (50,25) of 100 by 50
    // gives offset 0.25, 0.25 and scale 0.5, 0.5, so the coordinates run from 0.25 to 0.75.
    const float invWidth = 1.0f / (float)textureWidth, invHeight = 1.0f / (float)textureHeight;
    const float uv[4] = {(float)x * invWidth, (float)y * invHeight, (float)width * invWidth, (float)height * invHeight};
    GLint viewport[4] = {}, scissor[4] = {};
    layer.api.glGetIntegerv(GL_VIEWPORT, viewport);
    const bool scissorOn = layer.IsCapEnabled(kGLCapScissorTest);
    if (scissorOn)
        layer.api.glGetIntegerv(GL_SCISSOR_BOX, scissor);
    layer.api.glViewport(destination.x, destination.y, destination.width, destination.height);
    // An active scissor would cut the destination rectangle.
    layer.DisableCap(kGLCapScissorTest);
    BlitTextureWithOffset(layer, units, blit, textureID, uv);
    layer.api.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The box was read only when the test was on, so only then is there one to restore.
    if (scissorOn)
    {
        layer.EnableCap(kGLCapScissorTest);
        layer.api.glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
}
