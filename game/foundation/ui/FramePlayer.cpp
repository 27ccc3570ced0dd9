/*
 * Answers how many frames a clip has, with the player passing the question on to its clip data.
 * The player throws without clip data, while the data itself answers 0 for a key it cannot
 * resolve.
 */
#include "game/foundation/ui/FramePlayer.h"

#include "managed/engine/Graphics/Sprite.h"

namespace Game
{
    FrameClipData::FrameClipData() : clips(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<FrameList>>>()) {}

    int32_t FrameClipData::CountFrames(const mrt::Ref<mrt::String>& clipKey) const
    {
        if (clipKey)
        {
            mrt::Ref<FrameList> frames;
            if (!clips || !clips->TryGetValue(clipKey, frames) || !frames)
                return 0;
            return frames->Count();
        }
        // A current list wins over the stored count even when it is empty: with an empty list and
        // frameCount 12 the answer is 0, and 12 comes back only without a list.
        return currentFrames ? currentFrames->Count() : frameCount;
    }

    // The clip map and the current list are not bound, so reflection sees the stored count alone.
    void FrameClipData::Bind(mrt::ClassBuilder<FrameClipData>& c) { c.Field("frameCount", &FrameClipData::frameCount); }

    int32_t FramePlayer::CountFrames(const mrt::Ref<mrt::String>& clipKey) const
    {
        if (!clipData)
            mrt::ThrowNullReference();
        return clipData->CountFrames(clipKey);
    }

    void FramePlayer::Bind(mrt::ClassBuilder<FramePlayer>& c)
    {
        c.Field("frameCounter", &FramePlayer::frameCounter);
        c.Field("clipData", &FramePlayer::clipData);
    }

    void RegisterFramePlayerClasses(mrt::Assembly& a)
    {
        a.Register<FrameClipData>("Game", "FrameClipData");
        a.Register<FramePlayer>("Game", "FramePlayer");
    }
}
