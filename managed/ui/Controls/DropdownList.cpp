/*
 * Supplies the steps that turn a dropdown template into an open list: validation, canvas set-up,
 * measuring, sizing, item placement, navigation and the click blocker. The functions keep no state
 * of their own between calls; the caller carries the ItemSlots from MeasureItemTemplate to FitList
 * and PlaceItem, with the same item count for both. Measuring has to come before FitList, which
 * resizes the content that the offsets are measured against. MakeBlockerObject reads the sorting
 * of the list's canvas, so PrepareListCanvas must have done its work first.
 */
#include "managed/ui/Controls/DropdownList.h"

#include <string>

#include "managed/engine/Math/Color.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Navigation.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/UIBehaviour.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI::DropdownList
{
    namespace
    {
        template <class T> mrt::Ref<T> GetOrAddComponent(const mrt::Ref<GameObject>& go)
        {
            mrt::Ref<T> component = go->GetComponent<T>();
            // Tests with Alive rather than against null, so a destroyed component is replaced. A
            // live one is reused, which lets a template be prepared repeatedly without stacking up
            // components.
            if (!Alive(component))
                component = go->AddComponent<T>();
            return component;
        }
    }

    // The order of the checks matters: the later ones use the item found by the first. A toggle on
    // the template's own root is refused as well, because the item has to be a separate child that
    // can be cloned inside the list. The messages are constants, so the caller must not free the
    // result.
    const char* TemplateFault(const mrt::Ref<RectTransform>& templateRect, const mrt::Ref<Toggle>& itemToggle, const mrt::Ref<Transform>& itemText,
                              const mrt::Ref<Transform>& itemImage)
    {
        if (!Alive(itemToggle) || SameObject(itemToggle->get_transform(), templateRect))
            return kNoItemError;
        const mrt::Ref<Transform> item = itemToggle->get_transform();
        // A plain Transform as parent fails this cast; the content that is measured and resized
        // later has to be a RectTransform.
        if (!mrt::As<RectTransform>(item->get_parent()))
            return kItemParentError;
        if (Alive(itemText) && !itemText->IsChildOf(item))
            return kItemTextError;
        if (Alive(itemImage) && !itemImage->IsChildOf(item))
            return kItemImageError;
        return nullptr;
    }

    void PrepareListCanvas(const mrt::Ref<GameObject>& templateObject)
    {
        const mrt::Ref<Canvas> listCanvas = GetOrAddComponent<Canvas>(templateObject);
        // A nested canvas follows its parent's sorting unless it overrides it, so without this the
        // order on the next line would have no effect.
        listCanvas->set_overrideSorting(true);
        listCanvas->set_sortingOrder(kListSortingOrder);
        // Graphics on a nested canvas are hit only through a raycaster on that canvas, so the
        // items would not receive clicks without one.
        GetOrAddComponent<GraphicRaycaster>(templateObject);
        GetOrAddComponent<CanvasGroup>(templateObject);
    }

    mrt::Ref<Canvas> NearestCanvas(const mrt::Ref<GameObject>& object)
    {
        // The list is borrowed from a pool. The result is copied out before the release, since the
        // list may be handed to another user afterwards. The search passes over inactive canvases
        // and runs upwards, so element 0 is the nearest.
        const mrt::Ref<mrt::List<mrt::Ref<Canvas>>> canvases = ListPool<mrt::Ref<Canvas>>::Get();
        object->GetComponentsInParent<Canvas>(false, canvases);
        const mrt::Ref<Canvas> nearest = canvases->Count() > 0 ? (*canvases)[0] : nullptr;
        ListPool<mrt::Ref<Canvas>>::Release(canvases);
        return nearest;
    }

    ItemSlots MeasureItemTemplate(const mrt::Ref<RectTransform>& content, const mrt::Ref<RectTransform>& itemTemplate)
    {
        const Rect contentRect = content->get_rect();
        const Rect itemRect = itemTemplate->get_rect();
        const Vector2 position = itemTemplate->get_localPosition();
        // The offsets are the margins between the item and the content edges. With content from y
        // −14 to 14 and an item from −10 to 10 at local y 0, offsetMin.y is 4, offsetMax.y is −4
        // and the item height is 20.
        return {itemRect.get_min() - contentRect.get_min() + position, itemRect.get_max() - contentRect.get_max() + position, itemRect.get_size()};
    }

    void LinkNavigation(const mrt::Ref<Toggle>& previous, const mrt::Ref<Toggle>& next)
    {
        // Navigation is a value, so each copy is edited and written back. Only the links between
        // the two items change: the previous item keeps the up and left targets it got from its
        // own predecessor, so a chain can be built pair by pair.
        Navigation previousNav = previous->get_navigation();
        Navigation nextNav = next->get_navigation();
        previousNav.set_mode(Navigation::Mode::Explicit);
        nextNav.set_mode(Navigation::Mode::Explicit);
        previousNav.set_selectOnDown(next);
        previousNav.set_selectOnRight(next);
        nextNav.set_selectOnLeft(previous);
        nextNav.set_selectOnUp(previous);
        previous->set_navigation(previousNav);
        next->set_navigation(nextNav);
    }

    mrt::Ref<mrt::String> ItemName(int32_t index, const mrt::Ref<mrt::String>& text)
    {
        // Index 2 with the text Red gives "Item 2: Red"; a null text gives "Item 2".
        std::string name = std::string(kItemPrefix) + std::to_string(index);
        if (text)
            name += kItemSeparator + mrt::ToUtf8(text);
        return mrt::Str(name);
    }

    void FitList(const mrt::Ref<RectTransform>& list, const mrt::Ref<RectTransform>& content, const ItemSlots& slots, int32_t itemCount,
                 const mrt::Ref<Canvas>& rootCanvas)
    {
        Vector2 sizeDelta = content->get_sizeDelta();
        // Bottom margin plus items plus top margin; the top offset is negative, hence the
        // subtraction. Three items of height 20 with offsets 4 and −4 need 4 + 60 + 4 = 68. A
        // sizeDelta equals the height only while the content's vertical anchors coincide.
        sizeDelta.y = slots.offsetMin.y + slots.itemSize.y * static_cast<float>(itemCount) - slots.offsetMax.y;
        content->set_sizeDelta(sizeDelta);

        // Read after the content has its new size. The list only ever shrinks: with more items
        // than fit, extraSpace is negative and the list keeps its height.
        const float extraSpace = list->get_rect().get_height() - content->get_rect().get_height();
        if (extraSpace > 0.0f)
        {
            Vector2 listSize = list->get_sizeDelta();
            listSize.y -= extraSpace;
            list->set_sizeDelta(listSize);
        }

        const mrt::Ref<mrt::Array<Vector3>> corners = mrt::Array<Vector3>::New(4);
        list->GetWorldCorners(corners);
        const mrt::Ref<RectTransform> rootCanvasRect = mrt::As<RectTransform>(rootCanvas->get_transform());
        const Rect rootRect = rootCanvasRect->get_rect();
        // One corner outside the root canvas is enough to flip an axis, and the break keeps a
        // second corner from flipping it back. Corners are compared in the root canvas's local
        // space, where one exactly on the edge still counts as inside. The flipped position is not
        // tested again.
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            for (int32_t i = 0; i < 4; ++i)
            {
                const Vector3 corner = rootCanvasRect->InverseTransformPoint((*corners)[i]);
                const float c = axis == 0 ? corner.x : corner.y;
                const float lo = axis == 0 ? rootRect.get_xMin() : rootRect.get_yMin();
                const float hi = axis == 0 ? rootRect.get_xMax() : rootRect.get_yMax();
                if (c < lo || c > hi)
                {
                    RectTransformUtility::MirrorLayoutOnAxis(list, axis, false, false);
                    break;
                }
            }
        }
    }

    void PlaceItem(const mrt::Ref<RectTransform>& item, const ItemSlots& slots, int32_t itemCount, int32_t index)
    {
        Vector2 anchorMin = item->get_anchorMin();
        Vector2 anchorMax = item->get_anchorMax();
        anchorMin.y = 0.0f;
        anchorMax.y = 0.0f;
        item->set_anchorMin(anchorMin);
        item->set_anchorMax(anchorMax);
        Vector2 anchored = item->get_anchoredPosition();
        // Anchored to the bottom edge, so index 0 takes the highest slot. With three items, height
        // 20, bottom offset 4 and a centred pivot, index 0 lands at 4 + 40 + 10 = 54 and index 2
        // at 4 + 0 + 10 = 14. The pivot term turns the slot's bottom edge into the item's pivot
        // position.
        anchored.y = slots.offsetMin.y + slots.itemSize.y * static_cast<float>(itemCount - 1 - index) + slots.itemSize.y * item->get_pivot().y;
        item->set_anchoredPosition(anchored);
        Vector2 size = item->get_sizeDelta();
        size.y = slots.itemSize.y;
        item->set_sizeDelta(size);
    }

    mrt::Ref<Button> MakeBlockerObject(const mrt::Ref<Canvas>& rootCanvas, const mrt::Ref<GameObject>& list)
    {
        const mrt::Ref<GameObject> blocker = GameObject::New(mrt::Str(kBlockerName));
        const mrt::Ref<RectTransform> blockerRect = blocker->AddComponent<RectTransform>();
        blockerRect->SetParent(rootCanvas->get_transform(), false);
        // Anchors at opposite corners with a zero sizeDelta make the blocker follow the root
        // canvas at any size.
        blockerRect->set_anchorMin(Vector2(0.0f, 0.0f));
        blockerRect->set_anchorMax(Vector2(1.0f, 1.0f));
        blockerRect->set_sizeDelta(Vector2(0.0f, 0.0f));

        const mrt::Ref<Canvas> blockerCanvas = blocker->AddComponent<Canvas>();
        blockerCanvas->set_overrideSorting(true);
        const mrt::Ref<Canvas> listCanvas = list->GetComponent<Canvas>();
        // Sorting orders are compared within one sorting layer, so the layer has to match the
        // list's before one less, for example 29999 under 30000, puts the blocker right behind it.
        blockerCanvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
        blockerCanvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);

        blocker->AddComponent<GraphicRaycaster>();
        // The image is fully transparent but still a raycast target; without a graphic the button
        // would have nothing to be clicked on.
        blocker->AddComponent<Image>()->set_color(Color::get_clear());
        return blocker->AddComponent<Button>();
    }

    int32_t ChosenIndex(const mrt::Ref<Toggle>& toggle)
    {
        const mrt::Ref<Transform> tr = toggle->get_transform();
        const mrt::Ref<Transform> parent = tr->get_parent();
        if (parent)
            for (int32_t i = 0; i < parent->get_childCount(); ++i)
                if (SameObject(parent->GetChild(i), tr))
                    return i - 1;
        return -1;
    }
}
