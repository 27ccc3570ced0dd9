#pragma once

// The parsed shader: what a shader asset turns its serialized records into
// once loaded, and what drawing applies. A shader is a list of subshaders,
// a subshader a list of passes, a pass six stage programs (each the set of
// compiled keyword variants of its stage) and a block of render-state
// values that may name shader properties, so one pass yields different
// device states per material. Passes are shared by reference between
// subshaders (fallbacks, use passes); programs create their device programs
// only when a variant is first drawn.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
class Shader;
class ShaderPropertySheet;
struct GlobalShaderState;
struct SerializedShader;
struct SerializedSubShader;
struct SerializedPass;
struct SerializedProgram;
struct SerializedSubProgram;
struct SerializedShaderState;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct GrabPassTextureMap;

// A program's parameter description as the device reads it.
typedef GpuProgramParameters ShaderParameterLayout;

enum
{
    kShaderKitStageCount = 6,
    kShaderKitVertexStage = 1,
    kShaderKitFragmentStage = 2,
    kShaderKitPathCount = 6,
    kShaderKitVertexInputCount = 14,
    kShaderKitMaterialBindingCount = 64,
};

// The kinds of pass.
enum ShaderKitPassKind : int32_t
{
    kShaderKitPassNormal = 0,
    kShaderKitPassUse = 1,
    kShaderKitPassGrab = 2,
};

// The light modes of passes, by the index of their "LIGHTMODE" tag value.
enum ShaderKitLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrePassBase,
    kLightModePrePassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeMotionVectors,
    kLightModeNeverExecuted,
    kLightModeSRPDefaultUnlit,
};

// What SelectSubPrograms decided.
enum ShaderKitSelection : int32_t
{
    kShaderKitProgramsChosen = 0,
    kShaderKitErrorPrograms = 1,
    kShaderKitSkipPass = 2,
};

// A state value: the constant when name is -1, else the named property's
// value at the time of use.
struct ShaderFloatValue
{
    float val = 0.0f;
    int32_t name = -1;
};

// Truncation toward zero, saturated at the int range (0 for NaN).
int32_t TruncateShaderValue(float value);

// The property lookups of one application.
float ResolveShaderFloatValue(const ShaderFloatValue& value, const ShaderPropertySheet* material, const ShaderPropertySheet* context);

// One variant of one stage: a GPU program for one keyword set.
struct ShaderKitSubProgram : SubProgram
{
    struct MaterialBinding
    {
        int32_t first = -1;
        int32_t second = -1;
    };

    // Allocated under the shader memory label.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    ShaderKitSubProgram(const core::string& name, int32_t programType, const uint8_t* code, size_t codeSize,
                        dynamic_array<int32_t>* outputList, const ShaderKeywordSet& keywords);
    ~ShaderKitSubProgram() override;
    ShaderKitSubProgram(const ShaderKitSubProgram&) = delete;
    ShaderKitSubProgram& operator=(const ShaderKitSubProgram&) = delete;

    // Creates the device program when missing; the code and name are freed
    // once it exists.
    void EnsureGpuProgram();
    void ResetMaterialBindings();
    void AddMaterialBinding(const MaterialBinding& binding);

    ShaderParameterLayout* parameters;
    int32_t inputChannelMask = -1;
    GpuProgram* gpuProgram = nullptr;
    int32_t vertexInputMap[kShaderKitVertexInputCount];
    ShaderKeywordSet keywords;
    int32_t programType = 0;
    dynamic_array<uint8_t> code;
    core::string name;
    dynamic_array<int32_t>* outputList = nullptr;
    MaterialBinding materialBindings[kShaderKitMaterialBindingCount];
    int32_t materialBindingCount = 0;
    // Batching record of the shader asset's analysis: the built-in textures
    // ((sampler << 16) | bind index) and the bind points of the
    // per-material and per-draw buffers.
    int32_t builtinTextureCount = 0;
    int32_t builtinTextures[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t perMaterialBufferBind = -1;
    int32_t perDrawBufferBind = -1;
};

// Frees a variant on the device's thread (through GfxDevice::DestroySubProgram).
void DestroyShaderKitSubProgram(ShaderKitSubProgram* subProgram);

// The variants of one stage with the choice cache and the keyword sets that
// could not be served on this device.
class ShaderKitProgram
{
public:
    // Allocated under the shader memory label.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    ShaderKitProgram(int32_t reserve, int32_t stage);
    void AddRef() { ++m_RefCount; }
    // Destroys the program with its variants when the last reference goes.
    void Release();

