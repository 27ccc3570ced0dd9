#pragma once

// Builds each control of the package from scratch, fully wired: the game
// objects with their rect transforms, graphics, sprites and colours, the
// control components with their references and every rectangle. Each
// factory returns the unparented root; the caller places it. The sprites come
// from a record the caller fills; a missing sprite leaves its image without one.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::UI
{
    class Image;
    class Scrollbar;
    class Selectable;
    class Text;

    class DefaultControls final
    {
    public:
        struct Resources
        {
            mrt::Ref<Sprite> standard;
            mrt::Ref<Sprite> background;
            mrt::Ref<Sprite> inputField;
            mrt::Ref<Sprite> knob;
            mrt::Ref<Sprite> checkmark;
            mrt::Ref<Sprite> dropdown;
            mrt::Ref<Sprite> mask;
        };

        static constexpr Vector2 s_ThickElementSize{160.0f, 30.0f};
        static constexpr Vector2 s_ThinElementSize{160.0f, 20.0f};
        static constexpr Vector2 s_ImageElementSize{100.0f, 100.0f};
        static constexpr Color s_DefaultSelectableColor{1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr Color s_PanelColor{1.0f, 1.0f, 1.0f, 0.392f};
        static constexpr Color s_TextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

        // Object names; where two controls' parts share a name, they share
        // one constant.
        struct Names
        {
            static constexpr const char* kPanel = "Panel";
            static constexpr const char* kButton = "Button";
            static constexpr const char* kText = "Text";
            static constexpr const char* kImage = "Image";
            static constexpr const char* kRawImage = "RawImage";
            static constexpr const char* kSlider = "Slider";
            static constexpr const char* kBackground = "Background";
            static constexpr const char* kFillArea = "Fill Area";
            static constexpr const char* kFill = "Fill";
            static constexpr const char* kHandleSlideArea = "Handle Slide Area";
            static constexpr const char* kHandle = "Handle";
            static constexpr const char* kScrollbar = "Scrollbar";
            static constexpr const char* kSlidingArea = "Sliding Area";
            static constexpr const char* kToggle = "Toggle";
            static constexpr const char* kCheckmark = "Checkmark";
            static constexpr const char* kLabel = "Label";
            static constexpr const char* kInputField = "InputField";
            static constexpr const char* kPlaceholder = "Placeholder";
            static constexpr const char* kDropdown = "Dropdown";
            static constexpr const char* kArrow = "Arrow";
            static constexpr const char* kTemplate = "Template";
            static constexpr const char* kViewport = "Viewport";
            static constexpr const char* kContent = "Content";
            static constexpr const char* kItem = "Item";
            static constexpr const char* kItemBackground = "Item Background";
            static constexpr const char* kItemCheckmark = "Item Checkmark";
            static constexpr const char* kItemLabel = "Item Label";
            static constexpr const char* kScrollView = "Scroll View";
            static constexpr const char* kScrollbarHorizontal = "Scrollbar Horizontal";
            static constexpr const char* kScrollbarVertical = "Scrollbar Vertical";
        };
        // Texts the factories put in.
        static constexpr const char* kTextControlText = "New Text";
        static constexpr const char* kPlaceholderText = "Enter text...";
        static constexpr const char* kOptionA = "Option A";
        static constexpr const char* kOptionB = "Option B";
        static constexpr const char* kOptionC = "Option C";

        static mrt::Ref<GameObject> CreateUIElementRoot(const char* name, Vector2 size);
        static mrt::Ref<GameObject> CreateUIObject(const char* name, const mrt::Ref<GameObject>& parent);
        static void SetParentAndLayer(const mrt::Ref<GameObject>& child, const mrt::Ref<GameObject>& parent);
        static void SetLayerRecursively(const mrt::Ref<GameObject>& go, int32_t layer);
        static void SetDefaultTextValues(const mrt::Ref<Text>& text);
        static void SetDefaultColorTransitionValues(const mrt::Ref<Selectable>& selectable);

        static mrt::Ref<GameObject> CreatePanel(const Resources& resources);
        static mrt::Ref<GameObject> CreateButton(const Resources& resources);
        static mrt::Ref<GameObject> CreateText(const Resources& resources);
        static mrt::Ref<GameObject> CreateImage(const Resources& resources);
        static mrt::Ref<GameObject> CreateRawImage(const Resources& resources);
        static mrt::Ref<GameObject> CreateSlider(const Resources& resources);
        static mrt::Ref<GameObject> CreateScrollbar(const Resources& resources);
        static mrt::Ref<GameObject> CreateToggle(const Resources& resources);
        static mrt::Ref<GameObject> CreateInputField(const Resources& resources);
        static mrt::Ref<GameObject> CreateDropdown(const Resources& resources);
        static mrt::Ref<GameObject> CreateScrollView(const Resources& resources);

        // A dropdown's hierarchy without its texts and control: every object,
        // image, the item toggle, the template's scroll rect and mask, the
        // scrollbar and all rectangles. The template is still active so that
        // the caller's texts wake as the control's would; the caller adds the
        // texts and the control and then deactivates it.
        struct DropdownFrame
        {
            mrt::Ref<GameObject> root;
            mrt::Ref<Image> background;
            mrt::Ref<GameObject> label;
            mrt::Ref<GameObject> templateObject;
            mrt::Ref<GameObject> itemLabel;
            mrt::Ref<Scrollbar> scrollbar;
        };
        static DropdownFrame CreateDropdownFrame(const Resources& resources);
    };
}
