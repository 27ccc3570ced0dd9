#pragma once

// Two parts list rows are built from: the caption with an optional icon and
// a highlight that flashes (shown at once, faded out over one second after a
// delay), and the button with an optional icon, its selected state and the
// flag the list keeps on the item.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class Sprite;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Graphic;
}

namespace Game
{
    class VectorImage;

    class ItemLabel final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ItemLabel, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr float kFadeSeconds = 1.0f;

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> caption;
        mrt::Ref<VectorImage> iconImage;
        mrt::Ref<VezozEngine::UI::Graphic> highlight;

        mrt::Ref<mrt::String> get_Text();
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& graphic);
        bool HasIcon();
        void HideHighlight();
        // Each flash fades at its own time, whatever flashes came since.
        void Flash(float delay);

        static void Bind(mrt::ClassBuilder<ItemLabel>& c);
    };

    class ItemButton final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ItemButton, TallowinCommonCore::CommonBehaviour)
    public:
        // The bool of the button's animator that shows the selection.
        static constexpr const char* kSelectedParameter = "Selected";

        mrt::Ref<ButtonWidget> button;
        mrt::Ref<VectorImage> iconImage;
        bool selected = false;
        bool listFlag = false;

        const mrt::Ref<ButtonWidget>& get_Button() const { return button; }
        bool get_Selected() const { return selected; }
        // Written to the animator's bool every time, even unchanged.
        void SetSelected(bool value);
        void SetInteractable(bool value);
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& graphic);
        bool get_ListFlag() const { return listFlag; }
        void set_ListFlag(bool value) { listFlag = value; }
        // The bool last written to the animator (when the button has one), and how often.
        bool get_AnimatorSelected() const { return animatorSelected; }
        int32_t get_AnimatorWrites() const { return animatorWrites; }

        static void Bind(mrt::ClassBuilder<ItemButton>& c);

    private:
        bool animatorSelected = false;
        int32_t animatorWrites = 0;
    };

    void RegisterListItemPartClasses(mrt::Assembly& assembly);
}
