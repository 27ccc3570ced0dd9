#pragma once

// Builds the ready-made hierarchies of the controls that show rich text: a
// scrollbar, a text input field and a dropdown, each fully wired (objects,
// rect transforms, images, sprites, colours and the control's references).
// Every builder returns the unparented root; the caller places it.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Utility/DefaultControls.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // The builders' sprites; a missing one leaves its image without a sprite.
    struct MTX_ControlSprites
    {
        mrt::Ref<Sprite> standardSprite;
        mrt::Ref<Sprite> backgroundSprite;
        mrt::Ref<Sprite> inputFieldSprite;
        // Not used by these builders.
        mrt::Ref<Sprite> extraSprite;
        mrt::Ref<Sprite> checkmarkSprite;
        mrt::Ref<Sprite> arrowSprite;
        mrt::Ref<Sprite> maskSprite;
    };

    class MTX_ControlFactory final
    {
    public:
        static constexpr Vector2 tallControlSize{160.0f, 30.0f};
        static constexpr Vector2 shortControlSize{160.0f, 20.0f};
        static constexpr Color controlColor{1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr Color labelTextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
        static constexpr float kTextSize = 14.0f;
        // Left and middle.
        static constexpr int32_t kLabelAlignment = 513;

        // The UI package's builders' names and texts where the parts are alike.
        static constexpr const char* kInputFieldName = UI::DefaultControls::Names::kInputField;
        static constexpr const char* kTextAreaName = "Text Area";
        static constexpr const char* kPlaceholderName = UI::DefaultControls::Names::kPlaceholder;
        static constexpr const char* kTextName = UI::DefaultControls::Names::kText;
        static constexpr const char* kPlaceholderText = UI::DefaultControls::kPlaceholderText;
        static constexpr const char* kOptionTexts[3] = {UI::DefaultControls::kOptionA, UI::DefaultControls::kOptionB, UI::DefaultControls::kOptionC};

        static mrt::Ref<GameObject> MakeRootObject(const char* name, Vector2 size);
        static mrt::Ref<GameObject> MakeChildObject(const char* name, const mrt::Ref<GameObject>& parent);
        static void AttachToParent(const mrt::Ref<GameObject>& child, const mrt::Ref<GameObject>& parent);
        static void ApplyLayerToTree(const mrt::Ref<GameObject>& object, int32_t layer);
        static void ApplyTextDefaults(const mrt::Ref<MTX_TextBase>& text);
        // Only the highlighted, pressed and disabled colours change.
        static void ApplyTransitionColours(const mrt::Ref<UI::Selectable>& selectable);

        static mrt::Ref<GameObject> BuildScrollbar(const MTX_ControlSprites& resources);
        static mrt::Ref<GameObject> BuildInputField(const MTX_ControlSprites& resources);
        static mrt::Ref<GameObject> BuildDropdown(const MTX_ControlSprites& resources);

        // Labels, placeholders and captions are canvas texts; a test may name
        // another text component class (null restores the canvas text).
        static void SetTextClass(const mrt::Ref<mrt::Type>& textClass);
        static mrt::Ref<MTX_TextBase> AddText(const mrt::Ref<GameObject>& object);
    };
}
