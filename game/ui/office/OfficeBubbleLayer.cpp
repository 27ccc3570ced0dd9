/*
 * Shows point bubbles in flight, pairing each sprite with an icon taken from a pool. Adding a
 * sprite records where its origin lay on the canvas; later draws compare that with where the
 * origin lies now, so a bubble follows its figure when the view shifts. Entries are matched by
 * sprite identity, and removing one hands its icon back to the pool.
 */
#include "game/ui/office/OfficeBubbleLayer.h"

#include <algorithm>

#include "Platform/Injection/Injectable.h"
#include "game/model/staff/CharacterView.h"
#include "game/ui/office/OfficeView.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/UI/UIModule.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        bool BubbleLayerAlive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Inequality(o, nullptr); }

        bool BubbleSpriteIs(const mrt::Ref<mrt::String>& s, const char16_t* name) { return s && s->View() == std::u16string_view(name); }
    }

    VE::Color OfficeBubbleLayer::ColourOf(const mrt::Ref<mrt::String>& spriteName)
    {
        // The development display's badge colours of the kinds; the skill
        // gains in the points' gold. Each starts unseen.
        if (BubbleSpriteIs(spriteName, CharacterView::kSpriteTech))
            return {0.40f, 0.72f, 0.98f, 0.0f};
        if (BubbleSpriteIs(spriteName, CharacterView::kSpriteDesign))
            return {0.98f, 0.74f, 0.30f, 0.0f};
        if (BubbleSpriteIs(spriteName, CharacterView::kSpriteBug))
            return {0.93f, 0.42f, 0.36f, 0.0f};
        if (BubbleSpriteIs(spriteName, CharacterView::kSpriteOther))
            return {0.62f, 0.86f, 0.52f, 0.0f};
        // A null name ends here too, as it matches none of the kinds.
        return {1.0f, 0.84f, 0.32f, 0.0f};
    }

    void OfficeBubbleLayer::Add(PointBubbleSprite* sprite)
    {
        // A second entry for the same sprite would keep its icon, because Remove stops at the
        // first match.
        if (!sprite || Find(sprite))
            return;
        Flying bubble;
        bubble.icon = icons.Take(office.Get(), sprite->sprite, ColourOf(sprite->sprite));
        // With no icon nothing is stored, so later Moved and Remove calls for this sprite do
        // nothing.
        if (!bubble.icon)
            return;
        bubble.sprite = mrt::Ref<PointBubbleSprite>(sprite);
        double x = 0, y = 0;
        CanvasPoint(sprite->originX, sprite->originY, x, y);
        // Stays fixed for the bubble's life, as the point Draw measures the origin's drift from.
        bubble.madeAt = VE::Vector2(static_cast<float>(x), static_cast<float>(y));
        // Unseen until its first state places it.
        bubble.icon.Place(bubble.madeAt, 0, 0, 0);
        flying.push_back(bubble);
    }

    void OfficeBubbleLayer::Remove(PointBubbleSprite* sprite)
    {
        for (size_t i = 0; i < flying.size(); ++i)
            if (flying[i].sprite.Get() == sprite)
            {
                // The icon goes back before the erase, which destroys the entry holding it.
                icons.Return(flying[i].icon);
                flying.erase(flying.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    void OfficeBubbleLayer::Moved(PointBubbleSprite* sprite)
    {
        // A sprite that is not held is ignored.
        if (const Flying* bubble = Find(sprite))
            Draw(*bubble);
    }

    // Needed when the canvas place of the origins changes while the sprites' own values do not.
    void OfficeBubbleLayer::DrawAll()
    {
        for (const Flying& bubble : flying)
            Draw(bubble);
    }

    void OfficeBubbleLayer::Draw(const Flying& bubble)
    {
        const PointBubbleSprite& s = *bubble.sprite;
        // How far the figure's place has moved on the canvas since the
        // bubble was made, taken along while it rises and let go of on its
        // way to the counter.
        double nowX = 0, nowY = 0;
        CanvasPoint(s.originX, s.originY, nowX, nowY);
        // The share of the drift that is applied, kept within 0 to 1. With extra at 0.25 it is
        // 0.75, so a drift of 40 moves a bubble at x 100 to 130; from extra 1 on, the drift no
        // longer counts.
        const double along = 1.0 - std::clamp(s.extra, 0.0, 1.0);
        const VE::Vector2 at(static_cast<float>(s.x + (nowX - bubble.madeAt.x) * along), static_cast<float>(s.y + (nowY - bubble.madeAt.y) * along));
        // Merged points make the bubble larger.
        bubble.icon.Place(at, static_cast<float>(s.scaleX * s.sizeX), static_cast<float>(s.scaleY * s.sizeY), static_cast<float>(s.alpha));
    }

    // The pointer leads into the vector, so it holds only until an entry is added or removed.
    OfficeBubbleLayer::Flying* OfficeBubbleLayer::Find(PointBubbleSprite* sprite)
    {
        for (Flying& bubble : flying)
            if (bubble.sprite.Get() == sprite)
                return &bubble;
        return nullptr;
    }

    void OfficeBubbleLayer::CanvasPoint(double x, double y, double& canvasX, double& canvasY)
    {
        const VE::Vector2 at = PointIconPool::CanvasPoint(office.Get(), VE::Vector3(static_cast<float>(x), static_cast<float>(y), 0));
        canvasX = at.x;
        canvasY = at.y;
    }

    // Falls back to 1 without an office, layer or canvas, and for a factor of zero or less, so the
    // result is always positive and can be divided by.
    double OfficeBubbleLayer::CanvasScale()
    {
        const mrt::Ref<VE::Transform> layer = office ? office->bubbleLayer : nullptr;
        const mrt::Ref<VE::Canvas> canvas = BubbleLayerAlive(layer) ? layer->GetComponentInParent<VE::Canvas>() : nullptr;
        const double scale = BubbleLayerAlive(canvas) ? canvas->get_scaleFactor() : 1.0;
        return scale > 0 ? scale : 1.0;
    }

    // Icons are not returned one by one here; the pool's own Clear deals with them.
    void OfficeBubbleLayer::Clear()
    {
        flying.clear();
        icons.Clear();
    }

    void OfficeBubbleLayer::Bind(mrt::ClassBuilder<OfficeBubbleLayer>& c)
    {
        c.Field("office", &OfficeBubbleLayer::office).Attr<injection::InjectAttribute>().NonSerialized();
    }

    void RegisterOfficeBubbleLayerClasses(mrt::Assembly& a) { a.Register<OfficeBubbleLayer>("Game", "OfficeBubbleLayer"); }
}
