/*
 * The control's state is one index, value, into a list of options. Each option passes through
 * AppendItem to become an MTX_DropdownItem in items, and a choice comes back as that item's toggle
 * through HandleItemChosen. shownList, blocker and items describe the list on screen and belong
 * together, so code that changes one has to consider the other two. Subclasses take part through
 * the protected Make and Remove hooks, while listeners learn of a change through an event that
 * carries one int32_t.
 */
#pragma once

// The pick-one-of-a-list control with rich-text caption and items. Closed,
// the caption shows the chosen option; clicked or submitted, it clones its
// hidden template into a list in its own sorting canvas, one item per
// option, fades it in over 0.15 s and lays a full-canvas invisible blocker
// just below it that closes the list when clicked. A closed list fades out
// and goes 0.15 s of real time later.

#include <cstdint>
#include <memory>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/text-mesh/core/TextRecords.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/Image.h"

namespace VezozEngine::TextMesh
{
    // A forward declaration is enough here because the type is only named inside Ref; source files
    // that call into the text component need its full header.
    class MTX_TextBase;

    // Text and image are independent. A constructor that takes only one of them leaves the other
    // Ref at its default, so code that shows an option has to cope with either part being absent.
    class MTX_DropdownOption final : public mrt::Object
    {
        MRT_CLASS(MTX_DropdownOption, mrt::Object)
    public:
        MTX_DropdownOption() = default;
        // explicit keeps a bare string Ref, or a sprite Ref in the next constructor, from silently
        // turning into an option in a call that expects one.
        explicit MTX_DropdownOption(const mrt::Ref<mrt::String>& optionText) : text(optionText) {}
        explicit MTX_DropdownOption(const mrt::Ref<Sprite>& optionImage) : image(optionImage) {}
        MTX_DropdownOption(const mrt::Ref<mrt::String>& optionText, const mrt::Ref<Sprite>& optionImage) : text(optionText), image(optionImage) {}

        // Shown when there is no option.
        static const mrt::Ref<MTX_DropdownOption>& Empty();

        mrt::Ref<mrt::String> text;
        mrt::Ref<Sprite> image;

        static void Bind(mrt::ClassBuilder<MTX_DropdownOption>& c);
    };

    using MTX_DropdownOptions = mrt::List<mrt::Ref<MTX_DropdownOption>>;

    class MTX_DropdownOptionList final : public mrt::Object
    {
        MRT_CLASS(MTX_DropdownOptionList, mrt::Object)
    public:
        // Starts with an empty list, so options can be appended to a new container straight away.
        MTX_DropdownOptionList() : options(mrt::New<MTX_DropdownOptions>()) {}
        const mrt::Ref<MTX_DropdownOptions>& get_options() const { return options; }
        // Keeps the caller's list object itself. Later changes to that list show up here too, and
        // storing null takes away the list the constructor made.
        void set_options(const mrt::Ref<MTX_DropdownOptions>& value) { options = value; }

        mrt::Ref<MTX_DropdownOptions> options;

        static void Bind(mrt::ClassBuilder<MTX_DropdownOptionList>& c);
    };

    // A class of its own gives the int32_t event a distinct managed type; it adds no behaviour to
    // its base.
    class MTX_DropdownEvent final : public Events::VezozEvent<int32_t>
    {
        MRT_CLASS(MTX_DropdownEvent, Events::VezozEvent<int32_t>)
    };

    // On the template's item, and so on every cloned item.
    class MTX_DropdownItem final : public MonoBehaviour, public UI::IPointerEnterHandler, public UI::ICancelHandler
    {
        MRT_CLASS(MTX_DropdownItem, MonoBehaviour)
    public:
        const mrt::Ref<MTX_TextBase>& get_text() const { return text; }
        void set_text(const mrt::Ref<MTX_TextBase>& value) { text = value; }
        const mrt::Ref<UI::Image>& get_image() const { return image; }
        void set_image(const mrt::Ref<UI::Image>& value) { image = value; }
        const mrt::Ref<RectTransform>& get_rectTransform() const { return rectTransform; }
        void set_rectTransform(const mrt::Ref<RectTransform>& value) { rectTransform = value; }
        const mrt::Ref<UI::Toggle>& get_toggle() const { return toggle; }
        void set_toggle(const mrt::Ref<UI::Toggle>& value) { toggle = value; }

        // Hovering moves the event system's selection to the item.
        void OnPointerEnter(const mrt::Ref<UI::PointerEventData>& eventData) override;
        // Closes the nearest dropdown above the item.
        void OnCancel(const mrt::Ref<UI::BaseEventData>& eventData) override;

        static void Bind(mrt::ClassBuilder<MTX_DropdownItem>& c);

    private:
        // These four references are only stored and returned here. Nothing in the class fills
        // them, so each stays at its default until its setter or the runtime assigns it.
        mrt::Ref<MTX_TextBase> text;
        mrt::Ref<UI::Image> image;
        mrt::Ref<RectTransform> rectTransform;
        mrt::Ref<UI::Toggle> toggle;
    };

    // Both this class and MTX_DropdownItem handle cancel, because the event system's selection may
    // rest on either one. The item passes its cancel up to the dropdown.
    class MTX_TextDropdown : public UI::Selectable, public UI::IPointerClickHandler, public UI::ISubmitHandler, public UI::ICancelHandler
    {
        MRT_CLASS(MTX_TextDropdown, UI::Selectable)
    public:
        using ItemList = mrt::List<mrt::Ref<MTX_DropdownItem>>;
        static constexpr const char* kMenuName = "UI/MTX Dropdown";

