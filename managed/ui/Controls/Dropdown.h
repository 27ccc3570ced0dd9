/*
 * Declares a control whose choice is one integer, m_Value, next to an option list held through
 * OptionDataList. Template checks, list geometry and fixed strings come from the DropdownList
 * namespace. The fields fall into two groups: references, options and event that callers configure
 * through the setters, and the objects of one open list (m_Dropdown, m_Blocker, m_Items) with the
 * tween runner that fades it. The protected virtual Create and Destroy hooks deal only in the
 * second group, so a subclass can supply its own objects without touching the first.
 */
#pragma once

// The pick-one-of-a-list control. Closed, a caption shows the chosen option;
// clicked or submitted, it instantiates its inactive template, clones one
// toggle item per option into it, keeps the list on the canvas, fades it in
// and lays a full-canvas invisible blocker just below it that closes the list
// when clicked. A closed list fades out and is destroyed 0.15 s of real time
// later.

#include <cstdint>
#include <memory>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/Controls/DropdownList.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/Tweens.h"

namespace VezozEngine::UI
{
    class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
    {
        MRT_CLASS(Dropdown, Selectable)
    public:
        // Placed on the template's item, and so on every cloned item.
        class DropdownItem : public MonoBehaviour, public IPointerEnterHandler, public ICancelHandler
        {
            MRT_CLASS(DropdownItem, MonoBehaviour)
        public:
            mrt::Ref<Text> get_text() const { return m_Text; }
            void set_text(const mrt::Ref<Text>& value) { m_Text = value; }
            mrt::Ref<Image> get_image() const { return m_Image; }
            void set_image(const mrt::Ref<Image>& value) { m_Image = value; }
            mrt::Ref<RectTransform> get_rectTransform() const { return m_RectTransform; }
            void set_rectTransform(const mrt::Ref<RectTransform>& value) { m_RectTransform = value; }
            mrt::Ref<Toggle> get_toggle() const { return m_Toggle; }
            void set_toggle(const mrt::Ref<Toggle>& value) { m_Toggle = value; }

            // Hovering moves the event system's selection to the item.
            void OnPointerEnter(const mrt::Ref<PointerEventData>& eventData) override;
            // Closes the nearest dropdown above the item.
            void OnCancel(const mrt::Ref<BaseEventData>& eventData) override;

            static void Bind(mrt::ClassBuilder<DropdownItem>& c);

        private:
            mrt::Ref<Text> m_Text;
            mrt::Ref<Image> m_Image;
            mrt::Ref<RectTransform> m_RectTransform;
            mrt::Ref<Toggle> m_Toggle;
        };

        // One entry of the list. Text and image are independent and either may be null, so code
        // that shows an option has to cope with a missing half; DropdownList::ItemName, for one,
        // leaves the separator out when the text is null.
        class OptionData : public mrt::Object
        {
            MRT_CLASS(OptionData, mrt::Object)
        public:
            OptionData() = default;
            // The one-argument forms leave the other reference null. They are explicit so that a
            // bare string or sprite does not silently turn into an option.
            explicit OptionData(const mrt::Ref<mrt::String>& text) : m_Text(text) {}
            explicit OptionData(const mrt::Ref<Sprite>& image) : m_Image(image) {}
            OptionData(const mrt::Ref<mrt::String>& text, const mrt::Ref<Sprite>& image) : m_Text(text), m_Image(image) {}

            mrt::Ref<mrt::String> get_text() const { return m_Text; }
            // Stores the reference and notifies nobody, so a dropdown already showing this option
            // is not told of the change.
            void set_text(const mrt::Ref<mrt::String>& value) { m_Text = value; }
            mrt::Ref<Sprite> get_image() const { return m_Image; }
            void set_image(const mrt::Ref<Sprite>& value) { m_Image = value; }

            static void Bind(mrt::ClassBuilder<OptionData>& c);