    void AddSubProgram(ShaderKitSubProgram* subProgram);
    bool IsUsable() const { return m_HasSubPrograms && !m_Variants.empty(); }
    // status: 0, or 2 when the chosen variant's device program failed.
    ShaderKitSubProgram* GetSubProgram(const ShaderKeywordSet& keywords, ShaderKeywordSet* outFailed, int32_t& status);
    // -1 when no variant can be chosen.
    int32_t FindBestVariant(const ShaderKeywordSet& keywords);
    void AddExcludedSet(const ShaderKeywordSet& keywords);
    bool HasVariantIn(const std::vector<ShaderKeywordSet>& sets) const;
    void RemoveVariantsIn(const std::vector<ShaderKeywordSet>& sets);
    void LockExcludedSets() { m_Lock.ReadLock(); }
    void UnlockExcludedSets() { m_Lock.ReadUnlock(); }
    const std::vector<ShaderKeywordSet>& GetExcludedSets() const { return m_Excluded; }

    int32_t GetVariantCount() const { return (int32_t)m_Variants.size(); }
    ShaderKitSubProgram* GetVariant(int32_t index) const { return m_Variants[(size_t)index]; }
    const ShaderKeywordSet& GetVariantKeywords(int32_t index) const { return m_VariantKeywords[(size_t)index]; }
    bool HasShadowKeywordVariant() const { return m_HasShadowKeywords; }
    int32_t GetStage() const { return m_Stage; }
    int32_t gpuProgramID = -1;

private:
    ~ShaderKitProgram();
    struct KeywordHash
    {
        size_t operator()(const ShaderKeywordSet& set) const;
    };

    int32_t m_RefCount = 1;
    std::vector<ShaderKitSubProgram*> m_Variants;
    std::vector<ShaderKeywordSet> m_VariantKeywords;
    std::vector<std::pair<ShaderKeywordSet, ShaderKitSubProgram*> > m_CacheSlots;
    size_t m_CacheCount = 0;
    std::vector<ShaderKeywordSet> m_Excluded;
    ReadWriteSpinLock m_Lock;
    int32_t m_Stage;
    bool m_HasSubPrograms = false;
    bool m_HasShadowKeywords = false;

    bool CacheFind(const ShaderKeywordSet& keywords, ShaderKitSubProgram*& out) const;
    void CacheStore(const ShaderKeywordSet& keywords, ShaderKitSubProgram* value);
    void CacheClear();
};

// The device state objects for one state key.
struct DeviceStateSet
{
    uint32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

// What a caller forces over a pass's states; mask bit 0 blend, 1 raster,
// 2 depth, 3 stencil and its reference.
struct ShaderRenderStateOverride
{
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int32_t stencilRef = 0;
    int32_t mask = 0;
};

// Copies into the pass's states only what the block's mask selects (bits 0,
// 2, 1, 3 in that order); the stencil bit also replaces the reference.
void ApplyRenderStateOverride(const ShaderRenderStateOverride& block, DeviceStateSet& states, int32_t& stencilRef);

class ShaderKitPass;

class ShaderKitPassState
{
public:
    enum { kBlendValuesPerTarget = 7, kRenderTargets = 8 };
    // The order of the seven values of one render target's blend block.
    enum { kSrcBlend, kDstBlend, kSrcBlendAlpha, kDstBlendAlpha, kBlendOp, kBlendOpAlpha, kColorMask };
    // An operation block: compare, pass, fail, depth-fail.
    struct StencilOp
    {
        ShaderFloatValue comp{8.0f, -1};
        ShaderFloatValue pass, fail, zFail;
    };

    ShaderKitPassState();
    ~ShaderKitPassState();
    ShaderKitPassState(const ShaderKitPassState&) = delete;
    ShaderKitPassState& operator=(const ShaderKitPassState&) = delete;

    // Takes the values of a serialized pass state; property ids of the
    // named values go to the list.
    void FillFrom(const SerializedShaderState& state, bool shadowCaster);
    // After the programs are set: the set of key 0 with the global properties.
    void FinishProgramSetup();

    void CreateDeviceStates(GfxDevice& device, const ShaderPropertySheet* material, const ShaderPropertySheet* context,
                            DeviceStateSet& out) const;
    bool AddDeviceStateSet(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* context);
    int32_t SelectSubPrograms(Shader* owner, ShaderKitPass& pass, ShaderKitSubProgram** out, const GlobalShaderState& context);
    void SetProgram(int32_t stage, ShaderKitProgram* program);
    void CollectStateProperties(const ShaderPropertySheet* shaderSheet, dynamic_array<int32_t>& shaderIds);
    uint32_t ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material, const Shader* shader) const;

