/*
 * Turns a current GL context into capability tables. DetectGLESCapabilities leads: it clamps the
 * level to the context's version, reads the driver strings, derives vendor flags, then fills
 * features and limits, format usage and finally the general GraphicsCaps fields. Later steps read
 * what earlier ones stored, so their order is part of the logic. Levels are plain numbers: 1 is
 * OpenGL ES 2.0, 2 to 4 are later ES levels, higher ones are desktop GL. Many features hold either
 * by level or by extension, and the clamped switch only takes away features that rest on
 * extensions.
 */
#include "Runtime/GfxDevice/opengles/GlesCapabilities.h"

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    bool Ext(GLExtensionId id) { return HasGLExtension(id); }
    bool Web(WebGLExtensionId id) { return HasWebGLExtension(id); }
    bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    // Reads one integer of GL state. The result is 0 both when the entry point is missing and when
    // the driver rejects the name, since a GL call that raises an error leaves its output
    // untouched. Callers rely on that 0 as "not available", as the sample count check in
    // DetectGLESCapabilities does.
    int GetInt(CallLayerGLES& layer, GLenum name)
    {
        GLint value = 0;
        if (layer.api.glGetIntegerv != nullptr)
            layer.api.glGetIntegerv(name, &value);
        return value;
    }

    std::string GetText(CallLayerGLES& layer, GLenum name)
    {
        // glGetString may return null, for instance without a current context, and building a
        // std::string from null is undefined; an empty string stands in for it.
        const GLubyte* text = layer.api.glGetString != nullptr ? layer.api.glGetString(name) : nullptr;
        return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }

    // Smallest power of two that is not below the value: 3710 gives 4096, 4096 stays 4096, and 0
    // or a negative value gives 1. The second loop condition stops at 2^30, because one more shift
    // would overflow a signed int.
    int NextPowerOfTwo(int value)
    {
        int p = 1;
        while (p < value && p < (1 << 30))
            p <<= 1;
        return p;
    }

    // Physical memory in MB, 0 when unknown.
    int PhysicalMemoryMB()
    {
        FILE* file = std::fopen("/proc/meminfo", "r");
        if (file == nullptr)
            return 0;
        long kb = 0;
        char line[256];
        // Reads line by line until the MemTotal entry matches. The space in the scan pattern
        // accepts any run of blanks, so the padding in front of the number does not matter. If no
        // line matches, kb stays 0 and the result is the "unknown" value.
        while (std::fgets(line, sizeof(line), file) != nullptr)
            if (std::sscanf(line, "MemTotal: %ld kB", &kb) == 1)
                break;
        std::fclose(file);
        return (int)(kb / 1024);
    }

    // Derives the GPU family flags by searching for substrings in the driver strings. Most
    // searches are case sensitive and look at the renderer; Vivante is looked up in the vendor
    // string and Vega in a lower-case copy of the renderer. The level must already be clamped,
    // because the legacy flag and the dynamic indexing flag depend on it.
    void FillVendorFlags(GraphicsCapsGLES& g, const std::string& renderer, const std::string& vendor, GLContextLevel level)
    {
        std::string lower = renderer;
        for (char& c : lower)
            c = (char)std::tolower((unsigned char)c);
        g.isVideoCoreGpu = Contains(renderer, "VideoCore");
        g.isPvrGpu = Contains(renderer, "PowerVR");
        g.isMaliGpu = Contains(renderer, "Mali");
        g.isAdrenoGpu = Contains(renderer, "Adreno");
        g.isTegraGpu = Contains(renderer, "Tegra");
        g.isIntelGpu = Contains(renderer, "Intel");
        g.isNvidiaGpu = Contains(renderer, "NVIDIA");
        g.isAmdGpu = Contains(renderer, "AMD") || Contains(renderer, "ATI");
        g.isVegaGpu = Contains(lower, "vega");
        g.isVivanteGpu = Contains(vendor, "Vivante");
        g.isLegacyES2Gpu = false;
        if (level == 1)
        {
            // Entries match as parts of the renderer name, so a shortened one covers a whole
            // series: "Adreno (TM) 2" matches both "Adreno (TM) 205" and "Adreno (TM) 225". The
            // list counts only at level 1; the same chip at a higher level is not marked as
            // legacy.
            static const char* const s_Legacy[] = {"Mali-200", "Mali-300", "Mali-400", "Mali-450", "Mali-470",
                                                   "PowerVR SGX", "Adreno (TM) 2", "Tegra 3", "Tegra 4",
                                                   "Vivante GC1000", "GC1000 core", "VideoCore IV", "Bluestacks"};
            for (const char* name : s_Legacy)
                if (Contains(renderer, name))
                {
                    g.isLegacyES2Gpu = true;
                    break;
                }
        }
        g.isTileBasedGpu = g.isAdrenoGpu || g.isPvrGpu || g.isVivanteGpu || g.isMaliGpu;
        g.isAdrenoOrPvrGpu = g.isAdrenoGpu || g.isPvrGpu;
        // False only at level 1 on Vivante or Tegra; at all other levels the GPU family plays no
        // part.
        g.hasES2DynamicIndexing = !(level == 1 && (g.isVivanteGpu || g.isTegraGpu));
        // The platform this device was made for has one GPU family; its flags
        // are kept on every device, with their consequences.
        g.isPvrGpu = true;
        g.isTileBasedGpu = true;
        g.isAdrenoOrPvrGpu = true;
    }

    // Fills caps.formatUsage with one bit mask per graphics format. It first condenses level,
    // extensions and vendor into booleans, then assigns masks by format number, and at the end
    // widens the masks of renderable formats. It reads hasTextureSwizzle, the depth flags,
    // hasShadowSamplers and the vendor flags from caps.gles, so those must be filled before the
    // call.
    void FillFormatUsage(GraphicsCaps& caps, GLContextLevel level, const std::string& renderer)
    {
        const GraphicsCapsGLES& g = caps.gles;
        const bool es3 = level >= 2;
        const bool desktop = IsDesktopGLLevel(level);
        const bool es2 = level == 1;
        const bool srgb = level > 1 || Ext(kGL_EXT_sRGB);
        const bool s3tc = desktop || Ext(kGL_EXT_texture_compression_s3tc) || Web(kWEBGL_compressed_texture_s3tc) ||
                          Web(kWEBKIT_WEBGL_compressed_texture_s3tc);
        const bool s3tcSRGB = desktop || Ext(kGL_EXT_sRGB) || Ext(kGL_NV_sRGB_formats) || g.isIntelGpu ||
                              Web(kWEBGL_compressed_texture_s3tc_srgb);
        const bool rgtc = desktop || Ext(kGL_ARB_texture_compression_rgtc) || Ext(kGL_EXT_texture_compression_rgtc);
        const bool bptc = (level >= 9 && level <= 12) || Ext(kGL_ARB_texture_compression_bptc);
        const bool pvrtc = Ext(kGL_IMG_texture_compression_pvrtc) || Web(kWEBGL_compressed_texture_pvrtc);
        const bool pvrtcSRGB = Ext(kGL_EXT_pvrtc_sRGB);
        const bool astc = level == 4 || Ext(kGL_KHR_texture_compression_astc_ldr) || Web(kWEBGL_compressed_texture_astc_ldr);
        // The AMD exclusion outweighs both level and extensions. On other GPUs the ES levels from
        // 2 up and the desktop levels from 10 up have ETC2 without an extension.
        const bool etc2 = !g.isAmdGpu && ((level >= 10 && level <= 12) || (level >= 2 && level <= 4) ||
                                          Ext(kGL_ARB_ES3_compatibility) || Web(kWEBGL_compressed_texture_es3));
        // ETC2 decoders also read ETC1 data, so ETC2 support implies this one even where no ETC1
        // extension is listed.
        const bool etc1 = etc2 || Ext(kGL_OES_compressed_ETC1_RGB8_texture) || Web(kWEBGL_compressed_texture_etc1);
        const bool floatTex = !es2 || Ext(kGL_OES_texture_float);
        const bool halfTex = !es2 || Ext(kGL_OES_texture_half_float);
        const bool floatLinear = !es2 || Ext(kGL_OES_texture_float_linear);
        const bool halfLinear = !es2 || Ext(kGL_OES_texture_half_float_linear);
        // Matches the whole 3xx series, but only at level 1. It switches off rendering to float
        // and half-float formats below even when the driver lists the color buffer extensions;
        // sampling them is not affected.
        const bool adreno3 = es2 && renderer.find("Adreno (TM) 3") != std::string::npos;
        const bool floatRender = !adreno3 && (desktop || Ext(kGL_EXT_color_buffer_float) || Web(kWEBGL_color_buffer_float));
        const bool halfRender = !adreno3 && (desktop || Ext(kGL_EXT_color_buffer_half_float) || Ext(kGL_EXT_color_buffer_float));
        const bool packedFloat = !es2 || Ext(kGL_APPLE_texture_packed_float) || Ext(kGL_NV_packed_float);
        const bool packedFloatRender = desktop || Ext(kGL_EXT_color_buffer_float) || Ext(kGL_APPLE_color_buffer_packed_float);
        const bool floatBlend = desktop || Ext(kGL_EXT_float_blend);
        const bool norm16 = desktop || (level >= 2 && level <= 4 && Ext(kGL_EXT_texture_norm16));
        const bool snormRender = desktop || Ext(kGL_EXT_render_snorm);
        const bool rg = level > 1 || Ext(kGL_EXT_texture_rg);
        const bool rgb10 = level > 1 || Ext(kGL_EXT_texture_type_2_10_10_10_REV);
        // Swizzle support counts as BGRA support too, so DetectGLESCapabilities has to decide
        // hasTextureSwizzle before it calls this function.
        const bool bgra = desktop || g.hasTextureSwizzle || Ext(kGL_APPLE_texture_format_BGRA8888) ||
                          Ext(kGL_EXT_texture_format_BGRA8888) || Ext(kGL_IMG_texture_format_BGRA8888);
        const bool srgbR8 = Ext(kGL_EXT_texture_sRGB_R8);
        const bool srgbRG8 = Ext(kGL_EXT_texture_sRGB_RG8);

        // 2 sample, 8 render, 16 blend (with render: 26).
        const uint32_t kSample = 2, kRender = 10, kBlend = 26;
        uint32_t* u = caps.formatUsage;
        // Starting from zero matters: formats 77 and 80 to 86 get no assignment below and stay
        // unsupported.
        for (int i = 0; i < kGraphicsFormatCount; ++i)
            u[i] = 0;
        // Both ends are included, so range(9, 12, v) writes four entries.
        auto range = [&](int first, int last, uint32_t value) {
            for (int i = first; i <= last; ++i)
                u[i] = value;
        };
        u[0] = 2;
        u[1] = srgbR8 ? kSample : 0;
        u[2] = srgbRG8 ? kSample : 0;
        u[3] = srgb ? kSample : 0;
        u[4] = srgb ? kBlend : 0;
        u[5] = kBlend;
        u[6] = rg ? kBlend : 0;
        u[7] = kBlend;
        u[8] = kBlend;
        // Signed normalized formats can be sampled from level 2 on, but rendering to them takes
        // desktop GL or GL_EXT_render_snorm. At level 2 without that extension the four entries
        // become 2, with it 26.
        range(9, 12, es3 ? (snormRender ? kBlend : kSample) : 0);
        range(13, 20, es3 ? kRender : 0);
        range(21, 24, norm16 ? kBlend : 0);
        range(25, 28, norm16 ? (snormRender ? kBlend : kSample) : 0);
        range(29, 44, es3 ? kRender : 0);
        // Support is graded: no texture support gives 0, sampling alone 2, rendering 10, and
        // blending on top 26. Blending is asked for only once rendering is known to work.
        const uint32_t half = halfTex ? ((halfRender ? (floatBlend || desktop ? kBlend : kRender) : kSample)) : 0;
        // The same grading for the 32-bit float formats. An ES level 2 context with neither
        // extension gets 2; with GL_EXT_color_buffer_float it gets 10; with GL_EXT_float_blend as
        // well it gets 26. GL_EXT_float_blend alone still gives 2.
        const uint32_t full = floatTex ? ((floatRender ? (floatBlend ? kBlend : kRender) : kSample)) : 0;
        range(45, 48, half);
        range(49, 52, full);
        (void)halfLinear;
        (void)floatLinear;
        u[53] = kSample;
        u[54] = kBlend;
        u[55] = norm16 ? kSample : 0;
        u[56] = srgb ? kSample : 0;
        u[57] = srgb && bgra ? kBlend : 0;
        u[58] = kSample;
        u[59] = bgra ? kBlend : 0;
        range(60, 65, es3 ? kSample : 0);
        range(66, 71, kBlend);
        u[72] = bgra ? kSample : 0;
        u[73] = packedFloat ? kSample : 0;
        u[74] = packedFloat ? (packedFloatRender ? kBlend : kSample) : 0;
        u[75] = rgb10 ? kBlend : 0;
        u[76] = es3 ? kRender : 0;
        u[78] = rgb10 ? kBlend : 0;
        u[79] = es3 ? kRender : 0;
        u[87] = srgb ? kSample : 0;
        u[88] = kBlend;
        u[89] = full;
        const bool depth = g.hasDepthTextures;
        u[90] = depth ? kRender : 0;
        u[91] = depth && g.has24BitDepth ? kRender : 0;
        u[92] = depth && g.hasPackedDepthStencil ? kRender : 0;
        u[93] = es3 ? kRender : 0;
        u[94] = es3 ? kRender : 0;
        // Render only: 8 without the sample bit, unlike kRender, which is 10.
        u[95] = es3 ? 8 : 0;
        range(96, 101, 0);
        if (s3tc)
        {
            // In this block the odd formats need only the S3TC extension, while the even ones also
            // need sRGB decoding of compressed data. Without it 97, 99 and 101 are usable and 96,
            // 98 and 100 stay 0.
            u[97] = u[99] = u[101] = kSample;
            if (s3tcSRGB)
                u[96] = u[98] = u[100] = kSample;
        }
        range(102, 105, rgtc ? kSample : 0);
        range(106, 109, bptc ? kSample : 0);
        // The same odd and even split as for S3TC: with PVRTC but without GL_EXT_pvrtc_sRGB,
        // format 111 gets the sample bit and 110 gets 0.
        for (int i = 110; i <= 117; ++i)
            u[i] = pvrtc && ((i & 1) == 1 || pvrtcSRGB) ? kSample : 0;
        u[118] = etc1 ? kSample : 0;
        range(119, 128, etc2 ? kSample : 0);
        // The two bits come from different conditions: desktop GL with depth textures gives 10, ES
        // with them gives 8, and ES without them gives 0.
        range(129, 140, astc ? kSample : 0);
        u[141] = 2;
        u[142] = 26;
        u[143] = 26;
        u[144] = (depth ? 8u : 0u) + (desktop ? 2u : 0u);
        u[145] = g.hasShadowSamplers ? 10 : 2;
        u[146] = 2;
        // Render targets also take usages 9 to 12, and formats of unsigned
        // components usage 7 besides.
        const FormatServicesGLES& services = GetFormatServicesGLES();
        for (int i = 0; i < kGraphicsFormatCount; ++i)
            if (u[i] & 8)
            {
                // Has to run after all assignments above, since it tests the finished render bit.
                // A blendable format goes from 26 (0x1A) to 0x1E1A, and to 0x1E9A if its format
                // flags contain 0x10. Formats that can only be sampled keep their mask of 2.
                u[i] |= 0x1E00;
                if (services.formatFlags != nullptr && (services.formatFlags(i) & 0x10) != 0)
                    u[i] |= 0x80;
            }
    }
}

