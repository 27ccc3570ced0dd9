/*
 * Passes tween states on to the TweenTarget base and tells the bubble's layer about them, keeping
 * a copy of the latest. Clearing takes the sprite off its layer, and Reset restores the starting
 * values. The layer is held weakly, so it is simply not called once it is gone.
 */
#include "game/model/staff/PointBubbleSprite.h"

namespace Game
{
    // Reset clears this list without testing it, so it has to exist from the start.
    PointBubbleSprite::PointBubbleSprite() : ids(mrt::New<mrt::List<int32_t>>()) {}

    void PointBubbleSprite::ApplyState(TweenState* state)
    {
        if (state)
        {
            // The copy is kept and overwritten: a bubble is given a state every frame.
            if (!lastState)
                lastState = mrt::New<TweenState>();
            lastState->X = state->X;
            lastState->Y = state->Y;
            lastState->ScaleX = state->ScaleX;
            lastState->ScaleY = state->ScaleY;
            lastState->Extra = state->Extra;
            lastState->Alpha = state->Alpha;
            ++statesApplied;
        }
        // The base takes the state before the layer hears of the move. A null state still reaches
        // the base but is neither counted nor reported.
        TweenTarget::ApplyState(state);
        if (state)
            if (mrt::Ref<IBubbleLayer> l = layer.Lock())
                l->Moved(this);
    }

    void PointBubbleSprite::Reset()
    {
        kind = nullptr;
        sprite = nullptr;
        count = 1;
        sizeX = sizeY = 1;
        ids->Clear();
        originX = originY = 0;
        // Only the reference is dropped here; the layer gets no Remove call.
        layer = mrt::WeakRef<IBubbleLayer>();
        lastState = nullptr;
        statesApplied = 0;
        x = y = 0;
        scaleX = scaleY = 1;
        extra = 0;
        alpha = 1;
        finished = false;
    }

    void PointBubbleSprite::OnCleared()
    {
        if (mrt::Ref<IBubbleLayer> l = layer.Lock())
            l->Remove(this);
    }

    void PointBubbleSprite::Bind(mrt::ClassBuilder<PointBubbleSprite>& c)
    {
        c.Field("kind", &PointBubbleSprite::kind);
        c.Field("sprite", &PointBubbleSprite::sprite);
        c.Field("count", &PointBubbleSprite::count);
        c.Field("sizeX", &PointBubbleSprite::sizeX);
        c.Field("sizeY", &PointBubbleSprite::sizeY);
        c.Field("ids", &PointBubbleSprite::ids);
    }

    void RegisterPointBubbleSpriteClasses(mrt::Assembly& a)
    {
        a.Register<IBubbleLayer>("Game", "IBubbleLayer");
        a.Register<PointBubbleSprite>("Game", "PointBubbleSprite");
    }
}