        private:
            mrt::Ref<mrt::String> m_Text;
            mrt::Ref<Sprite> m_Image;
        };

        using OptionList = mrt::List<mrt::Ref<OptionData>>;

        // Wraps the option list in an object of its own. The constructor creates an empty list, so
        // a new wrapper can be read and appended to at once.
        class OptionDataList : public mrt::Object
        {
            MRT_CLASS(OptionDataList, mrt::Object)
        public:
            OptionDataList() : m_Options(mrt::New<OptionList>()) {}

            mrt::Ref<OptionList> get_options() const { return m_Options; }
            // Shares the caller's list instead of copying its elements, so later edits to that
            // list show through here. A null value replaces the initial empty list.
            void set_options(const mrt::Ref<OptionList>& value) { m_Options = value; }

            static void Bind(mrt::ClassBuilder<OptionDataList>& c);

        private:
            mrt::Ref<OptionList> m_Options;
        };

        // Gives the int32_t event a named, concrete class that the runtime can register; it adds
        // no behaviour to its base.
        class DropdownEvent final : public Events::VezozEvent<int32_t>
        {
            MRT_CLASS(DropdownEvent, Events::VezozEvent<int32_t>)
        };

        // Names and messages of the control's own making.
        static constexpr const char* kListName = DropdownList::kListName;
        // The aliases take their values from DropdownList, so a name or message changed there
        // changes here too. Only kValueMarker and kUnpreparedTemplateError are defined in this
        // class.
        static constexpr const char* kBlockerName = DropdownList::kBlockerName;
        static constexpr const char* kItemPrefix = DropdownList::kItemPrefix;
        static constexpr const char* kItemSeparator = DropdownList::kItemSeparator;
        static constexpr const char* kValueMarker = "Dropdown value changed";
        static constexpr const char* kNoTemplateError = DropdownList::kNoTemplateError;
        static constexpr const char* kNoItemError = DropdownList::kNoItemError;
        static constexpr const char* kItemParentError = DropdownList::kItemParentError;
        static constexpr const char* kItemTextError = DropdownList::kItemTextError;
        static constexpr const char* kItemImageError = DropdownList::kItemImageError;
        static constexpr const char* kUnpreparedTemplateError = "The dropdown template was replaced after it was set up; it is set up "
                                                                "again on the next show.";
        // How long the list takes to fade, and to go after closing.
        static constexpr float kFadeDuration = DropdownList::kFadeDuration;

        Dropdown();
        ~Dropdown() override;

        mrt::Ref<RectTransform> get_template() const { return m_Template; }
        void set_template(const mrt::Ref<RectTransform>& value);
        mrt::Ref<Text> get_captionText() const { return m_CaptionText; }
        void set_captionText(const mrt::Ref<Text>& value);
        mrt::Ref<Image> get_captionImage() const { return m_CaptionImage; }
        void set_captionImage(const mrt::Ref<Image>& value);
        mrt::Ref<Text> get_itemText() const { return m_ItemText; }
        void set_itemText(const mrt::Ref<Text>& value);
        mrt::Ref<Image> get_itemImage() const { return m_ItemImage; }
        void set_itemImage(const mrt::Ref<Image>& value);
        mrt::Ref<OptionList> get_options();
        void set_options(const mrt::Ref<OptionList>& value);
        mrt::Ref<DropdownEvent> get_onValueChanged();
        // Swaps the whole event object: listeners added to the previous event are not carried over
        // to the new one.
        void set_onValueChanged(const mrt::Ref<DropdownEvent>& value) { m_OnValueChanged = value; }
        // The value starts at 0 while a new option list starts empty, so a value alone does not
        // prove that an option exists at that index.
        int32_t get_value() const { return m_Value; }
        void set_value(int32_t value);

        void AddOptions(const mrt::Ref<OptionList>& options);
        // The three overloads differ only in element type, so a bare nullptr argument is ambiguous
        // and has to be given a type first.
        void AddOptions(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& options);
        void AddOptions(const mrt::Ref<mrt::List<mrt::Ref<Sprite>>>& options);
        void ClearOptions();
        void RefreshShownValue();