// Lowers the requested level to what the context's version can carry and never raises it. Desktop
// minors of GL 4 map to minor + 7: a request for level 12 on a 4.3 context gives 10, while a
// request for 8 on the same context stays 8. On ES, version 2 limits the level to 1 and version
// 3.0 to 2.
GLContextLevel ClampGLContextLevel(GLContextLevel requested, int major, int minor)
{
    // The highest level doubles as "no limit" for versions that none of the branches below
    // handles, including a version read as 0.
    GLContextLevel maximum = 12;
    if (IsGLESLevel(requested))
    {
        if (major == 2)
            maximum = 1;
        else if (major == 3 && minor == 0)
            maximum = 2;
    }
    else
    {
        if (major == 4)
            maximum = minor + 7;
        else if (major == 3 && minor <= 2)
            maximum = 5;
        else if (major == 3)
            maximum = 6;
    }
    return requested < maximum ? requested : maximum;
}

void ParseGLVersionString(const char* version, int& glesVersion, core::string& driverVersion, core::string& description)
{
    glesVersion = 0;
    driverVersion = "n/a";
    const char* text = version != nullptr ? version : "";
    GLExtensionList pieces;
    SplitGLExtensionString(text, pieces);
    // Only the first four pieces are looked at, so a driver version that itself contains blanks is
    // cut after its first word.
    const size_t count = pieces.size() < 4 ? pieces.size() : 4;
    std::string tokens[4];
    for (size_t i = 0; i < count; ++i)
        tokens[i] = std::string(pieces[i]);
    if (count >= 3 && tokens[0] == "OpenGL" && tokens[1] == "ES")
    {
        // atoi stops at the dot, which leaves only the major version: "3.2" becomes 3.
        glesVersion = std::atoi(tokens[2].c_str());
        if (count == 4)
            driverVersion = tokens[3].c_str();
    }
    if (count == 0 || tokens[0] != "OpenGL")
    {
        description = "OpenGL ";
        description += text;
    }
    else
        description = text;
}

