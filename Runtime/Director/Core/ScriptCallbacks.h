#pragma once

// The managed methods of playable behaviours: found by name once per class,
// cached with a generation so a cache clear reaches the nodes that hold an
// index, and invoked with the frame record managed code receives.

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class Playable;
struct PlayableFrameData;
struct PlayableTraversalState;

// Null for a method the class does not have.
struct ScriptCallbacks
{
    ScriptingMethodPtr prepareData;
    ScriptingMethodPtr prepareFrame;
    ScriptingMethodPtr processFrame;
    ScriptingMethodPtr onPlayableDestroy;
    ScriptingMethodPtr onPlayableCreate;
    ScriptingMethodPtr onBehaviourDelay;
    ScriptingMethodPtr onBehaviourPlay;
    ScriptingMethodPtr onBehaviourPause;
    ScriptingMethodPtr onGraphStart;
    ScriptingMethodPtr onGraphStop;
};

// A node's index: 0 unresolved (or no behaviour), this value for a class with
// none of the methods, else (slot + 1) * 4 + generation.
inline constexpr uint16_t kNoScriptCallbacks = 0xFFFF;

class ScriptCallbackCache
{
public:
    // Classes reported generic are keyed by their nearest non-generic
    // ancestor; methods are searched below the core PlayableBehaviour class.
    uint16_t ResolveScriptCallbacks(ScriptingClassPtr klass);
    // The entry of an index of the current generation, else all null.
    const ScriptCallbacks& GetScriptCallbacks(uint16_t index) const;
    void ClearScriptCallbackCache();

    bool IsCurrent(uint16_t index) const { return index == kNoScriptCallbacks || (index & 3u) == m_Generation; }
    uint32_t GetGeneration() const { return m_Generation; }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    std::map<ScriptingClassPtr, uint16_t> m_Map;
    dynamic_array<ScriptCallbacks> m_Entries;
    ScriptCallbacks m_Empty{};
    uint32_t m_Generation = 0;
};

// The process's cache; main thread only.
ScriptCallbackCache& GetScriptCallbackCache();

enum ManagedFrameFlags : int32_t
{
    kManagedFrameEvaluate = 0x1,
    kManagedFrameTimeSet = 0x2,
    kManagedFrameLooped = 0x4,
    kManagedFrameHeldAtEnd = 0x8,
    kManagedFrameDelayed = 0x10,
    kManagedFramePlaying = 0x20,
};

// The frame record as managed code receives it, by value.
struct ManagedFrameData
{
    uint64_t frameId;
    double deltaTime;
    float weight;
    float effectiveWeight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    float effectiveSpeed;
    int32_t flags;
    int32_t unused0;
    void* outputNode;
    uint32_t outputVersion;
    int32_t unused1;
};
static_assert(sizeof(ManagedFrameData) == 64);
static_assert(offsetof(ManagedFrameData, deltaTime) == 8 && offsetof(ManagedFrameData, weight) == 16 &&
              offsetof(ManagedFrameData, effectiveWeight) == 20 && offsetof(ManagedFrameData, effectiveParentDelay) == 24 &&
              offsetof(ManagedFrameData, effectiveParentSpeed) == 32 && offsetof(ManagedFrameData, effectiveSpeed) == 36 &&
              offsetof(ManagedFrameData, flags) == 40 && offsetof(ManagedFrameData, outputNode) == 48 &&
              offsetof(ManagedFrameData, outputVersion) == 56);

// The node's stored index; resolved on first use, and again when it was
// stored under a generation the cache has since left.
uint16_t GetScriptCallbacksIndex(Playable& node);
void FillManagedFrameData(const Playable& node, const PlayableFrameData& frame, ManagedFrameData& out);

// Invokes one callback of the node's behaviour with its handle and, when
// given, the frame record (ProcessFrame also gets the player data object);
// exceptions are logged, and a method whose parameters differ is not called.
void InvokeScriptCallback(Playable& node, ScriptingMethodPtr ScriptCallbacks::*method, const ManagedFrameData* frame = nullptr,
                          mrt::Object* argument = nullptr);
// The frame record from the walk's state with the node's local delta.
void InvokeScriptFrameCallback(Playable& node, ScriptingMethodPtr ScriptCallbacks::*method, const PlayableTraversalState& state);
