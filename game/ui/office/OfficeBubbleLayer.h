#pragma once

// The staff's point bubbles in the windowed office: each bubble the staff
// views make is drawn as one of the office's point icons on the overlay
// canvas's bubble layer, with the place, scale and opacity its sequences
// give it. Bubbles are in canvas units of that canvas. While a bubble rises
// it keeps over its figure when the camera moves; on its way to the
// counter it lets go of the figure as it nears the counter.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/staff/PointBubbleSprite.h"
#include "game/ui/office/PointIcons.h"

namespace Game
{
    class OfficeView;

    class OfficeBubbleLayer final : public IBubbleLayer
    {
        MRT_CLASS(OfficeBubbleLayer, IBubbleLayer)
    public:
        // Injected: the office's bubble layer and camera.
        mrt::Ref<OfficeView> office;

        void Add(PointBubbleSprite* sprite) override;
        void Remove(PointBubbleSprite* sprite) override;
        void Moved(PointBubbleSprite* sprite) override;
        void CanvasPoint(double x, double y, double& canvasX, double& canvasY) override;
        double CanvasScale() override;

        // Every bubble in flight placed again (the camera has moved).
        void DrawAll();
        // Hides every bubble in flight and drops the kept icons (the office is built again).
        void Clear();

        int32_t get_IconsMade() const { return icons.Made(); }
        int32_t get_BubblesInFlight() const { return static_cast<int32_t>(flying.size()); }

        // The colour of a bubble's icon by its sprite name (the counters' colours).
        static VezozEngine::Color ColourOf(const mrt::Ref<mrt::String>& spriteName);

        static void Bind(mrt::ClassBuilder<OfficeBubbleLayer>& c);

    private:
        struct Flying
        {
            mrt::Ref<PointBubbleSprite> sprite;
            PointIcon icon;
            // The canvas point of the figure's place when the bubble was made.
            VezozEngine::Vector2 madeAt;
        };
        void Draw(const Flying& bubble);
        Flying* Find(PointBubbleSprite* sprite);
        PointIconPool icons;
        std::vector<Flying> flying;
    };

    void RegisterOfficeBubbleLayerClasses(mrt::Assembly& assembly);
}