    ShaderKitProgram* GetProgram(int32_t stage) const { return programs[stage]; }
    bool IsDynamic() const { return dynamicFlag; }
    const std::vector<DeviceStateSet>& GetDeviceStateSets() const { return deviceStateSets; }
    const std::vector<ShaderKeywordSet>& GetExcludedSets() const { return excluded; }

    std::vector<DeviceStateSet> deviceStateSets;
    ShaderFloatValue stencilRef;
    ShaderKitProgram* programs[kShaderKitStageCount] = {};
    bool programBroken = false;
    dynamic_array<int32_t> stateProperties;
    bool dynamicFlag = false;
    ShaderFloatValue blend[kRenderTargets][kBlendValuesPerTarget];
    ShaderFloatValue alphaToMask;
    bool separateBlend = false;
    ShaderFloatValue zWrite, zTest;
    ShaderFloatValue culling, offsetUnits, offsetFactor, zClip;
    ShaderFloatValue stencilReadMask, stencilWriteMask;
    StencilOp stencilOp, stencilOpFront, stencilOpBack;
    int32_t gpuProgramID = -1;
    std::vector<ShaderKeywordSet> excluded;
    mutable ReadWriteSpinLock excludedLock;

private:
    // Every program's excluded sets into this pass's list (no duplicates).
    void MergeExcludedSets();
    void AddExcluded(const ShaderKeywordSet& keywords);
};

class ShaderKitPass
{
public:
    // Allocated under the shader memory label.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    explicit ShaderKitPass(ShaderKitPassKind kind);
    void AddRef() { ++m_RefCount; }
    void Release();

    // Binds the pass's programs and states for one draw. Returns the vertex
    // program's input channel mask (-1 without one, for grab and use-pass
    // kinds, and when the pass is skipped); outPrograms (6 entries, may be
    // null) receives the chosen variants.
    int32_t ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material, const GlobalShaderState& context, Shader* owner,
                      const GrabPassTextureMap* grabTextures, ShaderKitSubProgram** outPrograms,
                      const ShaderRenderStateOverride* renderStateOverride);

    bool IsSupported() const;
    void EvaluateTags();
    // 0 when the pass has no such tag.
    int32_t GetTag(int32_t tag) const;

    ShaderKitPassState state;
    core::string name;
    ShaderKitPassKind kind;
    uint32_t flags = 0;
    int32_t lightMode = kLightModeAlways;
    std::map<int32_t, int32_t> tags;
    int32_t grabTextureName = -1;
    bool hasInstancingVariant = false;
    bool hasProceduralInstancingVariant = false;

private:
    ~ShaderKitPass() = default;
    int32_t m_RefCount = 1;
};

// The light mode index (0 to 14) of a "LIGHTMODE" tag value id; 0 for none,
// 13 for one not in the list.
int32_t GetLightModeFromTagValue(int32_t valueId);
// The rendering-path bit of a light mode, -1 for none.
int32_t GetLightModePathBit(int32_t lightMode);

// How a grab pass binds its texture into the pass context that the following
// passes read; the grab-pass area installs it.
typedef void (*GrabPassApplyFunction)(ShaderKitPass& pass, GlobalShaderState& context, const GrabPassTextureMap* grabTextures);
void SetGrabPassApplyFunction(GrabPassApplyFunction function);

class ShaderKitSubShader
{
public:
    // Allocated under the shader memory label.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    ShaderKitSubShader() = default;
    ~ShaderKitSubShader();
    ShaderKitSubShader(const ShaderKitSubShader&) = delete;
    ShaderKitSubShader& operator=(const ShaderKitSubShader&) = delete;

    void Evaluate(const Shader* owner);
    bool RemoveUnsupportedPasses(const char* shaderName);
    void CopyFrom(const ShaderKitSubShader& source);
    void FindPassesByName(const char* passName, std::vector<ShaderKitPass*>& out) const;
    int32_t GetPassCount() const { return (int32_t)passes.size(); }
    ShaderKitPass* GetPass(int32_t index) const { return passes[(size_t)index]; }
    int32_t GetTag(int32_t tag) const;