        void Show();
        void Hide();

        void OnPointerClick(const mrt::Ref<PointerEventData>& eventData) override;
        void OnSubmit(const mrt::Ref<BaseEventData>& eventData) override;
        void OnCancel(const mrt::Ref<BaseEventData>& eventData) override;

        void Awake() override;
        void Start() override;
        void OnDisable() override;

        static void Bind(mrt::ClassBuilder<Dropdown>& c);

    protected:
        // The hooks come in pairs, one that makes an object and one that disposes of it. An
        // override that obtains objects in its own way, for example from a pool, needs to override
        // its partner as well.
        virtual mrt::Ref<GameObject> CreateBlocker(const mrt::Ref<Canvas>& rootCanvas);
        virtual void DestroyBlocker(const mrt::Ref<GameObject>& blocker);
        virtual mrt::Ref<GameObject> CreateDropdownList(const mrt::Ref<GameObject>& templateObject);
        virtual void DestroyDropdownList(const mrt::Ref<GameObject>& dropdownList);
        virtual mrt::Ref<DropdownItem> CreateItem(const mrt::Ref<DropdownItem>& itemTemplate);
        virtual void DestroyItem(const mrt::Ref<DropdownItem>& item);
        // Items, list and blocker go at once: a list left behind by an
        // inactive dropdown would otherwise never be destroyed.
        void DestroyListNow();

    private:
        void SetupTemplate();
        mrt::Ref<DropdownItem> AddItem(const mrt::Ref<OptionData>& data, const mrt::Ref<DropdownItem>& itemTemplate,
                                       const mrt::Ref<mrt::List<mrt::Ref<DropdownItem>>>& items);
        // This overload takes no starting alpha and so has to find it itself; the one below is
        // told both ends of the fade.
        void AlphaFadeList(float duration, float alpha);
        void AlphaFadeList(float duration, float start, float end);
        void SetAlpha(float alpha);
        // Returns an enumerator, so the wait and the destruction progress only while something
        // advances it. DestroyListNow covers the case in which nothing will.
        mrt::Enumerator DelayedDestroyDropdownList(float delay);
        // Receives only the toggle. DropdownList::ChosenIndex derives an option index from a
        // toggle's place among its siblings, so extra or reordered siblings would change which
        // option is chosen.
        void OnSelectItem(const mrt::Ref<Toggle>& toggle);

        // Hands out a reference to an option that outlives the call. The reference is const but
        // the option behind it is not, so writing to its text or image would show up for later
        // callers too.
        static const mrt::Ref<OptionData>& NoOptionData();

        mrt::Ref<RectTransform> m_Template;
        mrt::Ref<Text> m_CaptionText;
        mrt::Ref<Image> m_CaptionImage;
        // Item text and image are optional to DropdownList::TemplateFault: an absent one passes,
        // while a present one has to lie on the item toggle's object or below it.
        mrt::Ref<Text> m_ItemText;
        mrt::Ref<Image> m_ItemImage;
        int32_t m_Value = 0;
        mrt::Ref<OptionDataList> m_Options;
        mrt::Ref<DropdownEvent> m_OnValueChanged;
        // The list object, its blocker and its items belong to one showing of the list and go
        // together, as DestroyListNow describes.
        mrt::Ref<GameObject> m_Dropdown;
        mrt::Ref<GameObject> m_Blocker;
        mrt::Ref<mrt::List<mrt::Ref<DropdownItem>>> m_Items;
        // Sole owner of the runner, which therefore ends with the dropdown.
        std::unique_ptr<TweenRunner<FloatTween>> m_AlphaTweenRunner;
        // Starts false, so the template of a new dropdown counts as not yet set up.
        bool validTemplate = false;
    };

    void RegisterDropdownClasses(mrt::Assembly& ui);
}
