/*
 * Finds the managed methods of a playable behaviour's class by name, caches them under a 16-bit
 * index and invokes them. InvokeScriptFrameCallback builds a frame record and passes it to
 * InvokeScriptCallback, which gets the node's index from GetScriptCallbacksIndex, looks up the
 * method and calls it. The index is resolved when the node holds none or a stale one. Nodes share
 * one cache, whose generation sits in the low two bits of an entry's index, so a clear makes held
 * entry indices stale without visiting the nodes.
 */
#include "Runtime/Director/Core/ScriptCallbacks.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"

namespace
{
    // The lookup order; entries keep the declaration order.
    constexpr struct
    {
        const char* name;
        ScriptingMethodPtr ScriptCallbacks::*member;
    } kCallbackNames[] = {
        {"PrepareData", &ScriptCallbacks::prepareData},
        {"PrepareFrame", &ScriptCallbacks::prepareFrame},
        {"ProcessFrame", &ScriptCallbacks::processFrame},
        {"OnPlayableCreate", &ScriptCallbacks::onPlayableCreate},
        {"OnPlayableDestroy", &ScriptCallbacks::onPlayableDestroy},
        {"OnBehaviourDelay", &ScriptCallbacks::onBehaviourDelay},
        {"OnBehaviourPlay", &ScriptCallbacks::onBehaviourPlay},
        {"OnBehaviourPause", &ScriptCallbacks::onBehaviourPause},
        {"OnGraphStart", &ScriptCallbacks::onGraphStart},
        {"OnGraphStop", &ScriptCallbacks::onGraphStop},
    };

    // Gives the class where the method search ends: the core behaviour class if it is an ancestor
    // of klass, else the topmost ancestor. While the core classes are not filled in, behaviour is
    // null, nothing matches and the walk runs to the top. A class without a parent is its own
    // stop, which leaves nothing to search.
    ScriptingClassPtr StopClassOf(ScriptingClassPtr klass)
    {
        if (klass == nullptr)
            return nullptr;
        const CoreScriptingClasses* core = GetCoreScriptingClassesIfFilled();
        ScriptingClassPtr behaviour = core != nullptr ? core->playableBehaviour : nullptr;
        ScriptingClassPtr c = klass;
        while (c->Parent() != nullptr)
        {
            c = c->Parent();
            if (c == behaviour)
                return c;
        }
        return c;
    }
}

uint16_t ScriptCallbackCache::ResolveScriptCallbacks(ScriptingClassPtr klass)
{
    if (auto it = m_Map.find(klass); it != m_Map.end())
        return it->second;
    ScriptingClassPtr stop = StopClassOf(klass);
    ScriptingClassPtr key = klass;
    // If this walk reaches stop, no method is looked up and the key is cached as having none.
    while (key != nullptr && key != stop && ScriptingClassIsGeneric(key))
        key = key->Parent();
    if (auto it = m_Map.find(key); it != m_Map.end())
        return it->second;

    ScriptCallbacks found{};
    bool any = false;
    for (const auto& callback : kCallbackNames)
    {
        found.*callback.member = key != stop ? ScriptingFindMethodInHierarchy(callback.name, key, stop) : nullptr;
        any |= found.*callback.member != nullptr;
    }
    if (!any)
        return m_Map[key] = kNoScriptCallbacks;
    // In generation 3 the 16,383rd entry would encode as the no-callbacks
    // value, and past that the index no longer fits.
    const uint32_t index = m_Generation + 4u * static_cast<uint32_t>(m_Entries.size() + 1);
    // The sum is kept in 32 bits so that it can pass the limit before the cast below. In
    // generation 1 the first entry gets 1 + 4 * 1 = 5 and the second 9. An overflowing class is
    // cached too, so its error is not logged again on the next resolve.
    if (index >= kNoScriptCallbacks)
    {
        ErrorString("Too many playable behaviour classes.");
        return m_Map[key] = kNoScriptCallbacks;
    }
    m_Entries.push_back(found);
    return m_Map[key] = static_cast<uint16_t>(index);
}

const ScriptCallbacks& ScriptCallbackCache::GetScriptCallbacks(uint16_t index) const
{
    // A stale index must not reach m_Entries, where its slot may now belong to another class. In
    // generation 1, index 9 gives slot 9 / 4 - 1 = 1. An index from 1 to 3 gives 0 - 1, which
    // wraps to a huge unsigned value and fails the size check.
    if (index < 1 || index == kNoScriptCallbacks || (index & 3u) != m_Generation)
        return m_Empty;
    const size_t slot = index / 4u - 1u;
    return slot < m_Entries.size() ? m_Entries[slot] : m_Empty;
}

