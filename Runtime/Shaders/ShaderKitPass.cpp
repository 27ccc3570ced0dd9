/*
 * Holds a pass's render state and programs and puts them on the device. A state value is either a
 * constant or the id of a property, which ResolveShaderFloatValue looks up in a material sheet and
 * a global sheet. Blend, depth, raster and stencil states built from the resolved values are
 * cached under a state key, so that ApplyPass can look them up. ApplyPass has SelectSubPrograms
 * choose a variant per stage, retrying without those that fail, then sets the shaders and after
 * them the device states. FillFrom and the SetProgram calls have to be done before a normal pass
 * is applied.
 */
#include <algorithm>
#include <atomic>
#include <cstring>

#include <xxhash.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderValueResolution.h"

namespace
{
    const uint32_t kStateHashSeed = 0x8F37154Bu;
    // A GLSL fragment program cannot run without a vertex program.
    const int32_t kGlslProgramKind = kGpuProgramKindGLES;
    const int32_t kMaxSelectionRestarts = 10;

    std::atomic<GrabPassApplyFunction> s_GrabPassApply{nullptr};

    int32_t Truncate(float value) { return TruncateShaderValue(value); }

    // Truncates first and clamps after: with limits 0 and 7, 7.9 gives 7, while -3 and NaN give 0.
    // The limits have to fit in a byte.
    uint8_t Clamped(float value, int32_t low, int32_t high)
    {
        return (uint8_t)std::clamp(Truncate(value), low, high);
    }

    // A name of -1 marks a constant. For a property the stored number is dropped, because
    // resolving it never reads that number.
    ShaderFloatValue FromSerialized(const SerializedShaderFloatValue& value)
    {
        ShaderFloatValue out;
        out.name = value.name;
        out.val = value.name == -1 ? value.val : 0.0f;
        return out;
    }

    void FromSerialized(const SerializedStencilOp& op, ShaderKitPassState::StencilOp& out)
    {
        out.comp = FromSerialized(op.comp);
        out.pass = FromSerialized(op.pass);
        out.fail = FromSerialized(op.fail);
        out.zFail = FromSerialized(op.zFail);
    }

    // An op with a value tied to a property is never default, even if that value would resolve to
    // 8 or 0.
    bool IsDefaultOp(const ShaderKitPassState::StencilOp& op)
    {
        return op.comp.name == -1 && op.pass.name == -1 && op.fail.name == -1 && op.zFail.name == -1 && op.comp.val == 8.0f &&
               op.pass.val == 0.0f && op.fail.val == 0.0f && op.zFail.val == 0.0f;
    }

    const ShaderPropertySheet* GlobalProperties()
    {
        const GlobalShaderState* global = GlobalShaderState::Get();
        return global != nullptr ? &global->properties : nullptr;
    }
}

// Casting NaN or a float outside the int range is undefined in C++, hence the tests. 2147483520 is
// the largest float below 2^31 and already becomes INT32_MAX; 2.9 gives 2 and -2.9 gives -2.
int32_t TruncateShaderValue(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)value;
}

// A property that cannot be resolved counts as 0 and is not reported; value.val is used for
// constants only.
float ResolveShaderFloatValue(const ShaderFloatValue& value, const ShaderPropertySheet* material, const ShaderPropertySheet* context)
{
    if (value.name == -1)
        return value.val;
    const ShaderValueRef found = ResolveFloatValue(material, context, value.name);
    if (found.value == nullptr || found.source == kShaderValueNotFound || found.source == kShaderValueNoName)
        return 0.0f;
    float out;
    std::memcpy(&out, found.value, sizeof(out));
    return out;
}

// The release store pairs with the acquire load in ApplyPass, so what was written before the
// function was installed is visible to the thread that calls it. Null turns the grab off.
void SetGrabPassApplyFunction(GrabPassApplyFunction function)
{
    s_GrabPassApply.store(function, std::memory_order_release);
}

// The pass state.

ShaderKitPassState::ShaderKitPassState() : stateProperties(kMemShader)
{
    for (auto& target : blend)
    {
        for (ShaderFloatValue& value : target)
            value = ShaderFloatValue();
    }
    // These values stay in force where FillFrom is not called, as in a grab pass.
    zClip.val = 1.0f;
    stencilReadMask.val = 255.0f;
    stencilWriteMask.val = 255.0f;
}