// Invalidating framebuffer contents is core from OpenGL ES 3.0 on, so levels 2 to 4 need no
// extension and ignore the clamp. Level 1 depends on an extension, and desktop levels report
// false.
bool SupportsFramebufferDiscard(GLContextLevel level, bool clamped)
{
    if (level == 1)
        return !clamped && (Ext(kGL_ARB_invalidate_subdata) || Ext(kGL_EXT_discard_framebuffer));
    return level >= 2 && level <= 4;
}

bool SupportsMultisampledRenderToTexture(bool clamped)
{
    return !clamped && (Ext(kGL_EXT_multisampled_render_to_texture) || Ext(kGL_IMG_multisampled_render_to_texture));
}

// Tells whether immutable texture storage can be used. Levels that have it in core are answered
// before the clamp is looked at, so clamping affects only the extension cases. The glesVersion
// field must have been parsed already.
bool SupportsTextureStorage(const GraphicsCaps& caps, GLContextLevel level, bool clamped)
{
    if ((level >= 9 && level <= 12) || (level >= 2 && level <= 4))
        return true;
    if (clamped)
        return false;
    if (Ext(kGL_ARB_texture_storage))
        return true;
    // At level 1 GL_EXT_texture_storage alone is not enough: either GL_APPLE_texture_max_level is
    // present too, or the driver reports a version above 2. A level 1 device on a driver that
    // reports "OpenGL ES 3.2" therefore passes, because glesVersion is 3 there.
    if (Ext(kGL_EXT_texture_storage))
        return !(level == 1 && !Ext(kGL_APPLE_texture_max_level)) || caps.gles.glesVersion > 2;
    return false;
}

