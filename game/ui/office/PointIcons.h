#pragma once

// The small icons that rise over the office's figures when they earn points:
// the staff's points and the side-room workers' alike. An icon is an image on
// the overlay canvas's bubble layer, placed by canvas points (counted from
// the canvas's lower left corner, as the speech bubbles are). Icons whose
// point is over are hidden and kept for the next one, so an office at work
// all game makes only as many as are in flight at once.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class GameObject;
    class Transform;
    namespace UI
    {
        class Image;
    }
}

namespace Game
{
    class OfficeView;

    struct PointIcon
    {
        // Out of line: the image's class stays out of this header.
        PointIcon();
        ~PointIcon();
        PointIcon(const PointIcon& other);
        PointIcon& operator=(const PointIcon& other);

        mrt::Ref<VezozEngine::GameObject> object;
        mrt::Ref<VezozEngine::UI::Image> image;

        explicit operator bool() const;
        // Where the icon stands (canvas units), its scale and its opacity;
        // the opacity is written only when it changes.
        void Place(VezozEngine::Vector2 at, float scaleX, float scaleY, float alpha) const;
    };

    class PointIconPool
    {
    public:
        // Canvas units of an icon's side at scale 1.
        static constexpr float kIconSize = 34.0f;

        // An icon under the office's bubble layer, kept or made, shown with
        // the sprite of that name from the scene's lookup in the colour (its
        // opacity is the colour's); none without a layer.
        PointIcon Take(OfficeView* office, const mrt::Ref<mrt::String>& spriteName, VezozEngine::Color colour);
        // Hidden and kept for the next point.
        void Return(const PointIcon& icon);
        // Every icon made so far destroyed (the office is built again).
        void Clear();

        // Icons made so far and those in flight now.
        int32_t Made() const { return static_cast<int32_t>(made.size()); }
        int32_t InFlight() const { return Made() - static_cast<int32_t>(kept.size()); }

        // The canvas point of a point of the office's world on the bubble
        // layer's canvas, through the office camera; the world point itself
        // where the office has no camera or the layer no canvas.
        static VezozEngine::Vector2 CanvasPoint(OfficeView* office, VezozEngine::Vector3 world);

    private:
        std::vector<PointIcon> made;
        std::vector<PointIcon> kept;
    };
}