ShaderKitPassState::~ShaderKitPassState()
{
    for (ShaderKitProgram*& program : programs)
        if (program != nullptr)
        {
            program->Release();
            program = nullptr;
        }
}

void ShaderKitPassState::FillFrom(const SerializedShaderState& state, bool shadowCaster)
{
    for (int rt = 0; rt < kRenderTargets; ++rt)
    {
        const SerializedShaderRTBlendState& b = state.rtBlend[rt];
        blend[rt][kSrcBlend] = FromSerialized(b.srcBlend);
        blend[rt][kDstBlend] = FromSerialized(b.destBlend);
        blend[rt][kSrcBlendAlpha] = FromSerialized(b.srcBlendAlpha);
        blend[rt][kDstBlendAlpha] = FromSerialized(b.destBlendAlpha);
        blend[rt][kBlendOp] = FromSerialized(b.blendOp);
        blend[rt][kBlendOpAlpha] = FromSerialized(b.blendOpAlpha);
        blend[rt][kColorMask] = FromSerialized(b.colMask);
    }
    separateBlend = state.rtSeparateBlend;
    alphaToMask = FromSerialized(state.alphaToMask);
    zWrite = FromSerialized(state.zWrite);
    zTest = FromSerialized(state.zTest);
    culling = FromSerialized(state.culling);
    offsetUnits = FromSerialized(state.offsetUnits);
    offsetFactor = FromSerialized(state.offsetFactor);
    zClip = FromSerialized(state.zClip);
    stencilReadMask = FromSerialized(state.stencilReadMask);
    stencilWriteMask = FromSerialized(state.stencilWriteMask);
    FromSerialized(state.stencilOp, stencilOp);
    FromSerialized(state.stencilOpFront, stencilOpFront);
    FromSerialized(state.stencilOpBack, stencilOpBack);
    stencilRef = FromSerialized(state.stencilRef);
    gpuProgramID = state.gpuProgramID;
    // Shadow casters bias their depth by the light's settings instead.
    if (shadowCaster && offsetUnits.name == -1 && offsetFactor.name == -1 && offsetUnits.val == 1.0f && offsetFactor.val == 1.0f)
    {
        // Only the exact constant pair 1 and 1 is cleared; 1 and 2, or an offset tied to a
        // property, stays as written.
        offsetUnits.val = 0.0f;
        offsetFactor.val = 0.0f;
    }
}

// Key 0 is also what ComputeStateKey returns for an empty id list. No material is given, so
// properties resolve from the globals alone. As the first set in the list, it is the one ApplyPass
// falls back on for an unknown key.
void ShaderKitPassState::FinishProgramSetup()
{
    AddDeviceStateSet(0, nullptr, GlobalProperties());
}

