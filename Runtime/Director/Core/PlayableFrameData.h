#pragma once

// The record handed down one output's walk of a playable graph, and the
// per-level state of that walk.

#include <cstdint>

class Playable;
class PlayableOutput;

enum EvaluationKind : int32_t
{
    kEvaluationUpdate = 0,
    kEvaluationGraphStart = 1,
    kEvaluationGraphStop = 2,
    kEvaluationEvaluate = 3,
    kEvaluationGraphDestroy = 4,
};

struct PlayableFrameData
{
    uint64_t frameId = 0;
    double deltaTime = 0;
    double rootTime = 0;
    float baseWeight = 1.0f;
    uint64_t audioClockPosition = 0;
    int32_t sampleRate = 0;
    void* playerData = nullptr;
    float effectiveWeight = 1.0f;
    float weight = 1.0f;
    double effectiveParentDelay = 0;
    float effectiveParentSpeed = 1.0f;
    int32_t parentEffectivePlayState = 1;
    float effectiveSpeed = 1.0f;
    int32_t effectivePlayState = 1;
    int32_t evaluationKind = kEvaluationUpdate;
    int32_t onWorkerThread = 0;
    PlayableOutput* output = nullptr;
};

struct PlayableTraversalState
{
    PlayableFrameData* frameData;
    Playable* node;
    Playable* parent;
    int32_t port;
    int32_t reserved;
    double localDelta;
    float inputWeight;
    bool topologyChanged;
};

// Per-node function of a walk; false stops the descent below the node.
struct PlayableVisitor
{
    bool (*visit)(PlayableTraversalState& state);
    bool allThreadSafe;
};

void TraversePlayables(PlayableVisitor& visitor, PlayableTraversalState& state);
bool VisitPlayable(PlayableTraversalState& state);
void NotifyPlayStateChange(Playable& node, PlayableTraversalState& state);
// The graph start and stop notifications of a node, once per start.
void NotifyGraphStart(Playable& node);
void NotifyGraphStop(Playable& node);
// Graph stop, then the behaviour's OnPlayableDestroy.
void NotifyPlayableDestroy(Playable& node);
