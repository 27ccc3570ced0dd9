/*
 * Lends out small images on the office's bubble layer and takes them back for reuse. Take hands
 * over an icon, the caller moves and fades it with Place, and Return hides it for a later Take.
 * The pool remembers each icon it made, lent or not, so that Clear can destroy them together. A
 * PointIcon is a pair of references, so its copies share one scene object.
 */
#include "game/ui/office/PointIcons.h"

#include "game/flow/CameraHolder.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // The engine's comparison also treats a destroyed object as null, which a plain test of
        // the reference would miss.
        bool PointIconAlive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Inequality(o, nullptr); }
    }

    PointIcon::PointIcon() = default;
    PointIcon::~PointIcon() = default;
    PointIcon::PointIcon(const PointIcon& other) = default;
    PointIcon& PointIcon::operator=(const PointIcon& other) = default;

    PointIcon::operator bool() const { return PointIconAlive(object); }

    void PointIcon::Place(VE::Vector2 at, float scaleX, float scaleY, float alpha) const
    {
        if (!PointIconAlive(object))
            return;
        if (const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(object->get_transform()); PointIconAlive(rect))
        {
            // Counts from the canvas's lower left corner only because Take sets both anchors to
            // (0, 0).
            rect->set_anchoredPosition(at);
            rect->set_localScale(VE::Vector3(scaleX, scaleY, 1));
        }
        if (PointIconAlive(image))
        {
            VE::Color c = image->get_color();
            if (c.a != alpha)
            {
                c.a = alpha;
                image->set_color(c);
            }
        }
    }

    PointIcon PointIconPool::Take(OfficeView* office, const mrt::Ref<mrt::String>& spriteName, VE::Color colour)
    {
        PointIcon icon;
        // A kept icon, unless the scene has destroyed it since.
        while (!kept.empty() && !icon)
        {
            icon = kept.back();
            kept.pop_back();
        }
        if (!icon)
        {
            const mrt::Ref<VE::Transform> layer = office ? office->bubbleLayer : nullptr;
            if (!PointIconAlive(layer))
                return {};
            icon.object = VE::GameObject::New(mrt::Str(u"Point"));
            const mrt::Ref<VE::RectTransform> rect = icon.object->AddComponent<VE::RectTransform>();
            rect->SetParent(layer, false);
            rect->set_anchorMin(VE::Vector2(0, 0));
            rect->set_anchorMax(VE::Vector2(0, 0));
            rect->set_sizeDelta(VE::Vector2(kIconSize, kIconSize));
            icon.object->AddComponent<VE::CanvasRenderer>();
            icon.image = icon.object->AddComponent<VE::UI::Image>();
            // The icons lie over the office and must not catch clicks or touches meant for what is
            // below.
            icon.image->set_raycastTarget(false);
            made.push_back(icon);
        }
        // The scene's lookup lists the points' icons by their names as ids.
        mrt::Ref<VE::Sprite> sprite;
        if (const mrt::Ref<ISpriteLookup> lookup = GameAssetLookup::Current())
        {
            // The id is tried first and the file name only when it finds no sprite.
            sprite = mrt::As<VE::Sprite>(lookup->FindById(spriteName));
            if (!sprite)
                sprite = mrt::As<VE::Sprite>(lookup->FindByFileName(spriteName));
        }
        icon.image->set_sprite(sprite);
        // Also resets the opacity Place left behind. Position and scale are not reset, so a reused
        // icon needs a Place call before it is seen.
        icon.image->set_color(colour);
        // Over the bubbles shown before it.
        icon.object->get_transform()->SetAsLastSibling();
        icon.object->SetActive(true);
        return icon;
    }

    void PointIconPool::Return(const PointIcon& icon)
    {
        if (!icon)
            return;
        icon.object->SetActive(false);
        // Each icon may be returned once per Take; a second entry here would let two later calls
        // share one object.
        kept.push_back(icon);
    }

    void PointIconPool::Clear()
    {
        // Icons still in flight are destroyed too. Copies held by callers test false once the
        // engine has destroyed the object.
        for (const PointIcon& icon : made)
            if (icon)
                VE::Object::Destroy(icon.object);
        made.clear();
        kept.clear();
    }

    VE::Vector2 PointIconPool::CanvasPoint(OfficeView* office, VE::Vector3 world)
    {
        const mrt::Ref<VE::Transform> layer = office ? office->bubbleLayer : nullptr;
        const mrt::Ref<VE::Canvas> canvas = PointIconAlive(layer) ? layer->GetComponentInParent<VE::Canvas>() : nullptr;
        if (office && office->cameraHolder && PointIconAlive(canvas))
            return office->cameraHolder->WorldToCanvasPoint(canvas, world);
        // Depth is dropped: (3, 2, 7) gives (3, 2).
        return VE::Vector2(world.x, world.y);
    }
}