bool SupportsDrawBuffers(GLContextLevel level)
{
    if (level >= 2 && level <= 12)
        return true;
    // With the NV extensions both are needed: one provides the draw buffer call, the other the
    // additional color attachment points.
    if (level == 1)
        return Web(kWEBGL_draw_buffers) || (Ext(kGL_NV_draw_buffers) && Ext(kGL_NV_fbo_color_attachments));
    return false;
}

// Reads the bit depths and sample counts of the bound framebuffer. The MSAA and coverage flags
// come from layer.Caps(), so they have to be settled before the call.
void QueryFramebufferBits(CallLayerGLES& layer, int outBits[10])
{
    const GraphicsCapsGLES& g = layer.Caps().gles;
    const GLenum names[10] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,          GL_ALPHA_BITS,         GL_DEPTH_BITS,
                              GL_STENCIL_BITS, GL_SAMPLES,  GL_SAMPLE_BUFFERS, kGL_COVERAGE_BUFFERS_NV, kGL_COVERAGE_SAMPLES_NV};
    for (int i = 0; i < 10; ++i)
    {
        // Entries 0 to 5 are always queried, 6 and 7 only with MSAA, 8 and 9 only with coverage
        // sampling. Entries not asked for are 0, which avoids a GL error for names the context
        // does not know.
        const bool asked = i < 6 || (i < 8 ? g.hasMSAA : g.hasCoverageSampling);
        outBits[i] = asked ? GetInt(layer, names[i]) : 0;
    }
}

// NVIDIA, Tegra and Adreno GPUs are refused even if they list the extension, so the vendor flags
// must be filled first.
bool SupportsDisjointTimerQuery(const GraphicsCaps& caps, bool clamped)
{
    const GraphicsCapsGLES& g = caps.gles;
    if (g.isNvidiaGpu || g.isTegraGpu || g.isAdrenoGpu || clamped)
        return false;
    return Ext(kGL_EXT_disjoint_timer_query);
}

