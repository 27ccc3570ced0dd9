/*
 * Turns state descriptions into shared, cached state objects and applies them to GL with as few
 * calls as it can. Equal descriptions yield the same pointer, so the Apply methods detect an
 * unchanged state by comparing pointers, and otherwise compare fields with the current object and
 * send the differences. Init must build the default objects before anything is applied, and the
 * layer must be set by then. The current pointers stand for what the context holds, so GL state
 * changed elsewhere has to be matched by a reset here.
 */
#include "Runtime/GfxDevice/opengles/StateCacheGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // Not owned: whoever sets it must clear it before the cache is destroyed.
    StateCacheGLES* s_CurrentStateCache = nullptr;

    // The key is the raw bytes of the value, padding included, so descriptions should be zeroed
    // before they are filled; otherwise equal ones could get separate objects.
    template<typename T>
    std::array<uint8_t, sizeof(T)> KeyOf(const T& value)
    {
        std::array<uint8_t, sizeof(T)> key;
        std::memcpy(key.data(), &value, sizeof(T));
        return key;
    }

    bool SameFactors(const GLBlendTargetState& a, const GLBlendTargetState& b)
    {
        return a.srcColor == b.srcColor && a.dstColor == b.dstColor && a.srcAlpha == b.srcAlpha && a.dstAlpha == b.dstAlpha;
    }
    bool SameEquations(const GLBlendTargetState& a, const GLBlendTargetState& b)
    {
        return a.colorOp == b.colorOp && a.alphaOp == b.alphaOp;
    }

    // target -1: the non-indexed calls.
    void ApplyEquation(CallLayerGLES& layer, const GLBlendTargetState& t, int target)
    {
        const GraphicsCapsGLES& g = layer.Caps().gles;
        GlesApi& api = layer.api;
        if ((t.mode & 1) && !g.hasBlendMinMax)
            return;
        // Advanced equations cover colour and alpha together, so only colorOp is passed and
        // alphaOp is ignored.
        if (t.mode & 2)
        {
            if (!g.hasAdvancedBlend)
                return;
            if (target < 0)
                api.glBlendEquation(t.colorOp);
            else if (api.glBlendEquationi != nullptr)
                api.glBlendEquationi((GLuint)target, t.colorOp);
            return;
        }
        if (target < 0)
            api.glBlendEquationSeparate(t.colorOp, t.alphaOp);
        else if (api.glBlendEquationSeparatei != nullptr)
            api.glBlendEquationSeparatei((GLuint)target, t.colorOp, t.alphaOp);
    }

    // Bit 3 is red, bit 2 green, bit 1 blue and bit 0 alpha: a mask of 9 writes red and alpha
    // only. A negative target sets all targets at once.
    void ApplyColorMask(CallLayerGLES& layer, uint8_t mask, int target)
    {
        const GLboolean r = (mask >> 3) & 1, g = (mask >> 2) & 1, b = (mask >> 1) & 1, a = mask & 1;
        if (target < 0)
            layer.api.glColorMask(r, g, b, a);
        else if (layer.api.glColorMaski != nullptr)
            layer.api.glColorMaski((GLuint)target, r, g, b, a);
    }

    // Cleared as a whole first because GetBlendState keys on every byte of it.
    GfxBlendDesc OpaqueBlend(uint8_t mask)
    {
        GfxBlendDesc desc;
        std::memset(&desc, 0, sizeof(desc));
        for (GfxBlendTargetDesc& t : desc.targets)
        {
            t.writeMask = mask;
            t.srcColor = t.srcAlpha = 1;
            t.dstColor = t.dstAlpha = 0;
        }
        return desc;
    }
}

StateCacheGLES* GetCurrentStateCacheGLES() { return s_CurrentStateCache; }
void SetCurrentStateCacheGLES(StateCacheGLES* cache) { s_CurrentStateCache = cache; }

// A miss leaves a null slot in the map, which is filled here once. Callers get a pointer owned by
// the cache and must not free it.
const GLBlendState* StateCacheGLES::GetBlendState(const GfxBlendDesc& desc)
{
    std::unique_ptr<GLBlendState>& slot = m_Blend[KeyOf(desc)];
    if (slot == nullptr)
    {
        slot = std::make_unique<GLBlendState>();
        ConvertBlendState(desc, *slot);
        // Alpha to coverage runs only with blending on.
        if (desc.alphaToMask != 0)
            slot->blendUsed = true;
    }
    return slot.get();
}

