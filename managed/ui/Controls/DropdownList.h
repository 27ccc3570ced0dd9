#pragma once

// The steps every pick-one-of-a-list control takes with its list, whatever
// text component its caption and items use: checking and preparing the
// template, sizing, flipping and stacking the open list, linking the items'
// navigation, naming the items, laying the click blocker below the list and
// finding which item was chosen.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"

namespace VezozEngine::UI
{
    class Button;
    class Toggle;

    namespace DropdownList
    {
        inline constexpr const char* kListName = "Dropdown List";
        inline constexpr const char* kBlockerName = "Blocker";
        inline constexpr const char* kItemPrefix = "Item ";
        inline constexpr const char* kItemSeparator = ": ";
        inline constexpr const char* kNoTemplateError = "The dropdown template is not assigned. The template needs to be assigned and must have a "
                                                        "child GameObject with a Toggle component serving as the item.";
        inline constexpr const char* kNoItemError = "The dropdown template is not valid. The template must have a child GameObject with a Toggle "
                                                    "component serving as the item.";
        inline constexpr const char* kItemParentError = "The dropdown template is not valid. The child GameObject with a Toggle component (the "
                                                        "item) must have a RectTransform on its parent.";
        inline constexpr const char* kItemTextError = "The dropdown template is not valid. The Item Text must be on the item GameObject or "
                                                      "children of it.";
        inline constexpr const char* kItemImageError = "The dropdown template is not valid. The Item Image must be on the item GameObject or "
                                                       "children of it.";
        // The template's canvas draws over everything; the blocker one below.
        inline constexpr int32_t kListSortingOrder = 30000;
        // How long the list takes to fade, and to go after closing.
        inline constexpr float kFadeDuration = 0.15f;

        // The error of the first check the template fails (the item toggle
        // found in it, the item's text and image transforms, either absent),
        // or null.
        const char* TemplateFault(const mrt::Ref<RectTransform>& templateRect, const mrt::Ref<Toggle>& itemToggle,
                                  const mrt::Ref<Transform>& itemText, const mrt::Ref<Transform>& itemImage);
        // Gives the template its own sorting canvas, a raycaster and a canvas group.
        void PrepareListCanvas(const mrt::Ref<GameObject>& templateObject);
        // The nearest canvas above the object, or null.
        mrt::Ref<Canvas> NearestCanvas(const mrt::Ref<GameObject>& object);

        // Where the item template sits in its content.
        struct ItemSlots
        {
            Vector2 offsetMin;
            Vector2 offsetMax;
            Vector2 itemSize;
        };
        ItemSlots MeasureItemTemplate(const mrt::Ref<RectTransform>& content, const mrt::Ref<RectTransform>& itemTemplate);

        // Explicit navigation both ways between two neighbouring items.
        void LinkNavigation(const mrt::Ref<Toggle>& previous, const mrt::Ref<Toggle>& next);
        // The prefix and index, then the separator and text when there is one.
        mrt::Ref<mrt::String> ItemName(int32_t index, const mrt::Ref<mrt::String>& text);
        // Sizes the content to the items, shrinks the list to the content and
        // flips it on each axis on which it would leave the root canvas.
        void FitList(const mrt::Ref<RectTransform>& list, const mrt::Ref<RectTransform>& content, const ItemSlots& slots, int32_t itemCount,
                     const mrt::Ref<Canvas>& rootCanvas);
        // Stacks item index of count from the top of the content.
        void PlaceItem(const mrt::Ref<RectTransform>& item, const ItemSlots& slots, int32_t itemCount, int32_t index);
        // A full-canvas invisible button just below the list's canvas; the
        // caller hears its click.
        mrt::Ref<Button> MakeBlockerObject(const mrt::Ref<Canvas>& rootCanvas, const mrt::Ref<GameObject>& list);
        // The option index of a chosen item: its child index less the hidden
        // item template, the first child; −1 when it is not a child.
        int32_t ChosenIndex(const mrt::Ref<Toggle>& toggle);
    }
}