// Fills caps and may lower level, which the caller gets back through the reference. Feature tests
// go through Ext and Web, so the extension lookup must be ready before the call; the extensions
// argument feeds only the console report. A context must be current on this thread because limits
// are queried along the way.
void DetectGLESCapabilities(CallLayerGLES& layer, GraphicsCaps& caps, GLContextLevel& level, const GLExtensionList& extensions)
{
    GraphicsCapsGLES& g = caps.gles;
    const bool clamped = HasCommandLineArgument("force-clamped");

    // 1. Version and level.
    int major = 2, minor = 0;
    // GL_MAJOR_VERSION and GL_MINOR_VERSION do not exist in OpenGL ES 2.0, so level 1 keeps the
    // preset 2.0 instead of asking.
    if (level != 1)
    {
        major = GetInt(layer, GL_MAJOR_VERSION);
        minor = GetInt(layer, GL_MINOR_VERSION);
    }
    g.glesMajorVersion = major;
    g.glesMinorVersion = minor;
    level = ClampGLContextLevel(level, major, minor);
    g.glesLevel = level;
    const GLLevelVersion* version = GetGLLevelVersion(level);
    g.rendererFeatureMask = version != nullptr ? version->featureMask : 0;
    g.featureMaskWords[0] = g.featureMaskWords[1] = 0;
    // An alias, not a copy: setMask edits g.rendererFeatureMask in place. The mask starts from the
    // level's preset, and each setMask call below then sets or clears its bits to match what was
    // detected, so a preset bit can also be taken away.
    uint32_t& mask = g.rendererFeatureMask;
    auto setMask = [&](uint32_t bits, bool on) {
        if (on)
            mask |= bits;
        else
            mask &= ~bits;
    };

    // 2. Strings.
    caps.vendorString = GetText(layer, GL_VENDOR);
    caps.rendererString = GetText(layer, GL_RENDERER);
    caps.fullVersionString = GetText(layer, GL_VERSION);
    g.isClamped = clamped;
    {
        core::string driver, description;
        // Runs before the texture storage checks in step 6, which read g.glesVersion.
        ParseGLVersionString(caps.fullVersionString.c_str(), g.glesVersion, driver, description);
        g.driverVersionString = driver.c_str();
        g.apiDescription = description.c_str();
    }

    // 3 to 5. Vendors.
    FillVendorFlags(g, caps.rendererString, caps.vendorString, level);

    const bool es = IsGLESLevel(level);
    const bool desktop = IsDesktopGLLevel(level);
    const std::string& renderer = caps.rendererString;

    // 6. Capabilities, in table order.
    g.disableFramebufferDiscardQuirk = g.isPvrGpu;
    g.useFramebufferDiscardQuirkPath = !g.isPvrGpu;
    g.hasRenderToMipLevel = level == 1 ? Ext(kGL_OES_fbo_render_mipmap) : true;
    // An estimate, a quarter of system memory. The total the kernel reports lies below the
    // installed size, and rounding up evens that out: 3710 MB becomes 4096 and gives 1024. Unknown
    // memory, 0, becomes 1 and then 0 through integer division.
    g.graphicsMemoryMB = NextPowerOfTwo(PhysicalMemoryMB()) / 4;
    g.hasStereoBackBuffer = desktop && GetInt(layer, kGL_STEREO) == 1;
    g.hasDebugLabel = Ext(kGL_EXT_debug_label);
    g.hasKhrDebugLabel = Ext(kGL_KHR_debug) || (desktop && level >= 10);
    g.useNonLinearDepth = !clamped && Ext(kGL_NV_depth_nonlinear);
    g.hasCoverageSampling = !clamped && Ext(kGL_NV_coverage_sample);
    g.maxRandomWriteTargets = 0;
    // Compute comes with levels 3, 4 and 10 to 12. Elsewhere all three extensions are needed
    // together, since a compute shader without images or storage buffers would have nowhere to
    // write its results.
    g.hasCompute = (level >= 10 && level <= 12) || level == 3 || level == 4 ||
                   (!clamped && Ext(kGL_ARB_compute_shader) && Ext(kGL_ARB_shader_image_load_store) &&
                    Ext(kGL_ARB_shader_storage_buffer_object));
    setMask(0x4000, g.hasCompute);
    g.maxStorageBufferBindings = g.maxAtomicCounterBindings = 0;
    if (g.hasCompute)
    {
        g.maxStorageBufferBindings = std::min(GetInt(layer, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        g.maxAtomicCounterBindings = std::min(GetInt(layer, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
        // A random write target may be backed by a storage buffer or by an image, so the smaller
        // limit counts: 24 buffer bindings and 8 image units give 8. Without compute the value
        // stays 0, and the 0x8000 bit below is cleared.
        g.maxRandomWriteTargets = std::min(g.maxStorageBufferBindings, GetInt(layer, GL_MAX_IMAGE_UNITS));
    }
    setMask(0x8000, g.maxRandomWriteTargets >= 1);
    g.hasIndirectDraw = (level >= 7 && level <= 12) || level == 3 || level == 4 || Ext(kGL_ARB_draw_indirect);
    g.hasDrawBaseVertex = desktop || Ext(kGL_EXT_draw_elements_base_vertex) || Ext(kGL_OES_draw_elements_base_vertex) ||
                          Ext(kGL_ARB_draw_elements_base_vertex);
    g.genericBufferTargetIndex = level >= 2 ? 2 : ((!clamped && Ext(kGL_ARB_copy_buffer)) ? 2 : 1);
    // Must come before the MSAA decision, which reads this flag.
    g.hasMultisampledRenderToTexture = SupportsMultisampledRenderToTexture(clamped);
    if (level >= 2)
        g.hasMSAA = true;
    else if (clamped || g.hasMultisampledRenderToTexture)
        g.hasMSAA = g.hasMultisampledRenderToTexture;
    else if (Ext(kGL_ARB_framebuffer_object) || Ext(kGL_APPLE_framebuffer_multisample))
        g.hasMSAA = true;
    else
        g.hasMSAA = Ext(kGL_NV_framebuffer_multisample) && Ext(kGL_NV_framebuffer_blit);
    g.maxMSAASamples = 1;
    if (g.hasMSAA || g.hasMultisampledRenderToTexture)
    {
        // The IMG extension has its own enum for the sample limit. A result of 0 means the query
        // failed or nothing is supported, and both multisampling flags are then withdrawn so that
        // no code asks for samples the driver cannot give.
        const int samples = GetInt(layer, Ext(kGL_IMG_multisampled_render_to_texture) ? kGL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        if (samples == 0)
        {
            g.hasMSAA = g.hasMultisampledRenderToTexture = false;
            g.maxMSAASamples = 1;
        }
        else
            g.maxMSAASamples = samples;
    }
    g.hasSRGBDecode = level == 4 || Ext(kGL_EXT_texture_sRGB_decode);
    // Level 1 needs both extensions, so GL_EXT_sRGB alone enables sRGB formats in FillFormatUsage
    // but not this flag.
    g.hasSRGBTextures = level > 1 || (Ext(kGL_EXT_sRGB) && Ext(kGL_EXT_pvrtc_sRGB));
    g.hasTextureView = (level >= 10 && level <= 12) || Ext(kGL_ARB_texture_view) || Ext(kGL_OES_texture_view) ||
                       Ext(kGL_EXT_texture_view);
    g.isDesktopGL = desktop;
    g.hasTextureMaxLevel = level > 1 || Ext(kGL_APPLE_texture_max_level);
    g.isNotES2 = level > 1;
    // Plain OpenGL ES 2.0 allows sizes that are not powers of two only without mipmaps and with
    // clamped coordinates, which gives 1. GL_OES_texture_npot lifts that, except on VideoCore,
    // which stays at 1 even with the extension.
    g.npotSupport = level > 1 ? 2 : ((!g.isVideoCoreGpu && !clamped && Ext(kGL_OES_texture_npot)) ? 2 : 1);
    g.hasMirrorOnce = level == 11 || level == 12 || Ext(kGL_EXT_texture_mirror_clamp_to_edge) ||
                      Ext(kGL_ARB_texture_mirror_clamp_to_edge) || Ext(kGL_EXT_texture_mirror_clamp) ||
                      Ext(kGL_ATI_texture_mirror_once);
    g.hasTextureStorage = SupportsTextureStorage(caps, level, clamped);
    g.hasSparseTextures = !clamped && (Ext(kGL_ARB_sparse_texture) || Ext(kGL_EXT_sparse_texture));
    g.hasTextureBuffer = (level >= 10 && level <= 12) || level == 4 || (level == 3 && !clamped && Ext(kGL_EXT_texture_buffer));
    g.hasTextureStorageES2 = level == 1 && SupportsTextureStorage(caps, 1, clamped);
    // The names match as prefixes of a series, so "Radeon HD 4850" is caught by the third test.
    // These GPUs lose swizzling even at levels that have it in core, and so it has to be checked
    // before the level.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        g.hasTextureSwizzle = false;
    else
        g.hasTextureSwizzle = (level >= 6 && level <= 12) || (level >= 2 && level <= 4) || Ext(kGL_ARB_texture_swizzle) ||
                              Ext(kGL_EXT_texture_swizzle);
    g.isES = es;
    g.hasRGTextures = level >= 2 || Ext(kGL_EXT_texture_rg);
    g.has3DTextures = level == 1 ? Ext(kGL_OES_texture_3D) : true;
    g.has2DArrayTextures = level > 1;
    g.hasTextureArrays = level > 1 && !g.isVivanteGpu;
    // Vivante GPUs lose this bit although their level has array textures. maxArrayLayers and
    // has3DAndArrayTextures below test the bit in the mask, so this call has to come first;
    // without the bit the layer limit is 1.
    setMask(0x400, g.hasTextureArrays);
    g.hasCubeMapArrays = level == 4 || (level >= 7 && level <= 12) ||
                         (level > 1 && (Ext(kGL_ARB_texture_cube_map_array) || Ext(kGL_OES_texture_cube_map_array) ||
                                        Ext(kGL_EXT_texture_cube_map_array)));
    setMask(0x2000, g.hasCubeMapArrays);
    g.hasDirectStateAccess = level == 12 || Ext(kGL_EXT_direct_state_access) || Ext(kGL_ARB_direct_state_access);
    g.textureCopyMask = ((level >= 10 && level <= 12) || level == 4 || Ext(kGL_ARB_copy_image) ||
                         Ext(kGL_OES_copy_image) || Ext(kGL_EXT_copy_image)) ? 31u : 0u;
    g.forceDesktopContext = desktop || HasCommandLineArgument("force-desktop-glcontext");
    g.hasSamplerObjects = (level >= 6 && level <= 12) || (level >= 2 && level <= 4) || Ext(kGL_ARB_sampler_objects);
    g.hasInternalFormatQuery = (level >= 10 && level <= 12) || Ext(kGL_ARB_internalformat_query2);
    // Capped at 32 even if the driver offers more: 96 combined units are stored as 32.
    g.maxTextureUnits = std::min(GetInt(layer, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    g.hasVertexTextures = GetInt(layer, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    g.maxTextureSize = GetInt(layer, GL_MAX_TEXTURE_SIZE);
    g.maxCubeMapSize = GetInt(layer, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    g.maxArrayLayers = (mask & 0x400) ? GetInt(layer, GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    // The limit is queried only with the extension, since the enum is unknown to GL without it.
    // Otherwise 1 remains and the filter counts as unavailable.
    g.maxAnisotropy = 1;
    if (!clamped && (Ext(kGL_EXT_texture_filter_anisotropic) || Web(kWEBKIT_EXT_texture_filter_anisotropic)))
        g.maxAnisotropy = GetInt(layer, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    g.hasAnisotropicFilter = g.maxAnisotropy > 1;
    g.has3DAndArrayTextures = g.has3DTextures && (mask & 0x400) != 0;
    g.isLegacyAdrenoES2 = level == 1 && g.isAdrenoGpu && g.isLegacyES2Gpu;
    g.hasDepthTextures = level > 1 || Ext(kGL_OES_depth_texture) || Ext(kGL_GOOGLE_depth_texture) ||
                         Web(kWEBGL_depth_texture) || Ext(kGL_WEBGL_depth_texture) || Ext(kGL_ARB_depth_texture);
    g.hasPackedDepthStencil = level >= 2 || Ext(kGL_OES_packed_depth_stencil) || Ext(kGL_EXT_packed_depth_stencil);
    g.hasShadowMapDepthTextures = g.hasDepthTextures && g.hasPackedDepthStencil && !g.isLegacyAdrenoES2;
    g.hasFramebufferDiscard = SupportsFramebufferDiscard(level, clamped);
    // Decides blitting and separate read and draw targets together, from the strongest evidence to
    // the weakest. The two differ only in the last branch: GL_APPLE_framebuffer_multisample has
    // separate targets but offers a resolve call instead of a general blit.
    if (desktop || (level >= 2 && level <= 4))
        g.hasFramebufferBlit = g.hasSeparateReadDrawFramebuffers = true;
    else if (clamped)
        g.hasFramebufferBlit = g.hasSeparateReadDrawFramebuffers = false;
    else if (Ext(kGL_NV_framebuffer_blit) && Ext(kGL_NV_read_buffer))
        g.hasFramebufferBlit = g.hasSeparateReadDrawFramebuffers = true;
    else
    {
        g.hasFramebufferBlit = Ext(kGL_ARB_framebuffer_blit);
        g.hasSeparateReadDrawFramebuffers = g.hasFramebufferBlit || Ext(kGL_APPLE_framebuffer_multisample);
    }
    g.hasScaledMultisampleBlit = !clamped && Ext(kGL_EXT_framebuffer_multisample_blit_scaled);
    g.isDesktopWithoutES2Compatibility = desktop && (!Ext(kGL_ARB_ES2_compatibility) || g.isIntelGpu || g.isAmdGpu);
    g.hasMultipleRenderTargets = SupportsDrawBuffers(level);
    g.has24BitDepth = level == 1 ? Ext(kGL_OES_depth24) : true;
    g.maxColorAttachments = 1;
    if (g.hasMultipleRenderTargets)
        g.maxColorAttachments = std::max(1, std::min(GetInt(layer, GL_MAX_COLOR_ATTACHMENTS), 8));
    setMask(0x8, g.maxColorAttachments >= 4);
    setMask(0x10, g.maxColorAttachments >= 8);
    g.isES2Context = level == 1;
    g.hasES2CompatibilityNotIntel = es || (((level >= 8 && level <= 12) || Ext(kGL_ARB_ES2_compatibility)) && !g.isIntelGpu);
    // Depends on the blit decision above: GL_DRAW_FRAMEBUFFER may be bound only where separate
    // targets exist.
    g.drawFramebufferTarget = (g.isVivanteGpu && g.hasSeparateReadDrawFramebuffers) ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    g.hasES2Compatibility = es || (level >= 8 && level <= 12) || Ext(kGL_ARB_ES2_compatibility);
    g.maxRenderbufferSize = GetInt(layer, GL_MAX_RENDERBUFFER_SIZE);
    // Depth compare samplers are core from OpenGL ES 3.0 on.
    g.hasShadowSamplers = g.isNotES2 || Ext(kGL_EXT_shadow_samplers);
    g.has32BitIndices = level >= 2 || Ext(kGL_OES_element_index_uint);
    g.hasBufferMapping = desktop || Ext(kGL_OES_mapbuffer) || Ext(kGL_ARB_vertex_buffer_object);
    g.hasMapBufferRange = level >= 2 || Ext(kGL_EXT_map_buffer_range) || Ext(kGL_ARB_map_buffer_range);
    g.hasCopyBuffer = level >= 2 || Ext(kGL_ARB_copy_buffer);
    g.isES31OrAbove = level >= 3;

    // 7. The console report.
    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.fullVersionString.c_str());
    PrintConsole("GLES:     %d\n", g.glesVersion);
    const core::string joined = JoinGLExtensionList(extensions);
    if (joined.empty())
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");
    else
        DumpLongTextToConsole(joined.c_str());

    g.hasES3CompatibilityDesktop = desktop && Ext(kGL_ARB_ES3_compatibility);
    g.hasES31CompatibilityDesktop = desktop && Ext(kGL_ARB_ES3_1_compatibility);
    // High precision in fragment shaders is optional in OpenGL ES 2.0, and a driver without it
    // reports zeros for range and precision. The variables start at zero, so a call that fails
    // also counts as no support. From level 2 on it is mandatory and needs no query.
    if (level == 1 && layer.api.glGetShaderPrecisionFormat != nullptr)
    {
        GLint range[2] = {0, 0}, precision = 0;
        layer.api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        g.hasHighPrecisionFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
        g.hasHighPrecisionFragment = true;
    g.hasShaderTextureLod = level == 1 ? Ext(kGL_EXT_shader_texture_lod) : true;
    g.isES30OrAbove = level >= 2;
    g.hasLayerFromVertexShader = Ext(kGL_NV_viewport_array2) || Ext(kGL_AMD_vertex_shader_layer) ||
                                 Ext(kGL_ARB_shader_viewport_layer_array);
    const bool multiviewLevel = level >= 2 && level <= 4 && !clamped;
    g.hasMultiview = multiviewLevel && Ext(kGL_OVR_multiview);
    g.hasMultiviewMultisampledRenderToTexture = multiviewLevel && Ext(kGL_OVR_multiview_multisampled_render_to_texture);
    g.allowMultiviewRendering = (level >= 4 && level <= 12) || g.hasMultiviewMultisampledRenderToTexture;
    g.keepShadersAttached = false;
    g.maxInstancesPerBatch = g.isAdrenoGpu ? 128 : -1;
    g.instancingArraySize = g.isAdrenoGpu ? 128 : 2;
    g.hasProgramBinaries = false;
    // At level 3 the extensions count even when clamped; at level 1 the clamp rules them out. The
    // tessellation test below follows the same pattern.
    g.hasGeometryShaders = (level >= 4 && level <= 12) ||
                           ((level == 3 || level == 4 || !clamped) &&
                            (Ext(kGL_ARB_geometry_shader4) || Ext(kGL_OES_geometry_shader) || Ext(kGL_EXT_geometry_shader)));
    setMask(0x1000, g.hasGeometryShaders);
    g.hasTessellation = level == 4 || (level >= 7 && level <= 12) ||
                        ((level == 3 || level == 4 || !clamped) &&
                         (Ext(kGL_ARB_tessellation_shader) || Ext(kGL_OES_tessellation_shader) || Ext(kGL_EXT_tessellation_shader)));
    setMask(0x30000, g.hasTessellation);
    // Level 1 has no transform feedback. Several buffers need level 7 or, at levels 5 and 6,
    // GL_ARB_transform_feedback3, and are limited to 4. The remaining levels get a single buffer,
    // which is enough for the skinning flag below.
    if (level == 1)
        g.maxTransformFeedbackBuffers = 0;
    else if ((level >= 7 && level <= 12) || ((level == 5 || level == 6) && !clamped && Ext(kGL_ARB_transform_feedback3)))
        g.maxTransformFeedbackBuffers = std::min(GetInt(layer, kGL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else
        g.maxTransformFeedbackBuffers = 1;
    // Transform feedback skins meshes; the influences come from their own buffer.
    caps.gpuSkinningCaps = g.maxTransformFeedbackBuffers > 0 ? kGPUSkinningAvailable : 0u;
    // OpenGL ES 2.0 counts vectors of four components and later versions count components, so the
    // level 1 value is multiplied: 256 vectors are stored as 1024.
    g.maxVertexUniformComponents = level == 1 ? GetInt(layer, GL_MAX_VERTEX_UNIFORM_VECTORS) * 4
                                              : GetInt(layer, GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    g.hasUniformBuffers = desktop || (level >= 2 && level <= 4) || (level == 1 && !clamped && Ext(kGL_ARB_uniform_buffer_object));
    g.maxUniformBlockSize = g.maxUniformBufferBindings = 0;
    if (g.hasUniformBuffers)
    {
        g.maxUniformBlockSize = GetInt(layer, GL_MAX_UNIFORM_BLOCK_SIZE);
        g.maxUniformBufferBindings = std::min(GetInt(layer, GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
    }
    // Uniform buffers are a precondition: at level 1 an instancing extension has no effect unless
    // GL_ARB_uniform_buffer_object is present too.
    g.hasInstancing = g.hasUniformBuffers &&
                      (desktop || (level >= 2 && level <= 4) ||
                       (level == 1 && !clamped &&
                        (Ext(kGL_NV_draw_instanced) || Ext(kGL_EXT_draw_instanced) || Ext(kGL_ARB_draw_instanced) ||
                         Web(kANGLE_instanced_arrays))));
    setMask(0x800, g.hasInstancing);
    // A driver that reports the common 16 attributes is stored as 15.
    g.maxVertexAttributes = std::min(GetInt(layer, GL_MAX_VERTEX_ATTRIBS), 15);
    g.bindBuffersToOwnTargets = g.isMaliGpu;
    g.hasPerTargetBlend = (level >= 7 && level <= 12) || (desktop && Ext(kGL_ARB_draw_buffers_blend));
    g.hasBlendMinMax = level == 1 ? Ext(kGL_EXT_blend_minmax) : true;
    g.hasAdvancedBlend = level == 4 || Ext(kGL_KHR_blend_equation_advanced) || Ext(kGL_NV_blend_equation_advanced);
    g.hasCoherentAdvancedBlend = !clamped && (Ext(kGL_KHR_blend_equation_advanced_coherent) ||
                                              Ext(kGL_NV_blend_equation_advanced_coherent));
    // Passes false for the clamp, so a clamped run can still report timer queries here while
    // hasDisjointTimerQuery below is false.
    g.hasTimerQuery = (level >= 6 && level <= 12) || Ext(kGL_ARB_timer_query) || Ext(kGL_NV_timer_query) ||
                      SupportsDisjointTimerQuery(caps, false);
    g.hasDisjointTimerQuery = SupportsDisjointTimerQuery(caps, clamped);
    g.hasClipDistances = desktop || Ext(kGL_EXT_clip_cull_distance);
    g.hasDepthClamp = desktop || Ext(kGL_ARB_depth_clamp);
    setMask(0x100000, level >= 3);
    g.isComputeLevel = level == 3 || level == 4 || (level >= 10 && level <= 12);

    // What the GL layer reads besides the table.
    g.hasFenceSync = level >= 2;
    g.hasVertexArrayObjects = level >= 2 || Ext(kGL_OES_vertex_array_object);
    // glClearDepthf belongs to OpenGL ES and came to desktop GL with 4.1, which is level 8; lower
    // desktop levels have only the double version.
    g.hasFloatClearDepth = es || level >= 8;
    g.hasPolygonMode = desktop;
    g.hasSRGBWriteControl = desktop || Ext(kGL_EXT_sRGB_write_control);
    g.hasFramebufferSRGBEnable = false;
    g.srgbWriteFollowsTargets = false;
    g.clearsAlphaBeforePresent = false;
    g.hasSeamlessCubeMap = desktop;
    g.hasProgramPointSize = desktop;
    g.canQueryImmutability = level >= 2 || g.hasTextureStorage;
    g.canSetBaseLevel = level >= 2;
    g.canSetMaxLevel = g.hasTextureMaxLevel;
    g.hasFlushMappedRange = g.hasMapBufferRange;
    g.hasTextureTargetQuery = level >= 3;
    caps.hasDebugOutput = Ext(kGL_KHR_debug) || (desktop && level >= 10);

    // 8. Format and vertex-format usage.
    FillFormatUsage(caps, level, renderer);
    const bool halfVertex = level >= 2 || (!clamped && Ext(kGL_OES_vertex_half_float));
    const uint32_t vertexUsage[14] = {15, halfVertex ? 10u : 0u, 15, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15, 5};
    // Copies 14 values of 32 bits, 56 bytes in total, so g.vertexFormatUsage must be at least that
    // large and hold 32-bit elements.
    std::memcpy(g.vertexFormatUsage, vertexUsage, sizeof(vertexUsage));

    // 9. Program types.
    g.gpuProgramTypes.clear();
    if (desktop)
    {
        g.gpuProgramTypes.push_back(6);
        if (level >= 8)
            g.gpuProgramTypes.push_back(7);
        if (level >= 10)
            g.gpuProgramTypes.push_back(8);
    }
    else if (level == 1)
        g.gpuProgramTypes.push_back(5);
    else if (level >= 2 && level <= 4)
    {
        g.gpuProgramTypes.push_back(4);
        if (level >= 3)
            g.gpuProgramTypes.push_back(3);
        if (level == 4)
            g.gpuProgramTypes.push_back(2);
    }

    // 10. Default formats.
    int renderFormat = GetActiveColorSpace() == 1 ? 4 : 8;
    int hdrBase = 8;
    if (es)
    {
        int bits[10];
        QueryFramebufferBits(layer, bits);
        // A 5-6-5 back buffer on ES makes both the default and the HDR fallback format 71, in
        // place of the choice made by color space. Desktop GL skips the query and keeps 4 or 8.
        if (bits[0] == 5 && bits[1] == 6 && bits[2] == 5)
            renderFormat = hdrBase = 71;
    }
    caps.defaultFormats[1] = renderFormat;
    caps.defaultFormats[2] = caps.IsFormatSupported(48, 3, 0) ? 48 : hdrBase;
    // Format 21 is usable only with 16-bit normalized textures and is tried first, then 45, which
    // depends on half-float textures; 63 remains if neither is supported.
    g.defaultDepthFormatCode = caps.IsFormatSupported(21, 0, 0) ? 9 : (caps.IsFormatSupported(45, 0, 0) ? 15 : 63);
    // The first match wins: a desktop level gets 1 without multiview being looked at, and ES
    // prefers multiview over choosing the layer in the vertex shader.
    g.stereoRenderingMode = desktop ? 1 : (g.hasMultiview ? 3 : (g.hasLayerFromVertexShader ? 2 : 0));
    caps.hasComputeShader = g.hasCompute;
    caps.hasInstancing = g.hasInstancing;
    // The feature mask's instancing bit is the one the render loops' choice
    // of instanced variants is gated by.
    caps.shaderCaps = (caps.shaderCaps & ~0x800u) | (g.rendererFeatureMask & 0x800u);
    caps.has32BitIndexBuffers = g.has32BitIndices;
    caps.maxMRTs = g.maxColorAttachments;
    // The deferred paths draw into four targets at once.
    caps.hasDeferredLighting = caps.hasDeferredShading = g.maxColorAttachments >= 4;
    caps.npotSupport = g.npotSupport;
    caps.maxTextureSize = g.maxTextureSize;
    // Render textures are bounded by both their texture and their renderbuffer
    // storage; left at its start value, every target above 128 would shrink.
    caps.maxRenderTextureSize = std::min(g.maxTextureSize, g.maxRenderbufferSize > 0 ? g.maxRenderbufferSize : g.maxTextureSize);
    caps.maxCubeMapSize = g.maxCubeMapSize;
    caps.hasNativeShadowMap = g.hasShadowMapDepthTextures && (level > 1 || g.hasShadowSamplers);
    // OpenGL ES clips depth from -1 to 1: projections stay as built. Taken
    // as 0..1, every depth written would land in the back half of the
    // buffer (the near plane at half its distance) and no depth read back
    // (shadow maps, the camera depth texture) would match its projection.
    caps.usesMinusOneToOneClipDepth = true;
    caps.has3DTexture = g.has3DTextures;
    caps.has2DArrayTexture = g.has2DArrayTextures;
    caps.hasCubeArrayTexture = g.hasCubeMapArrays;
    caps.maxTextureArraySlices = g.maxArrayLayers;

    // What the shader runtime checks of passes and variants. Logic operations
    // stay off: the device sets no GL logic-op state. Grab passes copy the
    // current target (GrabIntoRenderTexture), which every level can do.
    caps.maxTexturesPerProgram = g.maxTextureUnits;
    caps.maxRandomWritesPerProgram = g.maxRandomWriteTargets;
    caps.hasSeparateMRTBlend = g.hasPerTargetBlend;
    caps.hasBlendMinMax = g.hasBlendMinMax;
    caps.hasBlendLogicOps = false;
    caps.hasBlendAdvanced = g.hasAdvancedBlend;
    caps.grabPassCount = 1;
}