        MTX_TextDropdown();
        // Constructor and destructor are both defined out of line, so fadeRunner's type has to be
        // complete only in the source file that defines them, as unique_ptr needs the full type to
        // delete it.
        ~MTX_TextDropdown() override;

        // Returns a reference to the field, not a copy of the Ref. A caller that wants to keep the
        // old template across set_template must copy the Ref first.
        const mrt::Ref<RectTransform>& get_template() const { return templateRect; }
        void set_template(const mrt::Ref<RectTransform>& value);
        const mrt::Ref<MTX_TextBase>& get_captionText() const { return captionText; }
        void set_captionText(const mrt::Ref<MTX_TextBase>& value);
        const mrt::Ref<UI::Image>& get_captionImage() const { return captionImage; }
        void set_captionImage(const mrt::Ref<UI::Image>& value);
        const mrt::Ref<MTX_TextBase>& get_itemText() const { return itemText; }
        void set_itemText(const mrt::Ref<MTX_TextBase>& value);
        const mrt::Ref<UI::Image>& get_itemImage() const { return itemImage; }
        void set_itemImage(const mrt::Ref<UI::Image>& value);
        // The list inside the option container; null-reference error without one.
        mrt::Ref<MTX_DropdownOptions> get_options() const;
        void set_options(const mrt::Ref<MTX_DropdownOptions>& value);
        const mrt::Ref<MTX_DropdownEvent>& get_onValueChanged() const { return onValueChanged; }
        // Replaces the whole event object, so listeners added to the previous one are not carried
        // over. The parameter hides the int32_t field that is also called value.
        void set_onValueChanged(const mrt::Ref<MTX_DropdownEvent>& value) { onValueChanged = value; }
        int32_t get_value() const { return value; }
        void set_value(int32_t index);
        bool IsExpanded() const;
        // Runtime state, read by tests and subclasses.
        const mrt::Ref<GameObject>& get_shownList() const { return shownList; }
        const mrt::Ref<GameObject>& get_blocker() const { return blocker; }
        const mrt::Ref<ItemList>& get_items() const { return items; }

        // The overload is picked by the element type of the list. A bare nullptr cannot choose
        // among the three, so pass a typed Ref.
        void AppendOptions(const mrt::Ref<MTX_DropdownOptions>& list);
        void AppendOptions(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& texts);
        void AppendOptions(const mrt::Ref<mrt::List<mrt::Ref<Sprite>>>& sprites);
        void RemoveAllOptions();
        void RefreshCaption();

        // Show and Hide are not virtual; a subclass changes how the objects are made and removed
        // through the protected hooks below.
        void Show();
        void Hide();

        void OnPointerClick(const mrt::Ref<UI::PointerEventData>& eventData) override;
        void OnSubmit(const mrt::Ref<UI::BaseEventData>& eventData) override;
        void OnCancel(const mrt::Ref<UI::BaseEventData>& eventData) override;
        void Awake() override;

        static void Bind(mrt::ClassBuilder<MTX_TextDropdown>& c);

    protected:
        // Each Make hook has a matching Remove hook. A subclass that overrides one, for example to
        // reuse objects, normally has to override the other, or objects would be disposed of in a
        // different way from how they were obtained.
        virtual mrt::Ref<GameObject> MakeBlocker(const mrt::Ref<Canvas>& rootCanvas);
        virtual void RemoveBlocker(const mrt::Ref<GameObject>& blockerObject);
        virtual mrt::Ref<GameObject> MakeListObject(const mrt::Ref<GameObject>& templateObject);
        virtual void RemoveListObject(const mrt::Ref<GameObject>& listObject);
        virtual mrt::Ref<MTX_DropdownItem> MakeItemObject(const mrt::Ref<MTX_DropdownItem>& itemTemplate);
        virtual void RemoveItemObject(const mrt::Ref<MTX_DropdownItem>& item);

    private:
        void PrepareTemplate();
        mrt::Ref<MTX_DropdownItem> AppendItem(const mrt::Ref<MTX_DropdownOption>& option, const mrt::Ref<MTX_DropdownItem>& itemTemplate);
        // The meaning of the second argument depends on the count: in FadeList(0.15f, 0.0f) it is
        // the end opacity, but in FadeList(0.15f, 0.0f, 1.0f) it is the start and the third is the
        // end.
        void FadeList(float duration, float end);
        void FadeList(float duration, float start, float end);
        void SetListOpacity(float alpha);
        // Returns an enumerator, so the wait is spread over the steps of whoever drives it and
        // does not block the main thread.
        mrt::Enumerator RemoveListLater(float delay);
        // The items (each through RemoveItemObject) and the list.
        void RemoveList();
        // Receives the toggle and no index, so the chosen position has to be worked out from the
        // toggle itself.
        void HandleItemChosen(const mrt::Ref<UI::Toggle>& toggle);

        mrt::Ref<RectTransform> templateRect;
        mrt::Ref<MTX_TextBase> captionText;
        mrt::Ref<UI::Image> captionImage;
        mrt::Ref<MTX_TextBase> itemText;
        mrt::Ref<UI::Image> itemImage;
        // Starts at 0 even while there are no options, so 0 alone does not prove that an option is
        // chosen.
        int32_t value = 0;
        mrt::Ref<MTX_DropdownOptionList> options;
        mrt::Ref<MTX_DropdownEvent> onValueChanged;
        mrt::Ref<GameObject> shownList;
        mrt::Ref<GameObject> blocker;
        mrt::Ref<ItemList> items;
        // A plain C++ object owned by this dropdown alone and destroyed with it, unlike the
        // managed references around it.
        std::unique_ptr<MTX_TweenDriver> fadeRunner;
        bool validTemplate = false;
    };

    void RegisterTextDropdownClasses(mrt::Assembly& textMesh);
}
