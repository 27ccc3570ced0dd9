/*
 * Shows one chosen option in a caption and, on a click or submit, opens a list copied from a
 * template. Show prepares the template once, copies it, adds one item per option, links and places
 * the items, fades the list in and lays a blocker behind the choice. Picking an item runs
 * OnSelectItem, which stores the value, raises the event and calls Hide; the blocker and a cancel
 * go straight to Hide. Hide fades the list and destroys it after the delay, or at once when the
 * dropdown is inactive. The open list, its blocker and its items are shared by all these steps.
 */
#include "managed/ui/Controls/Dropdown.h"

#include <string>

#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/DropdownList.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VezozEngine::UI
{
    namespace
    {
        using ItemList = mrt::List<mrt::Ref<Dropdown::DropdownItem>>;

        mrt::Ref<RectTransform> RectOf(const mrt::Ref<GameObject>& go) { return mrt::As<RectTransform>(go->get_transform()); }

    }

    const mrt::Ref<Dropdown::OptionData>& Dropdown::NoOptionData()
    {
        // One blank option, made on first use and shared by all dropdowns. It is for reading only:
        // a text written into it would appear wherever an option is missing.
        static const mrt::Ref<OptionData> s_NoOptionData = mrt::New<OptionData>();
        return s_NoOptionData;
    }

    // The containers exist before the selectable's own steps could reach them.
    Dropdown::Dropdown()
        : m_Options(mrt::New<OptionDataList>()), m_OnValueChanged(mrt::New<DropdownEvent>()), m_Items(mrt::New<ItemList>())
    {
    }
    Dropdown::~Dropdown() = default;

    void Dropdown::set_template(const mrt::Ref<RectTransform>& value)
    {
        // The validity flag stays as it was; Show notices a replaced template by its missing item
        // component.
        m_Template = value;
        RefreshShownValue();
    }
    void Dropdown::set_captionText(const mrt::Ref<Text>& value)
    {
        m_CaptionText = value;
        RefreshShownValue();
    }
    void Dropdown::set_captionImage(const mrt::Ref<Image>& value)
    {
        m_CaptionImage = value;
        RefreshShownValue();
    }
    void Dropdown::set_itemText(const mrt::Ref<Text>& value)
    {
        m_ItemText = value;
        RefreshShownValue();
    }
    void Dropdown::set_itemImage(const mrt::Ref<Image>& value)
    {
        m_ItemImage = value;
        RefreshShownValue();
    }

    // A stored form may leave the containers out: they read as empty.
    mrt::Ref<Dropdown::OptionList> Dropdown::get_options()
    {
        if (!m_Options)
            m_Options = mrt::New<OptionDataList>();
        if (!m_Options->get_options())
            m_Options->set_options(mrt::New<OptionList>());
        return m_Options->get_options();
    }

    mrt::Ref<Dropdown::DropdownEvent> Dropdown::get_onValueChanged()
    {
        if (!m_OnValueChanged)
            m_OnValueChanged = mrt::New<DropdownEvent>();
        return m_OnValueChanged;
    }

    void Dropdown::set_options(const mrt::Ref<OptionList>& value)
    {
        // Called for its side effect: it creates the outer container if that is missing, so the
        // next line has something to write to.
        get_options();
        m_Options->set_options(value);
        RefreshShownValue();
    }

    // With three options, a value of 7 is stored as 2. While playing, the current value or an
    // empty list ends the call without an event; outside play the call always goes on. The value
    // is stored before the event, so listeners already read the new one.
    void Dropdown::set_value(int32_t value)
    {
        const mrt::Ref<OptionList> options = get_options();
        if (Application::get_isPlaying() && (value == m_Value || options->Count() == 0))
            return;
        m_Value = Mathf::Clamp(value, 0, options->Count() - 1);
        RefreshShownValue();
        UISystemProfilerApi::AddMarker(mrt::Str(kValueMarker), mrt::RefTo<Object>(this));
        get_onValueChanged()->Invoke(m_Value);
    }

    // Appends the caller's option objects themselves, so a later change to one of them also
    // changes this list. The caption is refreshed once, after the last one.
    void Dropdown::AddOptions(const mrt::Ref<OptionList>& options)
    {
        const mrt::Ref<OptionList> list = get_options();
        for (int32_t i = 0; i < options->Count(); ++i)
            list->Add((*options)[i]);
        RefreshShownValue();
    }

    void Dropdown::AddOptions(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& options)
    {
        const mrt::Ref<OptionList> list = get_options();
        // Each string is wrapped in an option of its own, so equal strings still give separate
        // entries.
        for (int32_t i = 0; i < options->Count(); ++i)
            list->Add(mrt::New<OptionData>((*options)[i]));
        RefreshShownValue();
    }

    void Dropdown::AddOptions(const mrt::Ref<mrt::List<mrt::Ref<Sprite>>>& options)
    {
        const mrt::Ref<OptionList> list = get_options();
        for (int32_t i = 0; i < options->Count(); ++i)
            list->Add(mrt::New<OptionData>((*options)[i]));
        RefreshShownValue();
    }

    void Dropdown::ClearOptions()
    {
        // Empties the list in place, so whoever holds it from get_options sees it empty too. The
        // stored value is not reset.
        get_options()->Clear();
        RefreshShownValue();
    }

    // Clamps for display only: with a stored value of 5 and three options the caption shows option
    // 2, while the value stays 5. With no options the blank option clears the caption.
    void Dropdown::RefreshShownValue()
    {
        mrt::Ref<OptionData> data = NoOptionData();
        const mrt::Ref<OptionList> options = get_options();
        // A stored list may hold empty entries: they show as no option.
        if (options->Count() > 0)
            if (const mrt::Ref<OptionData> chosen = (*options)[Mathf::Clamp(m_Value, 0, options->Count() - 1)])
                data = chosen;
        // A null text is turned into an empty string before it reaches the caption.
        if (Alive(m_CaptionText))
            m_CaptionText->set_text(data->get_text() ? data->get_text() : mrt::String::Empty());
        if (Alive(m_CaptionImage))
        {
            m_CaptionImage->set_sprite(data->get_image());
            // The image is switched off while it has no sprite and comes back by itself with the
            // next option that has one.
            m_CaptionImage->set_enabled(Alive(m_CaptionImage->get_sprite()));
        }
    }

    // Checks the template and fits it out for copying. Apart from a missing template, every way
    // out leaves the template inactive, and the flag tells Show whether it may go on.
    void Dropdown::SetupTemplate()
    {
        validTemplate = false;
        if (!Alive(m_Template))
        {
            Debug::LogError(mrt::Str(kNoTemplateError), mrt::RefTo<Object>(this));
            return;
        }
        const mrt::Ref<GameObject> templateGo = m_Template->get_gameObject();
        // The search for the toggle below skips inactive objects, so the template has to be active
        // first.
        templateGo->SetActive(true);
        const mrt::Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();
        validTemplate = true;
        // The check answers with the message to log, or null when it finds no fault. The item text
        // and image are optional and passed as null when absent.
        const char* error = DropdownList::TemplateFault(m_Template, itemToggle, Alive(m_ItemText) ? m_ItemText->get_transform() : nullptr,
                                                        Alive(m_ItemImage) ? m_ItemImage->get_transform() : nullptr);
        if (error != nullptr)
        {
            validTemplate = false;
            Debug::LogError(mrt::Str(error), mrt::Ref<Object>(m_Template));
        }
        if (!validTemplate)
        {
            templateGo->SetActive(false);
            return;
        }

        // The item component sits on the toggle's own object, so every copy of the template brings
        // it along. Show relies on finding it there.
        const mrt::Ref<DropdownItem> item = itemToggle->get_gameObject()->AddComponent<DropdownItem>();
        item->set_text(m_ItemText);
        item->set_image(m_ItemImage);
        item->set_toggle(itemToggle);
        item->set_rectTransform(mrt::As<RectTransform>(itemToggle->get_transform()));

        DropdownList::PrepareListCanvas(templateGo);
        templateGo->SetActive(false);
        validTemplate = true;
    }

    // The order matters: the template is active while it is copied, the item is measured before
    // copies are added, and items are placed only once their number is known.
    void Dropdown::Show()
    {
        // A list that is still fading out is alive as well, so a new one cannot open until the old
        // one is destroyed.
        if (!IsActive() || !IsInteractable() || Alive(m_Dropdown))
            return;
        if (!validTemplate)
        {
            SetupTemplate();
            if (!validTemplate)
                return;
        }

        const mrt::Ref<Canvas> rootCanvas = DropdownList::NearestCanvas(get_gameObject());
        if (!rootCanvas)
            return;

        const mrt::Ref<GameObject> templateGo = m_Template->get_gameObject();
        templateGo->SetActive(true);
        // Kept in the member at once, because the fade and the blocker further down both work on
        // it.
        m_Dropdown = CreateDropdownList(templateGo);
        m_Dropdown->set_name(mrt::Str(kListName));
        m_Dropdown->SetActive(true);
        const mrt::Ref<RectTransform> dropdownRect = RectOf(m_Dropdown);
        // False keeps the local position and size, so the copy lies where the template lies.
        dropdownRect->SetParent(m_Template->get_parent(), false);

        const mrt::Ref<DropdownItem> itemTemplate = m_Dropdown->GetComponentInChildren<DropdownItem>();
        if (!Alive(itemTemplate) || !Alive(itemTemplate->get_rectTransform()))
        {
            // A template put in after the set-up: it is set up afresh on the
            // next show instead of leaving a list that can never open.
            DestroyImmediate(m_Dropdown);
            // Cleared so that the check at the top does not take the list for an open one next
            // time.
            m_Dropdown = nullptr;
            templateGo->SetActive(false);
            validTemplate = false;
            Debug::LogError(mrt::Str(kUnpreparedTemplateError), mrt::Ref<Object>(m_Template));
            return;
        }
        const mrt::Ref<RectTransform> content = mrt::As<RectTransform>(itemTemplate->get_rectTransform()->get_parent());
        itemTemplate->get_gameObject()->SetActive(true);

        const DropdownList::ItemSlots slots = DropdownList::MeasureItemTemplate(content, itemTemplate->get_rectTransform());

        // Item names are numbered from this list's count, so leftovers would shift the numbers.
        m_Items->Clear();
        const mrt::Ref<OptionList> options = get_options();
        mrt::Ref<Toggle> prev;
        for (int32_t i = 0; i < options->Count(); ++i)
        {
            const mrt::Ref<OptionData> data = (*options)[i] ? (*options)[i] : NoOptionData();
            const mrt::Ref<DropdownItem> item = AddItem(data, itemTemplate, m_Items);
            if (!Alive(item))
                continue;
            const mrt::Ref<Toggle> toggle = item->get_toggle();
            if (!Alive(toggle))
                continue;
            // Set before the listener is added; otherwise building the list would count as a pick
            // and close it again. With a value of 1 and three options only the second toggle is
            // switched on.
            toggle->set_isOn(i == m_Value);
            // Weak: the toggle's own event must not keep it or the dropdown alive.
            const mrt::WeakRef<Dropdown> self(mrt::RefTo(this));
            const mrt::WeakRef<Toggle> weakToggle(toggle);
            toggle->onValueChanged->AddListener(Events::EventCallback<bool>::FromCallable([self, weakToggle](bool) {
                const mrt::Ref<Dropdown> dropdown = self.Lock();
                const mrt::Ref<Toggle> chosen = weakToggle.Lock();
                if (dropdown && chosen)
                    dropdown->OnSelectItem(chosen);
            }));
            // The current choice gets the selection, so keyboard or gamepad moves start from it.
            if (toggle->get_isOn())
                toggle->Select();
            // Items without a living toggle were skipped above, so the links join the neighbours
            // that can be used.
            if (Alive(prev))
                DropdownList::LinkNavigation(prev, toggle);
            prev = toggle;
        }

        // Uses the number of items made, not of options, as CreateItem may have yielded none for
        // some.
        DropdownList::FitList(dropdownRect, content, slots, m_Items->Count(), rootCanvas);
        const int32_t count = m_Items->Count();
        for (int32_t k = 0; k < count; ++k)
            if (const mrt::Ref<RectTransform> itemRectTransform = (*m_Items)[k]->get_rectTransform(); Alive(itemRectTransform))
                DropdownList::PlaceItem(itemRectTransform, slots, count, k);

        // Start and end are given outright, so the fade begins at 0 whatever alpha the copy came
        // with.
        AlphaFadeList(kFadeDuration, 0.0f, 1.0f);
        templateGo->SetActive(false);
        // This is the item inside the copied list; it served as the pattern and must not show as
        // an extra entry.
        itemTemplate->get_gameObject()->SetActive(false);
        m_Blocker = CreateBlocker(rootCanvas);
    }

    // Copies the pattern item, puts it beside the pattern and fills in text and image. The data
    // must not be null; Show passes the blank option for empty entries.
    mrt::Ref<Dropdown::DropdownItem> Dropdown::AddItem(const mrt::Ref<OptionData>& data, const mrt::Ref<DropdownItem>& itemTemplate,
                                                       const mrt::Ref<ItemList>& items)
    {
        const mrt::Ref<DropdownItem> item = CreateItem(itemTemplate);
        if (!Alive(item))
            return nullptr;
        item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent(), false);
        item->get_gameObject()->SetActive(true);
        // The count is read before the item is added, so the first item gets number 0.
        item->get_gameObject()->set_name(DropdownList::ItemName(items->Count(), data->get_text()));
        if (Alive(item->get_toggle()))
            item->get_toggle()->set_isOn(false);
        if (Alive(item->get_text()))
            item->get_text()->set_text(data->get_text());
        if (Alive(item->get_image()))
        {
            item->get_image()->set_sprite(data->get_image());
            item->get_image()->set_enabled(Alive(item->get_image()->get_sprite()));
        }
        items->Add(item);
        return item;
    }

    mrt::Ref<GameObject> Dropdown::CreateBlocker(const mrt::Ref<Canvas>& rootCanvas)
    {
        // Needs the open list in the member, so Show has to create the list first.
        const mrt::Ref<Button> button = DropdownList::MakeBlockerObject(rootCanvas, m_Dropdown);
        const mrt::WeakRef<Dropdown> self(mrt::RefTo(this));
        // A weak reference keeps the blocker's button from holding the dropdown; once the dropdown
        // is gone a click does nothing.
        button->get_onClick()->AddListener(Events::EventCallback<>::FromCallable([self]() {
            if (const mrt::Ref<Dropdown> dropdown = self.Lock())
                dropdown->Hide();
        }));
        return button->get_gameObject();
    }

    void Dropdown::DestroyBlocker(const mrt::Ref<GameObject>& blocker) { Object::Destroy(blocker); }

    mrt::Ref<GameObject> Dropdown::CreateDropdownList(const mrt::Ref<GameObject>& templateObject)
    {
        return Object::Instantiate(templateObject);
    }

    void Dropdown::DestroyDropdownList(const mrt::Ref<GameObject>& dropdownList) { Object::Destroy(dropdownList); }

    mrt::Ref<Dropdown::DropdownItem> Dropdown::CreateItem(const mrt::Ref<DropdownItem>& itemTemplate)
    {
        // Copying a component copies its whole object with the children and returns the matching
        // component of the copy.
        return Object::Instantiate(itemTemplate);
    }

    // Nothing to do: the items are children of the list and go when it is destroyed.
    void Dropdown::DestroyItem(const mrt::Ref<DropdownItem>&) {}

    void Dropdown::AlphaFadeList(float duration, float alpha)
    {
        const mrt::Ref<CanvasGroup> group = Alive(m_Dropdown) ? m_Dropdown->GetComponent<CanvasGroup>() : nullptr;
        if (!Alive(group))
            return;
        // Starts from the alpha of the moment, so hiding a list that has faded in to 0.4 goes on
        // from 0.4 instead of jumping to 1.
        AlphaFadeList(duration, group->get_alpha(), alpha);
    }

    void Dropdown::AlphaFadeList(float duration, float start, float end)
    {
        if (end == start)
            return;
        FloatTween tween;
        tween.set_duration(duration);
        tween.set_startValue(start);
        tween.set_targetValue(end);
        tween.AddOnChangedCallback(Events::EventCallback<float>::Create(mrt::RefTo(this), &Dropdown::SetAlpha));
        // Unscaled time lets the fade run while the game is paused with a time scale of 0.
        tween.set_ignoreTimeScale(true);
        // The runner is made in Awake; without it the alpha simply stays as it is.
        if (m_AlphaTweenRunner)
            m_AlphaTweenRunner->StartTween(tween);
    }

    void Dropdown::SetAlpha(float alpha)
    {
        // The fade may still tick after the list has been destroyed, so the list is checked on
        // each step.
        if (!Alive(m_Dropdown))
            return;
        if (const mrt::Ref<CanvasGroup> group = m_Dropdown->GetComponent<CanvasGroup>(); Alive(group))
            group->set_alpha(alpha);
    }

    // The blocker goes at once, so the screen behind can be used while the list still fades. The
    // selection returns to the dropdown even if no list was open.
    void Dropdown::Hide()
    {
        if (Alive(m_Dropdown))
        {
            AlphaFadeList(kFadeDuration, 0.0f);
            // An inactive component cannot run a coroutine, so there the list is destroyed without
            // waiting.
            if (IsActive())
                StartCoroutine(DelayedDestroyDropdownList(kFadeDuration));
            else
                DestroyListNow();
        }
        if (Alive(m_Blocker))
            DestroyBlocker(m_Blocker);
        m_Blocker = nullptr;
        Select();
    }

    mrt::Enumerator Dropdown::DelayedDestroyDropdownList(float delay)
    {
        // Waits in real time, matching the unscaled fade of the same length, so the list is
        // destroyed only when it has faded.
        co_yield mrt::Ref<mrt::Object>(mrt::New<WaitForSecondsRealtime>(delay));
        for (int32_t i = 0; i < m_Items->Count(); ++i)
            if (Alive((*m_Items)[i]))
                DestroyItem((*m_Items)[i]);
        m_Items->Clear();
        // Checked again after the wait, since the list may have gone in the meantime.
        if (Alive(m_Dropdown))
            DestroyDropdownList(m_Dropdown);
        m_Dropdown = nullptr;
    }

    // The same clean-up without the wait, and with the blocker included, for when the dropdown
    // cannot wait for a fade.
    void Dropdown::DestroyListNow()
    {
        for (int32_t i = 0; i < m_Items->Count(); ++i)
            if (Alive((*m_Items)[i]))
                DestroyItem((*m_Items)[i]);
        m_Items->Clear();
        if (Alive(m_Dropdown))
            DestroyDropdownList(m_Dropdown);
        m_Dropdown = nullptr;
        if (Alive(m_Blocker))
            DestroyBlocker(m_Blocker);
        m_Blocker = nullptr;
    }

    void Dropdown::OnSelectItem(const mrt::Ref<Toggle>& toggle)
    {
        // Clicking the item that is already chosen switches its toggle off; it is put back on, so
        // the click confirms the choice instead of clearing it.
        if (!toggle->get_isOn())
            toggle->set_isOn(true);
        const int32_t selectedIndex = DropdownList::ChosenIndex(toggle);
        // A negative index means the toggle was not found among the items: the value stays and the
        // list remains open.
        if (selectedIndex < 0)
            return;
        set_value(selectedIndex);
        Hide();
    }

    void Dropdown::OnPointerClick(const mrt::Ref<PointerEventData>&) { Show(); }
    void Dropdown::OnSubmit(const mrt::Ref<BaseEventData>&) { Show(); }
    void Dropdown::OnCancel(const mrt::Ref<BaseEventData>&) { Hide(); }

    void Dropdown::Awake()
    {
        m_AlphaTweenRunner = std::make_unique<TweenRunner<FloatTween>>();
        // The runner drives its fades through this component, so it has to be set up before the
        // first Show.
        m_AlphaTweenRunner->Init(mrt::Ref<MonoBehaviour>(mrt::RefTo(this)));
        if (Alive(m_CaptionImage))
            m_CaptionImage->set_enabled(Alive(m_CaptionImage->get_sprite()));
        // The template may have been left visible in the scene; it must not show until a list is
        // opened.
        if (Alive(m_Template))
            m_Template->get_gameObject()->SetActive(false);
    }

    void Dropdown::Start() { RefreshShownValue(); }

    void Dropdown::OnDisable()
    {
        // The base class runs first, then the list and the blocker are removed so that neither
        // outlives the dropdown on screen.
        Selectable::OnDisable();
        // The coroutine that would destroy a closing list stops with us.
        if (Alive(m_Dropdown) || Alive(m_Blocker))
            DestroyListNow();
    }

    // Hovering moves the selection to this item, so pointer and keys share one highlighted entry.
    void Dropdown::DropdownItem::OnPointerEnter(const mrt::Ref<PointerEventData>&)
    {
        if (const mrt::Ref<EventSystem> system = EventSystem::get_current(); Alive(system))
            system->SetSelectedGameObject(get_gameObject());
    }

    void Dropdown::DropdownItem::OnCancel(const mrt::Ref<BaseEventData>&)
    {
        // The item keeps no link to its dropdown and looks upwards for it. This works as long as
        // the list, which Show puts under the template's parent, lies below the dropdown.
        if (const mrt::Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>(); Alive(dropdown))
            dropdown->Hide();
    }

    void Dropdown::DropdownItem::Bind(mrt::ClassBuilder<DropdownItem>& c)
    {
        // Copying an object carries over its serialized fields and points references within the
        // copied tree at the copy. Without this, items would lack their own text, image, rectangle
        // and toggle.
        c.Field("m_Text", &DropdownItem::m_Text).Private().Attr<SerializeField>();
        c.Field("m_Image", &DropdownItem::m_Image).Private().Attr<SerializeField>();
        c.Field("m_RectTransform", &DropdownItem::m_RectTransform).Private().Attr<SerializeField>();
        c.Field("m_Toggle", &DropdownItem::m_Toggle).Private().Attr<SerializeField>();
    }

    void Dropdown::OptionData::Bind(mrt::ClassBuilder<OptionData>& c)
    {
        c.Field("m_Text", &OptionData::m_Text).Private().Attr<SerializeField>();
        c.Field("m_Image", &OptionData::m_Image).Private().Attr<SerializeField>();
    }

    void Dropdown::OptionDataList::Bind(mrt::ClassBuilder<OptionDataList>& c)
    {
        c.Field("m_Options", &OptionDataList::m_Options).Private().Attr<SerializeField>();
    }

    void Dropdown::Bind(mrt::ClassBuilder<Dropdown>& c)
    {
        c.Attr<AddComponentMenu>("UI/Dropdown", 35);
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        c.Field("m_Template", &Dropdown::m_Template).Private().Attr<SerializeField>();
        c.Field("m_CaptionText", &Dropdown::m_CaptionText).Private().Attr<SerializeField>();
        c.Field("m_CaptionImage", &Dropdown::m_CaptionImage).Private().Attr<SerializeField>();
        c.Field("m_ItemText", &Dropdown::m_ItemText).Private().Attr<SerializeField>();
        c.Field("m_ItemImage", &Dropdown::m_ItemImage).Private().Attr<SerializeField>();
        c.Field("m_Value", &Dropdown::m_Value).Private().Attr<SerializeField>();
        c.Field("m_Options", &Dropdown::m_Options).Private().Attr<SerializeField>();
        c.Field("m_OnValueChanged", &Dropdown::m_OnValueChanged).Private().Attr<SerializeField>();
        // These four are bound without the serialize attribute: they describe the list open at run
        // time and are not saved.
        c.Field("m_Dropdown", &Dropdown::m_Dropdown).Private();
        c.Field("m_Blocker", &Dropdown::m_Blocker).Private();
        c.Field("m_Items", &Dropdown::m_Items).Private();
        c.Field("validTemplate", &Dropdown::validTemplate).Private();
    }

    void RegisterDropdownClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<Dropdown>(kNamespace, "Dropdown").Implements<IPointerClickHandler>().Implements<ISubmitHandler>().Implements<ICancelHandler>();
        ui.Register<Dropdown::OptionData>(kNamespace, "Dropdown/OptionData").Serializable();
        ui.Register<Dropdown::OptionDataList>(kNamespace, "Dropdown/OptionDataList").Serializable();
        ui.Register<Dropdown::DropdownEvent>(kNamespace, "Dropdown/DropdownEvent").Serializable();
        // The item takes cancel itself, because the selection is on an item and not on the
        // dropdown while the list is open.
        ui.Register<Dropdown::DropdownItem>(kNamespace, "Dropdown/DropdownItem").Implements<IPointerEnterHandler>().Implements<ICancelHandler>();
    }
}