void ShaderKitPassState::CreateDeviceStates(GfxDevice& device, const ShaderPropertySheet* m, const ShaderPropertySheet* c,
                                            DeviceStateSet& out) const
{
    GfxBlendState blendDesc;
    // Without separate blending only target 0 is filled in; the others keep what GfxBlendState
    // starts with.
    const int targets = separateBlend ? kRenderTargets : 1;
    for (int rt = 0; rt < targets; ++rt)
    {
        GfxRenderTargetBlend& t = blendDesc.renderTargets[rt];
        t.srcBlend = Clamped(ResolveShaderFloatValue(blend[rt][kSrcBlend], m, c), 0, 10);
        t.dstBlend = Clamped(ResolveShaderFloatValue(blend[rt][kDstBlend], m, c), 0, 10);
        t.srcBlendAlpha = Clamped(ResolveShaderFloatValue(blend[rt][kSrcBlendAlpha], m, c), 0, 10);
        t.dstBlendAlpha = Clamped(ResolveShaderFloatValue(blend[rt][kDstBlendAlpha], m, c), 0, 10);
        t.blendOp = Clamped(ResolveShaderFloatValue(blend[rt][kBlendOp], m, c), 0, 35);
        t.blendOpAlpha = Clamped(ResolveShaderFloatValue(blend[rt][kBlendOpAlpha], m, c), 0, 35);
        t.writeMask = Clamped(ResolveShaderFloatValue(blend[rt][kColorMask], m, c), 0, 15);
    }
    blendDesc.separateMRTBlend = separateBlend ? 1 : 0;
    blendDesc.alphaToMask = ResolveShaderFloatValue(alphaToMask, m, c) != 0.0f ? 1 : 0;

    GfxDepthState depthDesc;
    depthDesc.depthWrite = ResolveShaderFloatValue(zWrite, m, c) != 0.0f ? 1 : 0;
    depthDesc.depthFunc = Clamped(ResolveShaderFloatValue(zTest, m, c), 0, 8);

    GfxRasterState rasterDesc;
    rasterDesc.cullMode = Clamped(ResolveShaderFloatValue(culling, m, c), 0, 2);
    rasterDesc.depthBias = Truncate(ResolveShaderFloatValue(offsetUnits, m, c));
    rasterDesc.slopeScaledDepthBias = ResolveShaderFloatValue(offsetFactor, m, c);
    rasterDesc.depthClip = Clamped(ResolveShaderFloatValue(zClip, m, c), 0, 1);

    GfxStencilState stencilDesc;
    // The masks keep their low eight bits instead of being clamped: -1 becomes 255 and 256 becomes
    // 0.
    stencilDesc.readMask = (uint8_t)Truncate(ResolveShaderFloatValue(stencilReadMask, m, c));
    stencilDesc.writeMask = (uint8_t)Truncate(ResolveShaderFloatValue(stencilWriteMask, m, c));
    // The per-face ops apply unless the two-sided one differs from the default. The choice depends
    // on cullMode, which has to be resolved by now. With cull mode 1 the back face takes stencilOp
    // and the front keeps stencilOpFront.
    const StencilOp* front = &stencilOpFront;
    const StencilOp* back = &stencilOpBack;
    if (!IsDefaultOp(stencilOp))
    {
        // The two-sided block serves every face the cull mode keeps.
        if (rasterDesc.cullMode == 0)
            front = back = &stencilOp;
        else if (rasterDesc.cullMode == 1)
            back = &stencilOp;
        else
            front = &stencilOp;
    }
    // A face with the default op adds nothing to the description. There is one enable flag, so a
    // single face with another op turns the stencil on.
    if (!IsDefaultOp(*front))
    {
        stencilDesc.stencilFuncFront = Clamped(ResolveShaderFloatValue(front->comp, m, c), 0, 8);
        stencilDesc.stencilPassOpFront = Clamped(ResolveShaderFloatValue(front->pass, m, c), 0, 7);
        stencilDesc.stencilFailOpFront = Clamped(ResolveShaderFloatValue(front->fail, m, c), 0, 7);
        stencilDesc.stencilZFailOpFront = Clamped(ResolveShaderFloatValue(front->zFail, m, c), 0, 7);
        stencilDesc.stencilEnable = 1;
    }
    if (!IsDefaultOp(*back))
    {
        stencilDesc.stencilFuncBack = Clamped(ResolveShaderFloatValue(back->comp, m, c), 0, 8);
        stencilDesc.stencilPassOpBack = Clamped(ResolveShaderFloatValue(back->pass, m, c), 0, 7);
        stencilDesc.stencilFailOpBack = Clamped(ResolveShaderFloatValue(back->fail, m, c), 0, 7);
        stencilDesc.stencilZFailOpBack = Clamped(ResolveShaderFloatValue(back->zFail, m, c), 0, 7);
        stencilDesc.stencilEnable = 1;
    }

    out.blend = device.CreateBlendState(&blendDesc);
    out.depth = device.CreateDepthState(&depthDesc);
    out.raster = device.CreateRasterState(&rasterDesc);
    out.stencil = device.CreateStencilState(&stencilDesc);
}

// Returns true only if a new set was made. A known key returns at once without comparing values,
// so the key has to stand for the resolved values. Without a device nothing is stored, and the
// same key can be added later.
bool ShaderKitPassState::AddDeviceStateSet(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* context)
{
    for (const DeviceStateSet& set : deviceStateSets)
        if (set.key == key)
            return false;
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return false;
    DeviceStateSet set;
    set.key = key;
    CreateDeviceStates(*device, material, context, set);
    deviceStateSets.push_back(set);
    return true;
}