const DepthStateGLES* StateCacheGLES::GetDepthState(const GfxDepthDesc& desc)
{
    // A func of 0 has no comparison to translate and becomes GL_ALWAYS.
    const uint16_t glFunc = (uint16_t)(desc.func == 0 ? GL_ALWAYS : TranslateCompareFunction(desc.func));
    // Write takes the low byte, func the next and the GL function the top half: no write with func
    // 0 gives 0x02070000, as GL_ALWAYS is 0x0207.
    const uint32_t key = (uint32_t)desc.write | ((uint32_t)desc.func << 8) | ((uint32_t)glFunc << 16);
    std::unique_ptr<DepthStateGLES>& slot = m_Depth[key];
    if (slot == nullptr)
        slot = std::make_unique<DepthStateGLES>(DepthStateGLES{desc.write, desc.func, glFunc});
    return slot.get();
}

const GLStencilState* StateCacheGLES::GetStencilState(const GfxStencilDesc& desc)
{
    std::unique_ptr<GLStencilState>& slot = m_Stencil[KeyOf(desc)];
    if (slot == nullptr)
    {
        slot = std::make_unique<GLStencilState>();
        ConvertStencilState(desc, *slot);
    }
    return slot.get();
}

const RasterStateGLES* StateCacheGLES::GetRasterState(const GfxRasterDesc& desc)
{
    std::unique_ptr<RasterStateGLES>& slot = m_Raster[KeyOf(desc)];
    if (slot == nullptr)
        slot = std::make_unique<RasterStateGLES>(RasterStateGLES{desc});
    return slot.get();
}

// Cached objects are shared, so a variant is never made by editing one: the description is copied,
// changed and looked up again. Asking for the mask a state already has on every target returns the
// object for that same description.
const GLBlendState* StateCacheGLES::WithWriteMask(const GLBlendState& state, uint8_t mask)
{
    GfxBlendDesc desc = state.desc;
    for (GfxBlendTargetDesc& t : desc.targets)
        t.writeMask = mask;
    return GetBlendState(desc);
}

const DepthStateGLES* StateCacheGLES::WithDepthWrite(const DepthStateGLES& state, bool write)
{
    return GetDepthState(GfxDepthDesc{(uint8_t)(write ? 1 : 0), state.func});
}

const GLStencilState* StateCacheGLES::WithStencilWriteMask(const GLStencilState& state, uint8_t mask)
{
    GfxStencilDesc desc = state.desc;
    desc.writeMask = mask;
    return GetStencilState(desc);
}

// The defaults have to exist before ResetToDefaults copies them into the current pointers.
void StateCacheGLES::Init()
{
    noDepth = GetDepthState(GfxDepthDesc{0, 0});
    // The capability record has no driver flag against a zero colour mask,
    // so the colourless object is the plain one.
    noColorWrite = GetBlendState(OpaqueBlend(0));
    defaultBlend = GetBlendState(OpaqueBlend(15));
    GfxStencilDesc stencil;
    std::memset(&stencil, 0, sizeof(stencil));
    stencil.readMask = stencil.writeMask = 0xFF;
    stencil.frontFunc = stencil.backFunc = 8;
    defaultStencil = GetStencilState(stencil);
    GfxRasterDesc raster;
    std::memset(&raster, 0, sizeof(raster));
    raster.cullMode = 2;
    raster.depthClip = 1;
    defaultRaster = GetRasterState(raster);
    ResetToDefaults();
}

// Changes only the records and makes no GL call. The context must already be in these states, or
// later Apply calls will skip changes it still needs.
void StateCacheGLES::ResetToDefaults()
{
    currentDepth = noDepth;
    currentBlend = defaultBlend;
    currentStencil = defaultStencil;
    currentRaster = defaultRaster;
    scissorEnabled = false;
}

