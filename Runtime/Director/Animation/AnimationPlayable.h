#pragma once

// The common base of the nodes of an animation tree. The animator binds a
// tree to its evaluation data (AllocateBindings), evaluates it in two passes
// (root motion, then pose and values) over the records below, and collects
// clips, clip and controller playables and event ranges from it. Playables of
// another output type between two animation playables are transparent: every
// recursion goes through FindAnimationInput. Evaluation memory is allocated
// at bind and released at unbind; the passes allocate nothing.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/RootMotionOutput.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/kernels/ClipValues.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Utilities/DynamicArray.h"

class AnimationClip;
class AnimationPlayable;

// The output type of every animation playable, the one the animation output
// accepts.
inline constexpr int32_t kAnimationPlayableOutputType = 0;

// A curve of the animator's clips with no path that drives the controller
// parameter of that id through the animator's float of that slot.
struct AnimatorParameterCurve
{
    uint32_t parameterID = 0;
    int32_t floatSlot = -1;
};

// The animator's binding description, the same for every playable of a tree.
struct AnimationPlayableEvaluationConstant
{
    const ValueArrayConstant* values = nullptr;
    const ValueArray* defaultValues = nullptr;
    const AvatarConstant* avatar = nullptr;
    // The clip curves of each bound value, one table per clip (indexed like
    // the clips the animator bound).
    const ClipValueBindings* clipBindings = nullptr;
    const AnimationClip* const* boundClips = nullptr;
    uint32_t boundClipCount = 0;
    // Value indices of the root transform (-1 where not bound).
    TransformValueIndices root;
    // The "GravityWeight" float among the values; -1 for none. A clip with
    // a curve for it gives its motion that gravity weight.
    int32_t gravityWeightIndex = -1;
    bool rootBound = false;
    bool humanoid = false;
    bool noSecondPose = false;
    bool bindingHumanoid = false;
    int32_t rootMotionNodeIndex = -1;
    // Path hash of a generic avatar's root-motion bone; 0 for none.
    uint32_t rootMotionBonePath = 0;
    // Per avatar skeleton node, where its transform lives in the values.
    const SkeletonValueBinding* skeletonBindings = nullptr;
    const AnimatorParameterCurve* parameterCurves = nullptr;
    uint32_t parameterCurveCount = 0;

    TransformSlots RootSlots() const;
};

// What one evaluation is asked for; playables change a copy.
struct AnimationPlayableEvaluationInput
{
    bool evaluateValues = true;
    const ValueArrayMask* valueMask = nullptr;
    int32_t targetIndex = -1;
    float targetNormalizedTime = 0;
    bool additive = false;
    HumanPoseMask bodyMask;
    bool rootMotion = false;
    bool secondEvaluation = false;
    const ValueArray* defaultOverride = nullptr;
    const ValueArray* lowerLayerValues = nullptr;
    const xform* referenceTransforms = nullptr;
    int32_t referenceIndex = -1;
};

struct AnimationPlayableEvaluationOutput
{
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    RootMotionOutput motion;
    bool hasMotion = false;
    HumanPose* humanPose = nullptr;
    HumanPose* secondHumanPose = nullptr;
    uint8_t flags = 0;
};

struct EvaluationOutputRef
{
    AnimationPlayableEvaluationOutput* output = nullptr;
    uint8_t footIK = 0;
    uint8_t humanFlags = 0;
    // A controller whose first state machine completed a transition ends
    // the input's target-matching request (root-motion pass).
    bool cancelTargetMatching = false;
};

// Null when the allocator gives nothing (what was made is given back).
AnimationPlayableEvaluationOutput* CreateEvaluationOutput(const ValueArrayConstant* values, bool humanoid,
                                                          bool noSecondPose, RuntimeBaseAllocator& allocator);
void DestroyEvaluationOutput(AnimationPlayableEvaluationOutput* output, RuntimeBaseAllocator& allocator);
// The value mask of an animator's input and a cleared body mask.
bool CreateEvaluationInputMasks(const ValueArrayConstant* values, AnimationPlayableEvaluationInput& input,
                                RuntimeBaseAllocator& allocator);