void ScriptCallbackCache::ClearScriptCallbackCache()
{
    // The map has to go together with the entries: its values carry the old generation and would
    // be handed out again by the next resolve.
    m_Map.clear();
    m_Entries.clear_dealloc();
    m_Generation = (m_Generation + 1u) % 4u;
}

ScriptCallbackCache& GetScriptCallbackCache()
{
    static ScriptCallbackCache cache;
    return cache;
}

uint16_t GetScriptCallbacksIndex(Playable& node)
{
    const uint16_t stored = node.GetScriptCallbacksIndex();
    ScriptCallbackCache& cache = GetScriptCallbackCache();
    // Zero needs its own test because its low bits look current in generation 0.
    if (stored != 0 && cache.IsCurrent(stored))
        return stored;
    mrt::Object* behaviour = node.GetBehaviourObject();
    if (behaviour == nullptr)
        return stored;
    // Unresolved, or resolved before the cache was last cleared.
    const uint16_t index = cache.ResolveScriptCallbacks(behaviour->GetClass());
    node.SetScriptCallbacksIndex(index);
    return index;
}

void FillManagedFrameData(const Playable& node, const PlayableFrameData& frame, ManagedFrameData& out)
{
    out.frameId = frame.frameId;
    out.deltaTime = frame.deltaTime;
    out.weight = frame.weight;
    out.effectiveWeight = frame.effectiveWeight;
    out.effectiveParentDelay = frame.effectiveParentDelay;
    out.effectiveParentSpeed = frame.effectiveParentSpeed;
    out.effectiveSpeed = frame.effectiveSpeed;
    int32_t flags = 0;
    if (frame.evaluationKind == kEvaluationEvaluate)
        flags |= kManagedFrameEvaluate;
    // This bit reports the absence of the node's flag. A looped node that advanced normally and is
    // playing in an evaluate call gets 0x1 + 0x4 + 0x20 = 0x25.
    if (!node.HasFlag(kPlayableAdvancedNormally))
        flags |= kManagedFrameTimeSet;
    if (node.HasFlag(kPlayableLooped))
        flags |= kManagedFrameLooped;
    if (node.HasFlag(kPlayableHeldAtEnd))
        flags |= kManagedFrameHeldAtEnd;
    if (frame.effectivePlayState == kPlayStateDelayed)
        flags |= kManagedFrameDelayed;
    if (frame.effectivePlayState == kPlayStatePlaying)
        flags |= kManagedFramePlaying;
    out.flags = flags;
    const HPlayableOutput output = frame.output != nullptr ? frame.output->GetHandle() : HPlayableOutput{};
    out.outputNode = output.node;
    out.outputVersion = output.version;
}

void InvokeScriptCallback(Playable& node, ScriptingMethodPtr ScriptCallbacks::*method, const ManagedFrameData* frame,
                          mrt::Object* argument)
{
    // Native nodes (also those walked on workers) never reach the cache.
    if (!node.HasBehaviour())
        return;
    const uint16_t index = GetScriptCallbacksIndex(node);
    if (index < 1 || index == kNoScriptCallbacks)
        return;
    ScriptingMethodPtr m = GetScriptCallbackCache().GetScriptCallbacks(index).*method;
    mrt::Object* behaviour = node.GetBehaviourObject();
    if (m == nullptr || behaviour == nullptr)
        return;
    HPlayable handle = node.GetHandle();
    // Declared outside the if block so that the address given to the invocation is still valid at
    // InvokeChecked.
    ManagedFrameData copy;
    ScriptingInvocation invocation(ScriptingObjectPtr(behaviour), m);
    invocation.AddStruct(&handle);
    if (frame != nullptr)
    {
        copy = *frame;
        invocation.AddStruct(&copy);
    }
    // Added even when argument is null, so the argument count of this method stays the same.
    if (method == &ScriptCallbacks::processFrame)
        invocation.AddObject(ScriptingObjectPtr(argument));
    // A method of that name with other parameters is not called: its
    // arguments would not match.
    ScriptingExceptionPtr exception;
    invocation.InvokeChecked(&exception);
}

void InvokeScriptFrameCallback(Playable& node, ScriptingMethodPtr ScriptCallbacks::*method, const PlayableTraversalState& state)
{
    if (!node.HasBehaviour())
        return;
    ManagedFrameData frame{};
    FillManagedFrameData(node, *state.frameData, frame);
    // Must come after the fill, which has just stored the frame's own delta here.
    frame.deltaTime = state.localDelta;
    InvokeScriptCallback(node, method, &frame);
}
