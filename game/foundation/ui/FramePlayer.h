#pragma once

// The sprite frame player as the widgets read it: a frame counter that grows
// while it plays and falls back when it loops, and its clip data, which
// counts the frames of a clip.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class Sprite;
}

namespace Game
{
    class FrameClipData final : public mrt::Object
    {
        MRT_CLASS(FrameClipData, mrt::Object)
    public:
        using FrameList = mrt::List<mrt::Ref<VezozEngine::Sprite>>;

        FrameClipData();

        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<FrameList>>> clips;
        mrt::Ref<FrameList> currentFrames;
        int32_t frameCount = 0;

        // With a key the frames of that clip (0 for a clip without a frame
        // list); without one the current frame list's, else the stored count.
        int32_t CountFrames(const mrt::Ref<mrt::String>& clipKey) const;

        static void Bind(mrt::ClassBuilder<FrameClipData>& c);
    };

    class FramePlayer : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FramePlayer, TallowinCommonCore::CommonBehaviour)
    public:
        int32_t frameCounter = 0;
        mrt::Ref<FrameClipData> clipData;

        // The clip data's count.
        int32_t CountFrames(const mrt::Ref<mrt::String>& clipKey) const;

        static void Bind(mrt::ClassBuilder<FramePlayer>& c);
    };

    void RegisterFramePlayerClasses(mrt::Assembly& assembly);
}