// A null program or a stage out of range is ignored. An unusable program leaves the current one in
// place and only sets programBroken.
void ShaderKitPassState::SetProgram(int32_t stage, ShaderKitProgram* program)
{
    if (program == nullptr || stage < 0 || stage >= kShaderKitStageCount)
        return;
    if (!program->IsUsable())
    {
        programBroken = true;
        return;
    }
    // Adding the new reference before releasing the old one means that setting the same program
    // again cannot drop its last reference.
    program->AddRef();
    if (programs[stage] != nullptr)
        programs[stage]->Release();
    programs[stage] = program;
    // excludedLock is taken before the program's own lock, as in MergeExcludedSets; reversing the
    // order in one place could deadlock.
    excludedLock.WriteLock();
    program->LockExcludedSets();
    for (const ShaderKeywordSet& set : program->GetExcludedSets())
        if (std::find(excluded.begin(), excluded.end(), set) == excluded.end())
            excluded.push_back(set);
    program->UnlockExcludedSets();
    excludedLock.WriteUnlock();
}

// Takes no lock itself: the caller has to hold excludedLock for writing, as MergeExcludedSets
// does.
void ShaderKitPassState::AddExcluded(const ShaderKeywordSet& keywords)
{
    if (std::find(excluded.begin(), excluded.end(), keywords) == excluded.end())
        excluded.push_back(keywords);
}

// Gathers the sets that SelectSubPrograms added to the single programs, so that one list speaks
// for the whole pass.
void ShaderKitPassState::MergeExcludedSets()
{
    excludedLock.WriteLock();
    for (ShaderKitProgram* program : programs)
    {
        if (program == nullptr)
            continue;
        program->LockExcludedSets();
        for (const ShaderKeywordSet& set : program->GetExcludedSets())
            AddExcluded(set);
        program->UnlockExcludedSets();
    }
    excludedLock.WriteUnlock();
}

namespace
{
    // Takes variant 0 of each stage from the first pass of the error shader's first usable
    // sub-shader. Whatever is absent stays null, so callers still have to test every stage.
    void ChooseErrorPrograms(ShaderKitSubProgram** out)
    {
        for (int s = 0; s < kShaderKitStageCount; ++s)
            out[s] = nullptr;
        Shader* error = Shader::GetErrorShader();
        const ShaderKitShader* kit = error != nullptr ? error->GetShaderKitShader() : nullptr;
        if (kit == nullptr || kit->GetSubShaderCount() == 0)
            return;
        // The count is at least 1 here, as std::clamp needs an upper limit that is not below the
        // lower one. An index of -1 becomes 0.
        const int32_t first = std::clamp(kit->firstUsableSubShader, 0, kit->GetSubShaderCount() - 1);
        const ShaderKitSubShader& sub = kit->GetSubShader(first);
        if (sub.GetPassCount() == 0)
            return;
        const ShaderKitPass* pass = sub.GetPass(0);
        for (int s = 0; s < kShaderKitStageCount; ++s)
        {
            ShaderKitProgram* program = pass->state.GetProgram(s);
            if (program == nullptr || program->GetVariantCount() == 0)
                continue;
            out[s] = program->GetVariant(0);
            out[s]->EnsureGpuProgram();
        }
    }
}