void StateCacheGLES::ApplyBlend(const GLBlendState* state, int renderTargetCount)
{
    if (state == nullptr || state == currentBlend)
        return;
    const GLBlendState* old = currentBlend != nullptr ? currentBlend : defaultBlend;
    currentBlend = state;
    CallLayerGLES& l = *layer;
    const bool separate = state->desc.separateMRTBlend != 0;
    // Switching between per-target and shared blending makes the old per-target values useless for
    // comparison, so everything is sent again. It is also true when old is null, which keeps the
    // tests below from dereferencing it.
    const bool modeChanged = old == nullptr || (old->desc.separateMRTBlend != 0) != separate;
    // Clamped to 1 to 8, the range used to index targets: 0 becomes 1 and 12 becomes 8.
    const int count = renderTargetCount < 1 ? 1 : (renderTargetCount > 8 ? 8 : renderTargetCount);
    if (state->blendUsed)
    {
        if (old == nullptr || !old->blendUsed)
            l.EnableCap(kGLCapBlend);
        // Factors and equations are sent only while blending is on, so an old state without
        // blending says nothing about what GL holds for them.
        const bool comparing = old != nullptr && old->blendUsed && !modeChanged;
        // With separate blending and 3 render targets this runs for indices 0 to 2; otherwise it
        // runs once, with target -1 selecting the non-indexed calls.
        const int targets = separate ? count : 1;
        for (int i = 0; i < targets; ++i)
        {
            const int target = separate ? i : -1;
            const GLBlendTargetState& t = state->targets[i];
            // The write mask matters with blending off too, so it is compared even when the old
            // state did not blend.
            if (modeChanged || old->desc.targets[i].writeMask != state->desc.targets[i].writeMask)
                ApplyColorMask(l, state->desc.targets[i].writeMask, target);
            if (!comparing || !SameFactors(old->targets[i], t))
            {
                if (target < 0)
                    l.api.glBlendFuncSeparate(t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha);
                else if (l.api.glBlendFuncSeparatei != nullptr)
                    l.api.glBlendFuncSeparatei((GLuint)target, t.srcColor, t.dstColor, t.srcAlpha, t.dstAlpha);
            }
            if (!comparing || !SameEquations(old->targets[i], t))
                ApplyEquation(l, t, target);
        }
    }
    else
    {
        if (old != nullptr && old->blendUsed)
            l.DisableCap(kGLCapBlend);
        // With blending off, target 0's mask is applied to all targets through the non-indexed
        // call.
        if (modeChanged || old->desc.targets[0].writeMask != state->desc.targets[0].writeMask)
            ApplyColorMask(l, state->desc.targets[0].writeMask, -1);
    }
    if (state->desc.alphaToMask != 0)
        l.EnableCap(kGLCapSampleAlphaToCoverage);
    else
        l.DisableCap(kGLCapSampleAlphaToCoverage);
}

void StateCacheGLES::ApplyDepth(const DepthStateGLES* state)
{
    if (state == nullptr || state == currentDepth)
        return;
    const DepthStateGLES* old = currentDepth;
    currentDepth = state;
    // Function and write flag are compared apart, so toggling depth writes alone costs one
    // glDepthMask call.
    if (old == nullptr || old->glFunc != state->glFunc)
        layer->api.glDepthFunc(state->glFunc);
    if (old == nullptr || old->write != state->write)
        layer->api.glDepthMask(state->write ? GL_TRUE : GL_FALSE);
}

void StateCacheGLES::ApplyStencil(const GLStencilState* state, int reference)
{
    // The reference value is not part of the cached object, so it is compared as well: the same
    // state with the reference going from 1 to 2 is still applied.
    if (state == nullptr || (state == currentStencil && reference == stencilReference))
        return;
    currentStencil = state;
    stencilReference = reference;
    layer->ApplyStencilState(state, reference);
}

void StateCacheGLES::ApplyRaster(const RasterStateGLES* state)
{
    if (state == nullptr || state == currentRaster)
        return;
    const RasterStateGLES* old = currentRaster;
    currentRaster = state;
    CallLayerGLES& l = *layer;
    const GfxRasterDesc& d = state->desc;
    if (old == nullptr || old->desc.cullMode != d.cullMode)
        l.ApplyCullMode(d.cullMode);
    // Depth clamp is the inverse of depth clipping, so the capability is off when depthClip is
    // set. Without support the setting is ignored.
    if (l.Caps().gles.hasDepthClamp && (old == nullptr || old->desc.depthClip != d.depthClip))
    {
        if (d.depthClip)
            l.DisableCap(kGLCapDepthClamp);
        else
            l.EnableCap(kGLCapDepthClamp);
    }
    // Both biases go through one GL call, so a change in either resends the pair, slope factor
    // first and constant units second. The capability is on when at least one is non-zero: a bias
    // of 0 with a slope of 1.5 still enables it.
    if (old == nullptr || old->desc.depthBias != d.depthBias || old->desc.slopeDepthBias != d.slopeDepthBias)
    {
        l.api.glPolygonOffset(d.slopeDepthBias, (float)d.depthBias);
        if (d.depthBias != 0 || d.slopeDepthBias != 0.0f)
            l.EnableCap(kGLCapPolygonOffsetFill);
        else
            l.DisableCap(kGLCapPolygonOffsetFill);
    }
}
