// Reads arbitrary bytes as a stored legacy animation component (the first
// byte picks: bit 0 the type tree, bit 1 the other byte order) on a game
// object of its own, outside any scene. Then it is woken, given a legacy clip
// of the target's own beside whatever clips its list names, and played: its
// states built, the default clip played, time advanced and the pose sampled.
// Damaged culling types and wrap modes are mapped to their values; clip
// references that name nothing or another kind of object are skipped.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
AnimationClip* WalkClip()
{
    static AnimationClip* s_Clip = [] {
        AnimationClip* clip = CreateObjectOfType<AnimationClip>(kMemAnimation);
        clip->SetName("Walk");
        clip->SetLegacy(true);
        AnimationCurveVector3 curve;
        curve.GetArray().push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
        curve.GetArray().push_back(KeyframeVector3(1, Vector3f(1, 0, 0)));
        clip->AddPositionCurve(curve, "");
        return clip;
    }();
    return s_Clip;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    if (size == 0)
        return 0;
    GameObject* owner = CreateGameObjectWithComponents("Walker", "Transform", "Animation", nullptr);
    Animation* animation = owner->QueryComponent<Animation>();
    ReadStoredObject(*animation, data, size);
    // The stored game object is not this one's owner.
    animation->SetGameObject(owner);
    animation->CheckConsistency();
    animation->AwakeAfterLoad(0);
    animation->AddClip(WalkClip(), "Walk");
    animation->BuildAnimationStates();
    animation->PlayDefaultAnimation(0);
    animation->Play("Walk", 0);
    for (int i = 0; i < animation->GetStateCount(); ++i)
        if (AnimationState* state = animation->GetStateAtIndex(i))
            animation->PlayState(*state, 0);
    animation->UpdateAnimation(0.25);
    animation->Sample();
    DestroyObjectHighLevel(owner, true);
    return 0;
}