// Fills out with one variant per stage, null where the pass has no program. The result is
// kShaderKitProgramsChosen, kShaderKitErrorPrograms when out holds error programs to draw with, or
// kShaderKitSkipPass when failed variants left the pass unusable.
int32_t ShaderKitPassState::SelectSubPrograms(Shader* owner, ShaderKitPass& pass, ShaderKitSubProgram** out,
                                              const GlobalShaderState& context)
{
    (void)pass;
    const ShaderKeywordSet& keywords = context.keywords;
    int32_t restarts = 0;
    bool missing = false;
    int32_t errorResult = kShaderKitErrorPrograms;
    bool takeErrorPath = false;
    // Both kinds of retry below raise the same counter, which limits the loop to ten retries.
    for (;;)
    {
        for (int s = 0; s < kShaderKitStageCount; ++s)
            out[s] = nullptr;
        bool restart = false;
        for (int s = 0; s < kShaderKitStageCount && !restart; ++s)
        {
            if (programs[s] == nullptr)
                continue;
            ShaderKeywordSet failed;
            int32_t status = 0;
            ShaderKitSubProgram* chosen = programs[s]->GetSubProgram(keywords, &failed, status);
            if (status == 2)
            {
                // Status 2 reports a failed variant. The requested keywords and the failed set go
                // to every stage's program, because all stages are chosen again together.
                for (ShaderKitProgram* program : programs)
                    if (program != nullptr)
                    {
                        program->AddExcludedSet(keywords);
                        program->AddExcludedSet(failed);
                    }
                for (int k = 0; k < kShaderKitStageCount; ++k)
                    out[k] = nullptr;
                ++restarts;
                if (restarts < kMaxSelectionRestarts)
                {
                    restart = true;
                    break;
                }
                // Too many failures: no further restart, but the remaining stages are still
                // visited and the clean-up below still runs.
                missing = true;
                continue;
            }
            out[s] = chosen;
        }
        if (restart)
            continue;
        if (restarts == 0)
            break;
        // Failed variants leave their programs; the pass is retried with
        // what remains.
        MergeExcludedSets();
        bool hasFailedVariant = false;
        for (ShaderKitProgram* program : programs)
            if (program != nullptr && program->HasVariantIn(excluded))
                hasFailedVariant = true;
        if (hasFailedVariant)
        {
            for (ShaderKitProgram* program : programs)
                if (program != nullptr)
                {
                    // The pointers in out were chosen before this removal. The retry and the error
                    // path both clear out first, so none of them is handed on.
                    program->RemoveVariantsIn(excluded);
                    if (!program->IsUsable())
                        programBroken = true;
                }
            missing = missing || programBroken;
            if (restarts < kMaxSelectionRestarts)
            {
                ++restarts;
                continue;
            }
            takeErrorPath = true;
            errorResult = kShaderKitSkipPass;
            break;
        }
        // Nothing is left to remove. An error from here on skips the pass instead of drawing it
        // with error programs.
        errorResult = kShaderKitSkipPass;
        if (programBroken || missing)
            takeErrorPath = true;
        break;
    }
    if (!takeErrorPath)
    {
        if (out[kShaderKitVertexStage] != nullptr)
            return kShaderKitProgramsChosen;
        // Without a vertex program, a fragment program of this kind leads to the error path. If no
        // variant failed before, errorResult is still kShaderKitErrorPrograms, so the pass draws
        // with the error programs.
        const ShaderKitSubProgram* fragment = out[kShaderKitFragmentStage];
        if (fragment != nullptr && fragment->gpuProgram != nullptr && fragment->gpuProgram->m_Kind == kGlslProgramKind)
            takeErrorPath = true;
        else
            return kShaderKitProgramsChosen;
    }
    ChooseErrorPrograms(out);
    if (errorResult == kShaderKitErrorPrograms)
        Shader::QueueErrorShaderSwitch(owner);
    else
        Shader::QueueSubShaderRecheck(owner);
    return errorResult;
}

// Appends the property ids behind the device states to both lists, without duplicates. Their order
// matters wherever a list is given to ComputeStateKey, which hashes the values in list order.
void ShaderKitPassState::CollectStateProperties(const ShaderPropertySheet* shaderSheet, dynamic_array<int32_t>& shaderIds)
{
    auto note = [&](const ShaderFloatValue& value) {
        const int32_t id = value.name;
        if (id == -1 || FastPropertyName::IsBuiltinId(id))
            return;
        if (std::find(stateProperties.begin(), stateProperties.end(), id) == stateProperties.end())
            stateProperties.push_back(id);
        // A property without a float in the shader's sheet, or a missing sheet, sets dynamicFlag;
        // nothing here clears it again.
        if (shaderSheet == nullptr || shaderSheet->FindFloatIndex(id) < 0)
            dynamicFlag = true;
    };
    const int targets = separateBlend ? kRenderTargets : 1;
    for (int rt = 0; rt < targets; ++rt)
        for (const ShaderFloatValue& value : blend[rt])
            note(value);
    note(alphaToMask);
    for (const ShaderFloatValue* value : {&zWrite, &zTest, &culling, &offsetUnits, &offsetFactor, &zClip, &stencilReadMask,
                                          &stencilWriteMask})
        note(*value);
    // stencilRef is not collected: it is no part of the device state objects, and ApplyPass
    // resolves it on each call.
    for (const StencilOp* op : {&stencilOp, &stencilOpFront, &stencilOpBack})
    {
        note(op->comp);
        note(op->pass);
        note(op->fail);
        note(op->zFail);
    }
    for (int32_t id : stateProperties)
        if (std::find(shaderIds.begin(), shaderIds.end(), id) == shaderIds.end())
            shaderIds.push_back(id);
}

