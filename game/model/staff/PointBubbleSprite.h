#pragma once

// A point bubble (or a skill gain) flying above the office: a tween target
// that carries the points it stands for. When its sequence is cleared it
// leaves the layer that holds it.

#include "Platform/ManagedRuntime/List.h"
#include "game/foundation/core/GameTimeScheduler.h"

namespace Game
{
    class PointBubbleSprite;

    // Where bubble sprites live while they are on screen.
    class IBubbleLayer : public mrt::Object
    {
        MRT_CLASS(IBubbleLayer, mrt::Object)
    public:
        virtual void Add(PointBubbleSprite*) {}
        virtual void Remove(PointBubbleSprite*) {}
    };

    class PointBubbleSprite final : public TweenTarget
    {
        MRT_CLASS(PointBubbleSprite, TweenTarget)
    public:
        PointBubbleSprite();

        mrt::Ref<mrt::String> kind;
        mrt::Ref<mrt::String> sprite;
        // Points it carries; merged points raise it.
        int32_t count = 1;
        float sizeX = 1;
        float sizeY = 1;
        mrt::Ref<mrt::List<int32_t>> ids;
        mrt::WeakRef<IBubbleLayer> layer;
        // The last state applied and how many were.
        mrt::Ref<TweenState> lastState;
        int32_t statesApplied = 0;

        void ApplyState(TweenState* state) override;

        static void Bind(mrt::ClassBuilder<PointBubbleSprite>& c);

    protected:
        void OnCleared() override;
    };

    void RegisterPointBubbleSpriteClasses(mrt::Assembly& assembly);
}
