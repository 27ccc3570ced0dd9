#pragma once

// Running command buffers: the per-event lists that cameras (25 events) and
// lights (6) keep, the state of one execution, and the executor that
// interprets a buffer's stream against the graphics device. Main thread only.

#include <cstdint>

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Utilities/DynamicArray.h"

class Material;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct GlobalShaderState;

inline constexpr int32_t kCameraEventCount = 25;
inline constexpr int32_t kLightEventCount = 6;
inline constexpr int32_t kCommandBufferBuiltinCount = 20;

// Built-in target types of a reference.
enum CommandBufferBuiltinType : int32_t
{
    kBuiltinTargetNone = 0,
    kBuiltinTargetCurrentActive = 1,
    kBuiltinTargetCameraTarget = 2,
    kBuiltinTargetDepth = 3,
    kBuiltinTargetDepthNormals = 4,
    kBuiltinTargetLast = 19,
};

// A temporary render texture a buffer registered under a name id.
struct CommandBufferTempRT
{
    int32_t nameID;
    RenderTexture* texture;
};
typedef dynamic_array<CommandBufferTempRT> CommandBufferTempRTList;

// The current camera's built-in render textures (types 0..19) as the camera
// side answers them; false when no camera renders. Without a query installed
// every entry is null.
typedef bool (*CommandBufferBuiltinTargetsQuery)(RenderTexture** targets);
void SetCommandBufferBuiltinTargetsQuery(CommandBufferBuiltinTargetsQuery query);

// The blit primitives of the image-filter code, as the Blit command calls
// them; without them the command resolves its textures and draws nothing.
struct CommandBufferBlitFunctions
{
    void (*blitWithDefaultMaterial)(GlobalShaderState& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                                    const float* scale, const float* offset, uint32_t flags) = nullptr;
    void (*blitWithMaterialData)(GlobalShaderState& context, Texture* source, RenderTexture* destination,
                                 SharedMaterialData* data, const char* name, Shader* shader, int32_t pass, uint32_t flags,
                                 int32_t cubeFace, int32_t depthSlice) = nullptr;
};
void SetCommandBufferBlitFunctions(const CommandBufferBlitFunctions& functions);

// A reference to a texture by a built-in type, name id and instance id.
struct CommandBufferInstanceReference
{
    int32_t builtinType;
    int32_t nameID;
    int32_t instanceID;
};

struct CommandBufferState
{
    RenderingCommandBuffer* buffer = nullptr;
    uint8_t setUp = 0;
    CommandBufferTempRTList* temporaries = nullptr;
    CommandBufferTempRTList ownTemporaries;
    RenderTexture* builtins[kCommandBufferBuiltinCount] = {};
    dynamic_array<RenderTexture*> renderTextures;
    dynamic_array<Texture*> textures;
    dynamic_array<Material*> materials;
    dynamic_array<Shader*> shaders;
    dynamic_array<SharedMaterialData*> materialData;
    dynamic_array<int32_t> nodeIndices;
    // The queue the draw entries' nodes were added to.
    RenderNodeQueue* nodeQueue = nullptr;

    CommandBufferState();

    // Resolves the buffer's lists and makes render nodes for its draw entries.
    static CommandBufferState* Prepare(RenderingCommandBuffer& buffer, RenderNodeQueue* nodeQueue,
                                       CommandBufferTempRTList* sharedTemporaries, RenderTexture* const* cameraTargetOverride);
    // Returns the temporaries of the own list, drops the material data and
    // frees the state.
    static void Release(CommandBufferState* state);
    void ReleaseTemporaries();
    static Texture* ResolveReference(CommandBufferState& state, const CommandBufferInstanceReference& reference,
                                     const char* usage);
};

bool GetAndCheckRT(CommandBufferState& state, int32_t builtinType, int32_t nameID, const char* usage, RenderTexture*& inOut);
CommandBufferTempRT* FindTempRTPair(CommandBufferState& state, int32_t nameID);

// Prepare, execute the stream, release.
void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, GlobalShaderState& passContext, RenderNodeQueue* nodeQueue,
                          bool keepState, CommandBufferTempRTList* sharedTemporaries, int32_t queue,
                          RenderTexture* const* cameraTargetOverride);

class RenderEventCommandBuffers
{
public:
    explicit RenderEventCommandBuffers(int32_t eventCount);
    // The copy keeps the source's buffer objects; the source's lists receive
    // duplicates, so each buffer stays referenced once.
    RenderEventCommandBuffers(RenderEventCommandBuffers& source);
    ~RenderEventCommandBuffers();
    RenderEventCommandBuffers& operator=(const RenderEventCommandBuffers&) = delete;

    int32_t GetEventCount() const { return m_EventCount; }
    // Takes one reference on the buffer.
    void AddBuffer(int32_t event, RenderingCommandBuffer* buffer, int32_t mask = -1);
    // Drops the event's references (false when the buffer was not listed).
    bool RemoveBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveEvent(int32_t event);
    void RemoveAll();
    const dynamic_array<RenderingCommandBuffer*>& GetBuffers(int32_t event) const;
    const dynamic_array<int32_t>& GetMasks(int32_t event) const;
    int32_t CountAll() const;
    // True when any listed buffer has flag bit 0.
    bool HasFlaggedBuffers() const;

    void Execute(int32_t event, int32_t mask, GlobalShaderState& passContext, RenderNodeQueue* nodeQueue) const;

private:
    int32_t m_EventCount;
    dynamic_array<RenderingCommandBuffer*>* m_Buffers;
    dynamic_array<int32_t>* m_Masks;
};