// Hashes this object's address, the keyword words and, if there is a material, the parameter
// values of each stage's variant. Because of the address, a result is meaningful only in this
// process and while the object lives.
uint32_t ShaderKitPassState::ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                                                  const Shader* shader) const
{
    (void)shader;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const uint64_t identity = (uint64_t)(uintptr_t)this;
    bytes.resize_uninitialized(8 + sizeof(keywords.words));
    std::memcpy(bytes.data(), &identity, 8);
    std::memcpy(bytes.data() + 8, keywords.words, sizeof(keywords.words));
    for (ShaderKitProgram* program : programs)
    {
        if (program == nullptr || material == nullptr)
            continue;
        int32_t status = 0;
        ShaderKitSubProgram* sub = program->GetSubProgram(keywords, nullptr, status);
        if (sub == nullptr)
            continue;
        dynamic_array<uint8_t> values(kMemTempAlloc);
        PrepareParameterValuesFromSheet(*sub->parameters, *material, values);
        // Resizing may move the buffer, so the write position is kept as an offset and data() is
        // read again.
        const size_t at = bytes.size();
        bytes.resize_uninitialized(at + values.size());
        if (!values.empty())
            std::memcpy(bytes.data() + at, values.data(), values.size());
    }
    return XXH32(bytes.data(), bytes.size(), kStateHashSeed);
}

