#pragma once

// What native plug-ins reach: a registry of function tables keyed by 128-bit
// identifiers, with the graphics table (renderer, device events, event ids)
// and the profiler-callbacks table registered at start-up; the lists of
// rendering-extension and shader-compiler-extension plug-ins that the render
// loops and the shader system ask. The tables are plain C function tables, as
// plug-ins see them.

#include <cstdint>

#include "Runtime/Misc/PluginProfilerCallbacks.h"

struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;

    friend bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
    friend bool operator==(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
    {
        return a.high == b.high && a.low == b.low;
    }
};

inline constexpr PluginInterfaceGUID kGraphicsPluginInterfaceGUID{0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};
inline constexpr PluginInterfaceGUID kProfilerCallbacksInterfaceGUID{0x572FDB38CE3C4B1Full, 0xA6071A9A7C4F52D8ull};

// The registry's published table, in this order.
struct PluginInterfaces
{
    void* (*GetInterface)(const PluginInterfaceGUID* guid);
    void (*RegisterInterface)(const PluginInterfaceGUID* guid, void* ptr);
    void* (*GetInterfaceSplit)(uint64_t high, uint64_t low);
    void (*RegisterInterfaceSplit)(uint64_t high, uint64_t low, void* ptr);
};

typedef void (*GfxDeviceEventCallback)(int32_t eventType);

struct GraphicsPluginInterface
{
    // The renderer of the last device "initialise" event; 4 before any.
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(GfxDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(GfxDeviceEventCallback callback);
    // Adds count to the plug-in event-id counter (from 11); its new value.
    int32_t (*ReserveEventIDRange)(int32_t count);
};

// Each entry answers 0 on success, -1 on failure (no profiler, a full list,
// nothing matched).
struct ProfilerCallbacksInterface
{
    int32_t (*RegisterCategoryCreatedCallback)(PluginProfilerCreateCategoryCallback callback, void* userData);
    int32_t (*UnregisterCategoryCreatedCallback)(PluginProfilerCreateCategoryCallback callback, void* userData);
    int32_t (*RegisterMarkerCreatedCallback)(PluginProfilerCreateMarkerCallback callback, void* userData);
    int32_t (*UnregisterMarkerCreatedCallback)(PluginProfilerCreateMarkerCallback callback, void* userData);
    int32_t (*RegisterMarkerEventCallback)(const void* marker, PluginProfilerMarkerEventCallback callback, void* userData);
    // A null marker: every marker.
    int32_t (*UnregisterMarkerEventCallback)(const void* marker, PluginProfilerMarkerEventCallback callback, void* userData);
    int32_t (*RegisterFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int32_t (*UnregisterFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int32_t (*RegisterThreadCreatedCallback)(PluginProfilerCreateThreadCallback callback, void* userData);
    int32_t (*UnregisterThreadCreatedCallback)(PluginProfilerCreateThreadCallback callback, void* userData);
};

// The registry's table (what the shell hands plug-ins); null before the
// start-up node made it.
PluginInterfaces* GetPluginInterfaces();

// The start-up nodes' work, callable on their own by tests: the registry
// (order -10), the profiler table (-9) and the graphics table (0).
void CreatePluginInterfaceRegistry();
void DestroyPluginInterfaceRegistry();
void CreateProfilerCallbacksInterface();
void DestroyProfilerCallbacksInterface();
void RegisterGraphicsPluginInterface();

// The record of a custom texture update by a native plug-in: the layout
// byte, then from byte 8 the block the plug-in's callback receives. The
// plug-in fills the data pointer with the pixels for mip 0. Layout 0 packs
// both values into one 64-bit word, the second low (the plug-in's value,
// then the texture id); layout 1 keeps the first (the texture id) in a 64-bit
// word and the second after it. The device fills in the texture's format,
// width, height and bytes per pixel behind the values.
struct PluginTextureUpdateParams
{
    uint8_t layout = 0;
    void* data = nullptr;
    uint64_t packed = 0;
    uint32_t second = 0;
    uint32_t filled[5] = {};
};
static_assert(sizeof(PluginTextureUpdateParams) == 48, "the update record is 48 bytes");

// Rendering-extension plug-ins: an event function (event, data) and a query
// function (query, type), either of which may be missing.
typedef void (*RenderingExtEventFunc)(int32_t event, void* data);
typedef bool (*RenderingExtQueryFunc)(int32_t query, int32_t type);
void AddRenderingExtensionPlugin(void* plugin, RenderingExtEventFunc eventFunc, RenderingExtQueryFunc queryFunc);
void ClearRenderingExtensionPlugins();
void InvokeRenderingExtensionEvent(int32_t event, void* data);
// Type 0: true unless some plug-in answers true; 1: true when any answers
// true; 2: asks every plug-in and answers false; none or another type: false.
bool QueryRenderingExtension(int32_t query, int32_t type);

// Shader-compiler-extension plug-ins: which GPU program types and which
// variant lookups each handles, one bit per value mod 32.
void AddShaderCompilerExtensionPlugin(void* plugin, uint32_t programTypeMask, uint32_t variantMask);
void ClearShaderCompilerExtensionPlugins();
bool ShaderCompilerExtensionHandlesVariant(uint32_t value);
bool ShaderCompilerExtensionHandlesProgramType(uint32_t programType);

// What shader-compiler plug-ins configure.
class VezozShaderCompilerExtPluginConfigure
{
public:
    virtual ~VezozShaderCompilerExtPluginConfigure() = default;
    // Null is ignored; the keyword's number comes from the shader keywords.
    virtual void ReserveKeyword(const char* name);
    virtual void AddProgramTypeMask(uint32_t mask) { m_ProgramTypeMask |= mask; }
    virtual void AddVariantMask(uint32_t mask) { m_VariantMask |= mask; }

    const uint64_t* GetKeywordMask() const { return m_KeywordMask; }
    uint32_t GetProgramTypeMask() const { return m_ProgramTypeMask; }
    uint32_t GetVariantMask() const { return m_VariantMask; }
    void Reset();

private:
    uint64_t m_KeywordMask[4] = {};
    uint32_t m_ProgramTypeMask = 0;
    uint32_t m_VariantMask = 0;
};
VezozShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure();
// Whether the 256-bit keyword set shares a bit with the reserved keywords.
bool HasReservedShaderKeyword(const uint64_t keywords[4]);