    std::vector<ShaderKitPass*> passes;
    std::vector<int16_t> lightModePassTable;
    std::map<int32_t, int32_t> tags;
    int32_t lod = 0;
    int32_t pathMask = 0;
    bool fromFallback = false;
    bool hasForwardAdd = false;
    bool forwardBaseOnlyDirectional = false;
    bool forwardAddShadows = false;
    bool lightingPaths = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t queue = -1;
    // Batching analysis of the shader asset: status and per-draw layout.
    int32_t batchingStatus = 1;
    uint32_t perDrawGroupMask = 0;
    int32_t perDrawBufferSize = 0;
    int32_t perDrawOffsets[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class ShaderKitShader
{
public:
    struct Dependency
    {
        core::string from;
        core::string to;
    };

    // Allocated under the shader memory label.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    ShaderKitShader();
    ~ShaderKitShader();
    ShaderKitShader(const ShaderKitShader&) = delete;
    ShaderKitShader& operator=(const ShaderKitShader&) = delete;

    void EvaluateSubShaders(const Shader* owner);
    int32_t GetSubShaderQueue(int32_t index) const;
    int32_t FindTag(int32_t tag, bool currentSubShaderOnly) const;
    void SetFallback(const SerializedShader& serialized, std::vector<int32_t>& dependencies, bool baked);
    void ResolveDependencies(const SerializedShader& serialized, std::vector<int32_t>& dependencies, bool baked);
    void RemoveUnsupportedSubShaders();

    int32_t GetSubShaderCount() const { return (int32_t)subShaders.size(); }
    ShaderKitSubShader& GetSubShader(int32_t index) const { return *subShaders[(size_t)index]; }
    ShaderPropertySheet* GetDefaultProperties() const { return properties; }

    std::vector<ShaderKitSubShader*> subShaders;
    std::vector<ShaderKitSubShader*> removedSubShaders;
    int32_t pathSubShader[kShaderKitPathCount] = {-1, -1, -1, -1, -1, -1};
    int32_t firstUsableSubShader = 0;
    int32_t queue = 2000;
    int32_t lod = -1;
    bool ignoreProjector = false;
    int32_t disableBatching = 0;
    bool lightingPaths = false;
    dynamic_array<int32_t> statePropertyIds;
    ShaderPropertySheet* properties = nullptr;
    core::string name;
    core::string customEditorName;
    core::string fallbackName;
    std::vector<Dependency> dependencies;
};

// Construction from the serialized records. The dependency list holds
// shader instance ids: with the baked flag it is only read; without it the
// list is emptied and every shader found for a use pass or fallback is
// added once.
ShaderKitShader* BuildShaderKitShader(const SerializedShader& serialized, std::vector<int32_t>& dependencies, bool baked, Shader* owner);
ShaderKitSubShader* BuildShaderKitSubShader(const SerializedSubShader& serialized, std::vector<int32_t>& dependencies, bool baked,
                                            Shader* owner);

// Pass and program creation.
ShaderKitPass* CreateNormalPass(const SerializedPass& serialized, Shader* owner);
ShaderKitPass* CreateGrabPass(const SerializedPass& serialized);
void AddPassToSubShader(ShaderKitSubShader& subShader, ShaderKitPass* pass);
void BuildLightModePassTable(ShaderKitSubShader& subShader);
ShaderKitProgram* CreateStageProgram(const SerializedProgram& program, int32_t stage, int32_t gpuProgramID,
                                     dynamic_array<int32_t>& propertyList, Shader* owner);
ShaderKitSubProgram* CreateSubProgram(SerializedSubProgram& record, dynamic_array<int32_t>& propertyList, Shader* owner);
bool CheckGpuProgramType(int32_t programType);

// Device state sets for a material's key on every pass of the subshaders.
void AddDeviceStateSetsForPasses(const std::vector<ShaderKitSubShader*>& subShaders, uint32_t key,
                                 const ShaderPropertySheet* material, const ShaderPropertySheet* context);
uint32_t ComputeStateKey(const dynamic_array<int32_t>& propertyIds, const ShaderPropertySheet* material,
                         const ShaderPropertySheet* global);

// Render queue names ("Geometry+1"); false when the text names none.
bool ParseRenderQueue(const char* text, int32_t& outValue);

// How shaders are found by name for fallbacks, use passes and dependencies
// when they are not baked; the script mapper installs it.
typedef Shader* (*ShaderNameLookup)(const char* name);
void SetShaderNameLookup(ShaderNameLookup lookup);
Shader* FindShaderForDependency(const char* name, std::vector<int32_t>& dependencies, bool baked);

// The render pipeline tag that subshaders with a "RenderPipeline" tag must
// match (empty by default).
void SetShaderRenderPipelineTag(const char* tag);