void DestroyEvaluationInputMasks(AnimationPlayableEvaluationInput& input, RuntimeBaseAllocator& allocator);

// The frame's events of one clip, as the clip playable reports them.
struct AnimationClipEventRange
{
    const AnimationClip* clip = nullptr;
    float toTime = 0;
    float fromTime = 0;
    AnimatorStateInfo stateInfo;
    int32_t clipInstanceID = 0;
    float weight = 0;
    float direction = 1;
    bool fireAtEnd = true;
};

class AnimationPlayable : public Playable
{
public:
    explicit AnimationPlayable(int32_t outputType = kAnimationPlayableOutputType);
    ~AnimationPlayable() override;

    void Destroy() override;
    bool ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort) override;
    void DisconnectOutput(int32_t outputPort) override;

    virtual void PrepareBindings(const AnimationPlayableEvaluationConstant& constant);
    virtual void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                   const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output);
    virtual void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                  const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output);
    virtual void CollectAnimationClips(dynamic_array<const AnimationClip*>& clips);
    virtual void CapturePoses(const AnimationPlayableEvaluationConstant& constant,
                              const AnimationPlayableEvaluationOutput* output);
    virtual void CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables);
    virtual void CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables);
    virtual void AllocateBindings(const AnimationPlayableEvaluationConstant& constant);
    virtual void DeallocateBindings();
    virtual bool HasConnectionChanges() const;
    virtual void SetPreviousEventWeight(float) {}

    bool m_ConnectionsChanged = false;
    bool m_PoseCaptureRequested = false;
    bool m_NeedsRebind = false;
    bool m_SubtreeNeedsRebind = false;
    bool m_BindingsAllocated = false;
    // Released at destruction when set; nothing here sets it.
    uint32_t m_RegisteredReference = 0;

protected:
    rivorid::memory::HeapAllocator m_HeapAllocator;
    rivorid::memory::BlockAllocator m_BlockAllocator;
};

// The animation playable on a port, passing through playables of other output
// types by the port recorded on each connection; null for an empty port, a
// port at or past the input count, or a chain ending in one.
AnimationPlayable* FindAnimationInput(const Playable& playable, int32_t port);
Playable* FindRootPlayable(Playable* playable, int32_t outputType);
void MarkNeedsRebind(AnimationPlayable& playable);
// Connects without counting as a connection change on either end.
bool ConnectAnimationPlayables(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort);
void RebindIfNeeded(AnimationPlayable& playable, const AnimationPlayableEvaluationConstant& constant);

// Allocates a playable of the graph (label "Director", 16-aligned).
template<class T, class... Args>
T* CreateAnimationPlayable(PlayableGraph* graph, Args&&... args);
void DestroyAnimationPlayable(AnimationPlayable* playable);

// The animator's side of a pass over its bound outputs, in list order.
enum AnimationEvaluationPass
{
    kRootMotionPass,
    kAnimationPass,
};

struct BoundAnimationOutput
{
    AnimationPlayable* source = nullptr;
    float weight = 1;
};

// With exactly one output of weight exactly 1 its source writes into the
// animator's output; otherwise each source writes into a temporary output of
// the allocator, blended into the animator's output with its weight. Answers
// the flags the trees reported (ORed over the sources; no output).
EvaluationOutputRef EvaluateBoundAnimationOutputs(AnimationEvaluationPass pass, const BoundAnimationOutput* outputs, uint32_t count,
                                   const AnimationPlayableEvaluationConstant& constant,
                                   const AnimationPlayableEvaluationInput& input,
                                   AnimationPlayableEvaluationOutput& animatorOutput, RuntimeBaseAllocator& allocator);

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"

template<class T, class... Args>
T* CreateAnimationPlayable(PlayableGraph* graph, Args&&... args)
{
    T* playable = new (AllocateWithLabel(sizeof(T), kMemDirector, 16)) T(static_cast<Args&&>(args)...);
    if (graph != nullptr)
        graph->AddPlayable(playable);
    return playable;
}
