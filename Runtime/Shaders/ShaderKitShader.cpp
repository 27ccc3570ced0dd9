/*
 * Turns a serialized shader into its run-time form and decides which subshader serves each
 * rendering path. BuildShaderKitShader fills the property sheet, builds the subshaders, appends
 * copies of the fallback's subshaders and then removes what the device cannot run.
 * EvaluateSubShaders is a separate step for after the build, since it reads the light modes and
 * flags that RemoveUnsupportedPasses refreshes. Passes are reference counted because use-passes
 * and fallbacks share them between subshaders. The name lookup and the render pipeline tag are
 * process-wide state, the first atomic and the second under a mutex.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // While this is null, an unbaked search by name finds nothing.
    std::atomic<ShaderNameLookup> s_NameLookup{nullptr};
    std::mutex s_PipelineTagMutex;
    core::string s_RenderPipelineTag;

    // Returns a copy made under the lock, because SetShaderRenderPipelineTag can replace the
    // string once the lock is released.
    core::string CurrentRenderPipelineTag()
    {
        std::lock_guard<std::mutex> lock(s_PipelineTagMutex);
        return s_RenderPipelineTag;
    }

    // The returned pointer refers to the storage string, so it lasts only until that string is
    // changed or destroyed.
    const char* TagText(int32_t id, core::string& storage)
    {
        storage = GetShaderTagName(id);
        return storage.c_str();
    }

    // Changes only a to z, so the result does not depend on the locale.
    core::string UpperAscii(const core::string& text)
    {
        core::string out = text;
        for (char& c : out)
            if (c >= 'a' && c <= 'z')
                c = (char)(c - 'a' + 'A');
        return out;
    }

    void ReportBadQueue(const Shader* owner, const char* queueText)
    {
        const char* name = owner != nullptr ? owner->GetName() : "Unknown";
        ErrorStringWithInstanceID(FormatString("Shader %s uses undefined Queue: '%s'", name, queueText),
                                  owner != nullptr ? owner->GetInstanceID() : 0);
    }

    // Returns 0 for a missing tag, so callers cannot tell that apart from a stored value of 0.
    int32_t FindTagIn(const std::map<int32_t, int32_t>& tags, int32_t tag)
    {
        const auto found = tags.find(tag);
        return found != tags.end() ? found->second : 0;
    }

    // Accepts only an object whose type is exactly Shader; an id that resolves to nothing or to
    // another type gives null.
    Shader* ShaderFromId(int32_t id)
    {
        Object* object = InstanceIDToObjectThreadSafe(id, false);
        return object != nullptr && object->GetTypeRecord() == Shader::GetTypeStatic() ? static_cast<Shader*>(object) : nullptr;
    }

    void AddDependencyOnce(std::vector<int32_t>& dependencies, const Shader* shader)
    {
        const int32_t id = shader->GetInstanceID();
        if (std::find(dependencies.begin(), dependencies.end(), id) == dependencies.end())
            dependencies.push_back(id);
    }
}

// Light modes.

int32_t GetLightModeFromTagValue(int32_t valueId)
{
    // A pass without a LightMode tag counts as kLightModeAlways, whereas a value that matches no
    // known mode ends up as kLightModeNeverExecuted.
    if (valueId == 0)
        return kLightModeAlways;
    for (int32_t mode = 0; mode < kShaderPassLightModeCount; ++mode)
        if (GetPassLightModeTagID(mode) == valueId)
            return mode;
    return kLightModeNeverExecuted;
}

// Gives the bit of the rendering path a light mode belongs to, or -1 if it belongs to none or is
// out of range. Modes with the same bit stand or fall together: modes 2 and 3 both give bit 1, so
// RemoveUnsupportedPasses drops one when the other cannot run.
int32_t GetLightModePathBit(int32_t lightMode)
{
    static const int8_t kBits[kShaderPassLightModeCount] = {-1, 0, 1, 1, 2, 2, 3, 3, -1, -1, 4, -1, 5, -1, -1};
    return lightMode >= 0 && lightMode < kShaderPassLightModeCount ? kBits[lightMode] : -1;
}

// Works out lightMode and flags afresh from the tags, so repeated calls give the same result. The
// option texts are searched for a word in any letter case, so it may stand among others. Bit 1 of
// the value marks SOFTVEGETATION and bit 2 ONLYDIRECTIONAL.
void ShaderKitPass::EvaluateTags()
{
    lightMode = GetLightModeFromTagValue(GetTag(kShaderTagLightMode));
    flags = 0;
    core::string text;
    if (const int32_t options = GetTag(kShaderTagRequireOptions))
        if (UpperAscii(TagText(options, text)).find("SOFTVEGETATION") != core::string::npos)
            flags |= 1;
    if (const int32_t passFlags = GetTag(kShaderTagPassFlags))
        if (UpperAscii(TagText(passFlags, text)).find("ONLYDIRECTIONAL") != core::string::npos)
            flags |= 2;
}

bool ShaderKitPass::IsSupported() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A use-pass is only a reference to passes elsewhere; BuildShaderKitSubShader puts the
    // borrowed passes in its place.
    if (kind == kShaderKitPassUse)
        return false;
    if (kind == kShaderKitPassGrab)
        return caps.grabPassCount > 0;
    if (state.GetProgram(kShaderKitVertexStage) == nullptr || state.GetProgram(kShaderKitFragmentStage) == nullptr ||
        state.programBroken)
        return false;
    // Without separate blending only the entry for target 0 is checked.
    const int targets = state.separateBlend ? ShaderKitPassState::kRenderTargets : 1;
    if (state.separateBlend && !caps.hasSeparateMRTBlend)
        return false;
    // No material is known at this point, so a blend operation that comes from a property is
    // resolved from the global properties alone, as they stand now.
    const ShaderPropertySheet* globals = GlobalShaderState::Get() != nullptr ? &GlobalShaderState::Get()->properties : nullptr;
    for (int rt = 0; rt < targets; ++rt)
    {
        // The clamp keeps a property value outside the range from escaping the capability tests
        // below.
        const int32_t op = std::clamp(TruncateShaderValue(ResolveShaderFloatValue(state.blend[rt][ShaderKitPassState::kBlendOp], nullptr, globals)), 0, 35);
        const int32_t alphaOp =
            std::clamp(TruncateShaderValue(ResolveShaderFloatValue(state.blend[rt][ShaderKitPassState::kBlendOpAlpha], nullptr, globals)), 0, 35);
        if ((op == 3 || op == 4 || alphaOp == 3 || alphaOp == 4) && !caps.hasBlendMinMax)
            return false;
        if (op >= 5 && op <= 20 && !caps.hasBlendLogicOps)
            return false;
        // Operations from 21 up need the same operation for colour and alpha: 21 with 21 passes if
        // the device has them, 21 with 0 fails here, and 0 with 21 fails in the next test.
        if (op >= 21 && (!caps.hasBlendAdvanced || alphaOp != op))
            return false;
        if (op < 21 && alphaOp >= 21)
            return false;
    }
    return true;
}

// Subshaders.

ShaderKitSubShader::~ShaderKitSubShader()
{
    // Other subshaders may hold the same passes, so only this one's reference is given up.
    for (ShaderKitPass* pass : passes)
        pass->Release();
}

int32_t ShaderKitSubShader::GetTag(int32_t tag) const
{
    return FindTagIn(tags, tag);
}

// Shares the passes instead of duplicating them and takes a reference to each. The target must
// have no passes yet, because its list is replaced without a release. What Evaluate works out is
// reset, and it has to run on the copy before those fields mean anything.
void ShaderKitSubShader::CopyFrom(const ShaderKitSubShader& source)
{
    passes = source.passes;
    for (ShaderKitPass* pass : passes)
        pass->AddRef();
    lightModePassTable = source.lightModePassTable;
    tags = source.tags;
    lod = source.lod;
    castsShadows = source.castsShadows;
    shadowCasterPass = source.shadowCasterPass;
    pathMask = 0;
    hasForwardAdd = forwardBaseOnlyDirectional = forwardAddShadows = lightingPaths = false;
    queue = -1;
}

void ShaderKitSubShader::FindPassesByName(const char* passName, std::vector<ShaderKitPass*>& out) const
{
    for (ShaderKitPass* pass : passes)
        if (strcasecmp(pass->name.c_str(), passName) == 0)
        {
            // The caller receives a reference with each match and has to hand it on or release it.
            pass->AddRef();
            out.push_back(pass);
        }
}

// Returns false when the whole subshader is to be discarded, and the caller then deletes it.
// Besides removing passes that cannot run, it removes the others of the same rendering path, and
// it leaves the light mode table in step with the shortened list.
bool ShaderKitSubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    if (passes.empty())
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    std::vector<int32_t> removedModes;
    uint32_t removedBits = 0;
    bool removedAny = false;
    for (size_t i = 0; i < passes.size();)
    {
        ShaderKitPass* pass = passes[i];
        // Comes first because the light mode is used below, both for the removed passes and for
        // those that stay.
        pass->EvaluateTags();
        if (pass->IsSupported())
        {
            ++i;
            continue;
        }
        const int32_t lightModeTag = pass->GetTag(kShaderTagLightMode);
        // A pass with no LightMode tag or with one of the vertex modes cannot be spared, so its
        // failure ends the whole subshader. Passes erased so far have already been released.
        if (lightModeTag == 0 || lightModeTag == kShaderTagVertex || lightModeTag == kShaderTagVertexLM ||
            lightModeTag == kShaderTagVertexLMRGBM)
            return false;
        removedModes.push_back(pass->lightMode);
        const int32_t bit = GetLightModePathBit(pass->lightMode);
        if (bit >= 0)
            removedBits |= 1u << bit;
        pass->Release();
        // The next pass moves into position i, so the index is not advanced.
        passes.erase(passes.begin() + (ptrdiff_t)i);
        removedAny = true;
    }
    if (removedAny)
    {
        // The rest of the same rendering path cannot run without them.
        for (size_t i = 0; i < passes.size();)
        {
            ShaderKitPass* pass = passes[i];
            const int32_t bit = GetLightModePathBit(pass->lightMode);
            // Modes without a path bit are covered by this comparison alone. For example, if mode
            // 2 was removed, removedBits is 0b10 and passes of modes 2 and 3 both go.
            const bool sameMode = std::find(removedModes.begin(), removedModes.end(), pass->lightMode) != removedModes.end();
            if (sameMode || (bit >= 0 && (removedBits & (1u << bit)) != 0))
            {
                pass->Release();
                passes.erase(passes.begin() + (ptrdiff_t)i);
            }
            else
                ++i;
        }
        // Removal shifts the pass indices, so the table and the shadow caster index must be worked
        // out again.
        BuildLightModePassTable(*this);
        const int32_t casterValue = GetPassLightModeTagID(kLightModeShadowCaster);
        // Tag values count from 1 and table entries from 0: value 1 reads entry 0. A value outside
        // the table means there is no caster pass.
        shadowCasterPass = casterValue >= 1 && (size_t)casterValue <= lightModePassTable.size() ? lightModePassTable[(size_t)casterValue - 1] : -1;
    }
    // A single remaining grab pass is not worth keeping; clearing it makes the check below discard
    // the subshader.
    if (passes.size() == 1 && passes[0]->kind == kShaderKitPassGrab)
    {
        passes[0]->Release();
        passes.clear();
    }
    if (passes.empty())
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    return true;
}

// Derives path mask, shadow data and queue from the passes and tags. It relies on EvaluateTags
// having set lightMode and flags for the passes.
void ShaderKitSubShader::Evaluate(const Shader* owner)
{
    pathMask = 0;
    forwardAddShadows = false;
    lightingPaths = false;
    bool hasAlways = false;
    for (const ShaderKitPass* pass : passes)
    {
        const int32_t bit = GetLightModePathBit(pass->lightMode);
        if (bit >= 0)
            pathMask |= 1 << bit;
        // Bits 0, 2 and 3 count as lighting paths. A subshader whose passes give only bit 1 does
        // not set this.
        lightingPaths = lightingPaths || (pathMask & 0b1101) != 0;
        if (pass->lightMode == kLightModeAlways)
            hasAlways = true;
        if (pass->lightMode == kLightModeForwardBase && (pass->flags & 2) != 0)
            forwardBaseOnlyDirectional = true;
        if (pass->lightMode == kLightModeForwardAdd)
        {
            hasForwardAdd = true;
            // Either the tag or a shadow keyword in a variant of any stage is enough.
            bool shadows = pass->GetTag(kShaderTagShadowSupport) != 0;
            for (int s = 0; s < kShaderKitStageCount; ++s)
                if (const ShaderKitProgram* program = pass->state.GetProgram(s))
                    shadows = shadows || program->HasShadowKeywordVariant();
            forwardAddShadows = forwardAddShadows || shadows;
        }
    }
    // A subshader with only untagged passes is offered to paths 0 and 2. This comes after the
    // loop, so it does not turn lightingPaths on.
    if (pathMask == 0 && hasAlways)
        pathMask = 0b101;
    // The first matching pass wins; -1 stands for no shadow caster.
    shadowCasterPass = -1;
    const int32_t casterValue = GetPassLightModeTagID(kLightModeShadowCaster);
    for (size_t i = 0; i < passes.size(); ++i)
        if (passes[i]->GetTag(kShaderTagLightMode) == casterValue)
        {
            shadowCasterPass = (int32_t)i;
            break;
        }
    if (GetTag(kShaderTagForceNoShadowCasting) == kShaderTagTrue)
        castsShadows = false;
    // A value of -1 makes GetSubShaderQueue use the shader's queue instead.
    queue = -1;
    if (const int32_t queueTag = GetTag(kShaderTagQueue))
    {
        core::string text;
        if (!ParseRenderQueue(TagText(queueTag, text), queue))
        {
            queue = -1;
            ReportBadQueue(owner, text.c_str());
        }
    }
}

// Render queues.

bool ParseRenderQueue(const char* text, int32_t& outValue)
{
    static const struct
    {
        const char* name;
        int32_t value;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    // Reads a queue name in any letter case with an optional offset: "Geometry" gives 2000,
    // "Geometry+50" 2050 and "Transparent-1" 2999. On failure outValue is not changed.
    if (text == nullptr)
        return false;
    const core::string upper = UpperAscii(text);
    for (const auto& queue : kQueues)
    {
        const size_t length = std::strlen(queue.name);
        if (std::strncmp(upper.c_str(), queue.name, length) != 0)
            continue;
        if (upper.size() == length)
        {
            outValue = queue.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(rest, &end, 10);
        // Without digits, as in "Geometry+", strtol consumes nothing and the text is refused.
        // Characters after the number are ignored.
        if (end != rest)
        {
            // The offset is clamped before the cast, so that adding the base value cannot overflow
            // 32 bits. This also covers the extreme values strtol returns for numbers it cannot
            // hold.
            outValue = queue.value + (int32_t)std::clamp<long>(number, -1000000000L, 1000000000L);
            return true;
        }
    }
    return false;
}

// The shader.

ShaderKitShader::ShaderKitShader() : statePropertyIds(kMemShader), name(kMemShader)
{
}

ShaderKitShader::~ShaderKitShader()
{
    for (ShaderKitSubShader* sub : removedSubShaders)
        delete sub;
    for (ShaderKitSubShader* sub : subShaders)
        delete sub;
    if (properties != nullptr)
        properties->Release();
}

// An index out of range gives the shader's own queue rather than an error.
int32_t ShaderKitShader::GetSubShaderQueue(int32_t index) const
{
    if (index < 0 || index >= GetSubShaderCount())
        return queue;
    const int32_t own = subShaders[(size_t)index]->queue;
    return own != -1 ? own : queue;
}

// Either asks just the first usable subshader or returns the first non-zero value in list order. 0
// means the tag was not found.
int32_t ShaderKitShader::FindTag(int32_t tag, bool currentSubShaderOnly) const
{
    if (subShaders.empty())
        return 0;
    if (currentSubShaderOnly)
    {
        const int32_t index = std::clamp(firstUsableSubShader, 0, GetSubShaderCount() - 1);
        return subShaders[(size_t)index]->GetTag(tag);
    }
    for (const ShaderKitSubShader* sub : subShaders)
        if (const int32_t value = sub->GetTag(tag))
            return value;
    return 0;
}

void ShaderKitShader::RemoveUnsupportedSubShaders()
{
    // Runs from the back, so erasing an entry shifts only those already dealt with.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (subShaders[i]->RemoveUnsupportedPasses(name.c_str()))
            continue;
        removedSubShaders.push_back(subShaders[i]);
        subShaders.erase(subShaders.begin() + (ptrdiff_t)i);
    }
    for (ShaderKitSubShader* sub : removedSubShaders)
        delete sub;
    removedSubShaders.clear();
}

// Chooses a subshader for each rendering path, then takes the queue and the batching and projector
// settings from the first usable one. It depends on the LOD limit and the pipeline tag, so a
// change to either calls for running it again.
void ShaderKitShader::EvaluateSubShaders(const Shader* owner)
{
    lightingPaths = false;
    for (ShaderKitSubShader* sub : subShaders)
    {
        sub->Evaluate(owner);
        lightingPaths = lightingPaths || sub->lightingPaths;
    }
    // An lod of -1 means the shader sets no limit of its own.
    const int32_t lodLimit = lod != -1 ? lod : GetGlobalMaximumShaderLOD();
    const core::string pipeline = CurrentRenderPipelineTag();
    int32_t firstUsable = -1;
    for (int32_t path = 0; path < kShaderKitPathCount; ++path)
    {
        pathSubShader[path] = -1;
        for (int32_t i = 0; i < GetSubShaderCount(); ++i)
        {
            const ShaderKitSubShader& sub = *subShaders[(size_t)i];
            if (sub.passes.empty() || sub.lod > lodLimit)
                continue;
            // A subshader without this tag fits every pipeline; one with it must match the current
            // tag exactly.
            if (const int32_t pipelineTag = sub.GetTag(kShaderTagRenderPipeline))
            {
                if (GetShaderTagName(pipelineTag) != pipeline)
                    continue;
            }
            // Recorded before the path test, so a subshader counts as usable even if it serves
            // none of the paths.
            if (firstUsable == -1)
                firstUsable = i;
            if ((sub.pathMask & (1 << path)) != 0)
            {
                pathSubShader[path] = i;
                break;
            }
        }
    }
    // Drops a path when a lower-numbered path has chosen an earlier subshader. If path 0 uses
    // subshader 0 and path 2 uses 1, path 2 becomes -1; with the two swapped, or both on the same
    // one, both stay. Path 1 is not dropped itself but still counts against later paths.
    for (int32_t path = 0; path < kShaderKitPathCount; ++path)
    {
        if (path == 1 || pathSubShader[path] == -1)
            continue;
        for (int32_t earlier = 0; earlier < path; ++earlier)
            if (pathSubShader[earlier] != -1 && pathSubShader[earlier] < pathSubShader[path])
            {
                pathSubShader[path] = -1;
                break;
            }
    }
    // Falls back to 0 when nothing is usable, so the list must be checked for being empty before
    // this index is used.
    firstUsableSubShader = firstUsable == -1 ? 0 : firstUsable;
    queue = 2000;
    if (!subShaders.empty())
    {
        if (const int32_t queueTag = subShaders[(size_t)firstUsableSubShader]->GetTag(kShaderTagQueue))
        {
            core::string text;
            if (!ParseRenderQueue(TagText(queueTag, text), queue))
            {
                queue = 2000;
                ReportBadQueue(owner, text.c_str());
            }
        }
    }
    // FindTag with true reads firstUsableSubShader, so these lookups must follow its assignment.
    ignoreProjector = FindTag(kShaderTagIgnoreProjector, true) == kShaderTagTrue;
    const int32_t batching = FindTag(kShaderTagDisableBatching, true);
    disableBatching = batching == kShaderTagTrue ? 1 : batching == kShaderTagLodFading ? 2 : 0;
}

// Appends the fallback's subshaders after the shader's own. EvaluateSubShaders takes the first
// match in list order, so a fallback serves a path only if no earlier subshader does. A fallback
// that cannot be found is reported and the build goes on.
void ShaderKitShader::SetFallback(const SerializedShader&, std::vector<int32_t>& dependencies, bool baked)
{
    if (fallbackName.empty())
        return;
    Shader* found = FindShaderForDependency(fallbackName.c_str(), dependencies, baked);
    if (found == nullptr)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", name.c_str(), fallbackName.c_str());
        return;
    }
    const ShaderKitShader* kit = found->GetShaderKitShader();
    // Refusing the shader itself also keeps the loop below from appending to the list it walks.
    if (kit == nullptr || kit == this)
    {
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", name.c_str(), fallbackName.c_str());
        return;
    }
    subShaders.reserve(subShaders.size() + kit->subShaders.size());
    for (const ShaderKitSubShader* source : kit->subShaders)
    {
        ShaderKitSubShader* copy = new ShaderKitSubShader();
        copy->CopyFrom(*source);
        copy->fromFallback = true;
        subShaders.push_back(copy);
    }
}

void ShaderKitShader::ResolveDependencies(const SerializedShader&, std::vector<int32_t>& list, bool baked)
{
    // The result is needed only for the message. In an unbaked build the call also adds the found
    // shader's id to list, which is not the same as the dependencies member with its name pairs.
    for (const Dependency& dependency : dependencies)
        if (FindShaderForDependency(dependency.to.c_str(), list, baked) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", name.c_str(), dependency.from.c_str(),
                         dependency.to.c_str());
    // Runs after SetFallback so that the fallback copies are filtered too, and before the
    // collection below so that removed passes add no property ids.
    RemoveUnsupportedSubShaders();
    for (ShaderKitSubShader* sub : subShaders)
        for (ShaderKitPass* pass : sub->passes)
            pass->state.CollectStateProperties(properties, statePropertyIds);
}

// Finding shaders by name.

void SetShaderNameLookup(ShaderNameLookup lookup)
{
    // The release store pairs with the acquire load in FindShaderForDependency, so whatever was
    // set up before this call is visible to a thread that reads the new pointer.
    s_NameLookup.store(lookup, std::memory_order_release);
}

void SetShaderRenderPipelineTag(const char* tag)
{
    std::lock_guard<std::mutex> lock(s_PipelineTagMutex);
    s_RenderPipelineTag = tag != nullptr ? tag : "";
}

// A baked build searches only the ids already in dependencies and does not add to them; an unbaked
// one asks the registered lookup and records what it finds. Null means not found or part of a
// cycle. Callers must still check GetShaderKitShader, even for a shader that is returned.
Shader* FindShaderForDependency(const char* name, std::vector<int32_t>& dependencies, bool baked)
{
    Shader* found = nullptr;
    if (baked)
    {
        // An old built-in name also matches its new name.
        const char* replacement = GetReplacementShaderName(name);
        for (int32_t id : dependencies)
        {
            Shader* shader = ShaderFromId(id);
            if (shader != nullptr && (shader->GetNameString() == name || (replacement != nullptr && shader->GetNameString() == replacement)))
            {
                found = shader;
                break;
            }
        }
    }
    else if (ShaderNameLookup lookup = s_NameLookup.load(std::memory_order_acquire))
    {
        found = lookup(name);
        // Recorded before the cycle test, so the dependency is kept even when null is returned
        // below.
        if (found != nullptr)
            AddDependencyOnce(dependencies, found);
    }
    if (found == nullptr)
        return nullptr;
    // A shader whose parsed form is being built is part of a cycle: it
    // cannot serve as its own fallback or use-pass source.
    if (found->IsBuildingParsedForm())
        return nullptr;
    found->EnsureParsedForm();
    return found;
}

// Construction.

ShaderKitSubShader* BuildShaderKitSubShader(const SerializedSubShader& serialized, std::vector<int32_t>& dependencies, bool baked,
                                            Shader* owner)
{
    ShaderKitSubShader* sub = new ShaderKitSubShader();
    sub->passes.reserve(serialized.m_Passes.size());
    for (const SerializedPass& pass : serialized.m_Passes)
    {
        if (pass.m_Type == kShaderKitPassNormal)
        {
            // A normal pass that cannot be created is left out, and the subshader goes on without
            // it.
            if (ShaderKitPass* created = CreateNormalPass(pass, owner))
                AddPassToSubShader(*sub, created);
        }
        else if (pass.m_Type == kShaderKitPassGrab)
            AddPassToSubShader(*sub, CreateGrabPass(pass));
        else if (pass.m_Type == kShaderKitPassUse)
        {
            // Splits at the last slash, because shader names may contain slashes:
            // "Effects/Glow/BLUR" means pass BLUR of shader "Effects/Glow". With no slash, or only
            // a leading one, nothing is borrowed.
            const size_t slash = pass.m_UseName.rfind('/');
            size_t added = 0;
            if (slash != core::string::npos && slash != 0)
            {
                const core::string shaderName = pass.m_UseName.substr(0, std::min<size_t>(slash, 255));
                const core::string passName = pass.m_UseName.substr(slash + 1);
                Shader* other = FindShaderForDependency(shaderName.c_str(), dependencies, baked);
                const ShaderKitShader* kit = other != nullptr ? other->GetShaderKitShader() : nullptr;
                if (kit != nullptr)
                {
                    std::vector<ShaderKitPass*> borrowed;
                    // Matching passes come from all subshaders of the other shader, so one
                    // use-pass can add several.
                    for (const ShaderKitSubShader* otherSub : kit->subShaders)
                        otherSub->FindPassesByName(passName.c_str(), borrowed);
                    for (ShaderKitPass* borrowedPass : borrowed)
                        AddPassToSubShader(*sub, borrowedPass);
                    added = borrowed.size();
                }
            }
            if (added == 0)
            {
                // A use-pass that brings in nothing makes the whole subshader invalid. Deleting it
                // releases the passes added so far.
                delete sub;
                return nullptr;
            }
        }
    }
    sub->tags = serialized.m_Tags.tags;
    sub->lod = serialized.m_LOD;
    // The table refers to passes by position, so it is built after the last pass has been added.
    BuildLightModePassTable(*sub);
    return sub;
}

ShaderKitShader* BuildShaderKitShader(const SerializedShader& serialized, std::vector<int32_t>& dependencies, bool baked, Shader* owner)
{
    // An unbaked build gathers the list anew. In a baked build it is the input that names are
    // looked up in, so it must be kept.
    if (!baked)
        dependencies.clear();
    ShaderKitShader* shader = new ShaderKitShader();
    // A shader that names itself as fallback is treated as having none.
    if (serialized.m_FallbackName != serialized.m_Name)
        shader->fallbackName = serialized.m_FallbackName;
    shader->name = serialized.m_Name;
    shader->customEditorName = serialized.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : serialized.m_Dependencies)
        shader->dependencies.push_back(ShaderKitShader::Dependency{dependency.from, dependency.to});

    // Released through its reference count, which frees it by its label.
    ShaderPropertySheet* sheet = new (AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet)))
        ShaderPropertySheet(kMemShader);
    for (const SerializedProperty& prop : serialized.m_PropInfo.m_Props)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, prop.m_Name.c_str());
        // A property that received no id is left out of the sheet.
        if (id == -1)
            continue;
        const uint32_t gamma = (prop.m_Flags & 0x20) != 0 ? 1u : 0u;
        const Vector4f value(prop.m_DefValue[0], prop.m_DefValue[1], prop.m_DefValue[2], prop.m_DefValue[3]);
        switch (prop.m_Type)
        {
        case 2:
        case 3:
            sheet->SetFloat(id, gamma, prop.m_DefValue[0]);
            break;
        case 4:
        {
            SheetTextureDeclaration declaration;
            if (!prop.m_DefTexture.m_DefaultName.empty())
                FastPropertyName::Init(declaration.defaultNameId, prop.m_DefTexture.m_DefaultName.c_str());
            declaration.dimension = prop.m_DefTexture.m_TexDim;
            sheet->AddTextureProperty(ShaderTexturePropertyName(id), &declaration);
            break;
        }
        case 0:
            // Type 0 differs from the other types: its last argument is 0 only when 0x10 is set
            // without 0x20. Flags of 0 give 1, 0x10 gives 0 and 0x30 gives 1.
            sheet->SetVector(id, value, ((prop.m_Flags & 0x10) == 0 || (prop.m_Flags & 0x20) != 0) ? 1u : 0u);
            break;
        case 1:
            sheet->SetVector(id, value, gamma);
            break;
        default:
            break;
        }
    }
    // Must be in place before ResolveDependencies, which passes the sheet on when it collects
    // state properties.
    shader->properties = sheet;

    shader->subShaders.reserve(serialized.m_SubShaders.size());
    // Subshaders that could not be built are skipped, so positions here may differ from those in
    // the serialized list.
    for (const SerializedSubShader& sub : serialized.m_SubShaders)
        if (ShaderKitSubShader* built = BuildShaderKitSubShader(sub, dependencies, baked, owner))
            shader->subShaders.push_back(built);
    shader->SetFallback(serialized, dependencies, baked);
    shader->ResolveDependencies(serialized, dependencies, baked);
    return shader;
}