// The same values in the same id order give the same key. Raw float bits are hashed, so 0.0 and
// -0.0 give different input.
uint32_t ComputeStateKey(const dynamic_array<int32_t>& ids, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (ids.empty())
        return 0;
    const size_t bytes = ids.size() * 4;
    float stackValues[500];
    dynamic_array<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    // The limit is 2000 bytes: 499 ids take 1996 and stay on the stack, while 500 go to the heap.
    if (bytes >= sizeof(stackValues))
    {
        heapValues.resize_uninitialized(ids.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = ResolveShaderFloatValue(ShaderFloatValue{0.0f, ids[i]}, material, global);
    return XXH32(values, bytes, kStateHashSeed);
}

// The key has to be computed from the same two sheets, or ApplyPass would later find states built
// from other values.
void AddDeviceStateSetsForPasses(const std::vector<ShaderKitSubShader*>& subShaders, uint32_t key,
                                 const ShaderPropertySheet* material, const ShaderPropertySheet* context)
{
    for (ShaderKitSubShader* sub : subShaders)
        for (ShaderKitPass* pass : sub->passes)
            pass->state.AddDeviceStateSet(key, material, context);
}

// The pass.

ShaderKitPass::ShaderKitPass(ShaderKitPassKind passKind) : name(kMemShader), kind(passKind)
{
}

void ShaderKitPass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

int32_t ShaderKitPass::GetTag(int32_t tag) const
{
    const auto found = tags.find(tag);
    return found != tags.end() ? found->second : 0;
}

// Returns the vertex variant's input channel mask, or -1 if the pass is not a normal one, is
// skipped or has no vertex variant. The early returns come before any shader or state is set here,
// though the pass is already counted.
int32_t ShaderKitPass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material, const GlobalShaderState& context, Shader* owner,
                                 const GrabPassTextureMap* grabTextures, ShaderKitSubProgram** outPrograms,
                                 const ShaderRenderStateOverride* renderStateOverride)
{
    GfxDevice& device = GetGfxDevice();
    device.IncrementSetPassCount();
    if (kind == kShaderKitPassGrab)
    {
        // The grab writes its texture into the context the caller draws the
        // following passes with.
        if (GrabPassApplyFunction grab = s_GrabPassApply.load(std::memory_order_acquire))
            grab(*this, const_cast<GlobalShaderState&>(context), grabTextures);
    }
    if (kind != kShaderKitPassNormal)
    {
        if (outPrograms != nullptr)
            for (int s = 0; s < kShaderKitStageCount; ++s)
                outPrograms[s] = nullptr;
        return -1;
    }

    ShaderKitSubProgram* chosen[kShaderKitStageCount];
    // Only kShaderKitSkipPass stops here; after kShaderKitErrorPrograms the error variants in
    // chosen are bound like any others.
    if (state.SelectSubPrograms(owner, *this, chosen, context) == kShaderKitSkipPass)
    {
        if (outPrograms != nullptr)
            for (int s = 0; s < kShaderKitStageCount; ++s)
                outPrograms[s] = nullptr;
        return -1;
    }
    if (outPrograms != nullptr)
        for (int s = 0; s < kShaderKitStageCount; ++s)
            outPrograms[s] = chosen[s];

    const ShaderPropertySheet* globals = &context.properties;
    GpuProgram* gpuPrograms[kShaderKitStageCount];
    const GpuProgramParameters* layouts[kShaderKitStageCount];
    for (int s = 0; s < kShaderKitStageCount; ++s)
    {
        gpuPrograms[s] = chosen[s] != nullptr ? chosen[s]->gpuProgram : nullptr;
        layouts[s] = chosen[s] != nullptr ? chosen[s]->parameters : nullptr;
    }
    // A threadable device gets the parameter values read from the sheets at this point, together
    // with the programs. Patches and unresolved textures are gathered only while a display list is
    // recorded. Other devices are given just the programs and layouts.
    if (device.IsThreadable())
    {
        ShaderParamData data;
        GpuProgramValueLookup lookup;
        lookup.builtins = &device.GetBuiltinParamValues();
        lookup.material = material;
        lookup.global = globals;
        const bool recording = device.IsRecordingDisplayList();
        for (int s = 0; s < kShaderKitStageCount; ++s)
            if (layouts[s] != nullptr)
                PrepareParameterValues(*layouts[s], lookup, data.values[s], recording ? &data.patches[s] : nullptr,
                                       recording ? &data.unresolvedTexture : nullptr);
        const void* blocks[kShaderKitStageCount];
        for (int s = 0; s < kShaderKitStageCount; ++s)
            blocks[s] = layouts[s];
        static_cast<GfxThreadableDevice&>(device).SetShadersOnRenderThread(gpuPrograms, blocks, &data);
    }
    else
    {
        device.SetShadersMainThread(gpuPrograms, layouts);
    }
    device.ClearMatricesChangedFlags();

    const ShaderKitSubProgram* vertex = chosen[kShaderKitVertexStage];
    const int32_t result = vertex != nullptr ? vertex->inputChannelMask : -1;

    DeviceStateSet set;
    // A dynamic pass, or one without a cached set, builds its states anew on each apply.
    if (state.IsDynamic() || state.deviceStateSets.empty())
        state.CreateDeviceStates(device, material, globals, set);
    else
    {
        // The first set stands in when no cached key matches stateKey.
        set = state.deviceStateSets.front();
        for (const DeviceStateSet& candidate : state.deviceStateSets)
            if (candidate.key == stateKey)
            {
                set = candidate;
                break;
            }
    }
    int32_t stencilReference = Truncate(ResolveShaderFloatValue(state.stencilRef, material, globals));
    // The override comes after the lookup and before binding, so it replaces cached and fresh
    // states alike. It changes a local copy, and the cached set stays as it was.
    if (renderStateOverride != nullptr)
        ApplyRenderStateOverride(*renderStateOverride, set, stencilReference);
    device.SetBlendState(set.blend);
    device.SetDepthState(set.depth);
    device.SetRasterState(set.raster);
    // Without this flag only the reference value reaches the device, and set.stencil is not bound.
    if (context.bindsStencilState != 0)
        device.SetStencilState(set.stencil, stencilReference);
    else
        device.SetStencilReference((uint32_t)stencilReference);
    return result;
}

// Bit 1 replaces blend, 2 raster, 4 depth, and 8 stencil together with its reference. A mask of 9
// replaces blend and stencil and keeps depth and raster.
void ApplyRenderStateOverride(const ShaderRenderStateOverride& block, DeviceStateSet& states, int32_t& stencilRef)
{
    if (block.mask & 1)
        states.blend = block.blend;
    if (block.mask & 4)
        states.depth = block.depth;
    if (block.mask & 2)
        states.raster = block.raster;
    if (block.mask & 8)
    {
        states.stencil = block.stencil;
        stencilRef = block.stencilRef;
    }
}
