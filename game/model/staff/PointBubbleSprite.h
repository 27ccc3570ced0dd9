#pragma once

// A point bubble (or a skill gain) flying above the office: a tween target
// that carries the points it stands for. Its place is in canvas units of the
// bubbles' canvas (counted from its lower left corner). When its sequence is
// cleared it leaves the layer that holds it.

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
        // The sprite's state changed (a sequence stepped it).
        virtual void Moved(PointBubbleSprite*) {}
        // The canvas point of a place of the office (a view's place). The
        // headless office seats its views in canvas units already.
        virtual void CanvasPoint(double x, double y, double& canvasX, double& canvasY)
        {
            canvasX = x;
            canvasY = y;
        }
        // The bubbles' canvas scale factor: screen points over it are canvas points.
        virtual double CanvasScale() { return 1; }
        // Whether anything draws the layer's bubbles. Over a layer nothing
        // draws, a bubble gets only its flight, whose landing carries its
        // points; its fade and swell in size are not run.
        virtual bool DrawsBubbles() { return true; }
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
        // The place of the office its figure stands at (its view's place):
        // the window keeps the bubble over the figure while the camera moves.
        double originX = 0;
        double originY = 0;
        mrt::WeakRef<IBubbleLayer> layer;
        // The last state applied and how many were.
        mrt::Ref<TweenState> lastState;
        int32_t statesApplied = 0;

        void ApplyState(TweenState* state) override;
        // Back to a new sprite's state (no kind, no points, on no layer),
        // its list of points kept and emptied.
        void Reset();

        static void Bind(mrt::ClassBuilder<PointBubbleSprite>& c);

    protected:
        void OnCleared() override;
    };

    void RegisterPointBubbleSpriteClasses(mrt::Assembly& assembly);
}
