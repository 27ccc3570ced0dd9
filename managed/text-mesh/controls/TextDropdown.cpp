/*
 * Shows a caption for the chosen option and, on click or submit, opens a list cloned from a
 * template. Show prepares the template until it passes its checks, clones it, makes an item per
 * option, fades the list in and adds a blocker that closes it when clicked. Choosing an item goes
 * through HandleItemChosen to set_value and then Hide. shownList marks the open state from Show
 * until RemoveList runs, which for an active dropdown is after the fade-out. Awake must run first
 * for the fades to work, as it makes their tween driver.
 */
#include "managed/text-mesh/controls/TextDropdown.h"

#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/DropdownList.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace VezozEngine::TextMesh
{
    namespace List = UI::DropdownList;
    using UI::Alive;

    const mrt::Ref<MTX_DropdownOption>& MTX_DropdownOption::Empty()
    {
        // One shared object, made on first use, that RefreshCaption and Show read in place of a
        // null option; changing its text or image would show up in both.
        static const mrt::Ref<MTX_DropdownOption> s_Empty = mrt::New<MTX_DropdownOption>();
        return s_Empty;
    }

    // The containers exist before the selectable's own steps could reach them.
    MTX_TextDropdown::MTX_TextDropdown()
        : options(mrt::New<MTX_DropdownOptionList>()), onValueChanged(mrt::New<MTX_DropdownEvent>()), items(mrt::New<ItemList>())
    {
    }
    MTX_TextDropdown::~MTX_TextDropdown() = default;

    void MTX_TextDropdown::set_template(const mrt::Ref<RectTransform>& v)
    {
        templateRect = v;
        RefreshCaption();
    }
    void MTX_TextDropdown::set_captionText(const mrt::Ref<MTX_TextBase>& v)
    {
        captionText = v;
        RefreshCaption();
    }
    void MTX_TextDropdown::set_captionImage(const mrt::Ref<UI::Image>& v)
    {
        captionImage = v;
        RefreshCaption();
    }
    void MTX_TextDropdown::set_itemText(const mrt::Ref<MTX_TextBase>& v)
    {
        itemText = v;
        RefreshCaption();
    }
    void MTX_TextDropdown::set_itemImage(const mrt::Ref<UI::Image>& v)
    {
        itemImage = v;
        RefreshCaption();
    }

    mrt::Ref<MTX_DropdownOptions> MTX_TextDropdown::get_options() const { return options->get_options(); }

    void MTX_TextDropdown::set_options(const mrt::Ref<MTX_DropdownOptions>& v)
    {
        options->set_options(v);
        RefreshCaption();
    }

    void MTX_TextDropdown::set_value(int32_t index)
    {
        const mrt::Ref<MTX_DropdownOptions> list = get_options();
        // While playing, an unchanged index or an empty list ends here without an event. The test
        // uses the raw index: with 3 options and value 2, index 7 passes it, is clamped to 2 and
        // still raises the event. Outside play mode the test does not apply, so setting the same
        // index refreshes the caption and invokes the event too.
        if (Application::get_isPlaying() && (index == value || list->Count() == 0))
            return;
        value = Mathf::Clamp(index, 0, list->Count() - 1);
        RefreshCaption();
        // Comes last, so listeners find value and caption already updated.
        onValueChanged->Invoke(value);
    }

    // Stays true during the fade-out, which keeps Show from opening a second list over the fading
    // one.
    bool MTX_TextDropdown::IsExpanded() const { return Alive(shownList); }

    void MTX_TextDropdown::AppendOptions(const mrt::Ref<MTX_DropdownOptions>& list)
    {
        const mrt::Ref<MTX_DropdownOptions> own = get_options();
        // Adds the same option objects, not copies, so a later change to one is seen through both
        // lists. The caption is refreshed once, after the loop.
        for (int32_t i = 0; i < list->Count(); ++i)
            own->Add((*list)[i]);
        RefreshCaption();
    }

    void MTX_TextDropdown::AppendOptions(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& texts)
    {
        const mrt::Ref<MTX_DropdownOptions> own = get_options();
        for (int32_t i = 0; i < texts->Count(); ++i)
            own->Add(mrt::New<MTX_DropdownOption>((*texts)[i]));
        RefreshCaption();
    }

    void MTX_TextDropdown::AppendOptions(const mrt::Ref<mrt::List<mrt::Ref<Sprite>>>& sprites)
    {
        const mrt::Ref<MTX_DropdownOptions> own = get_options();
        for (int32_t i = 0; i < sprites->Count(); ++i)
            own->Add(mrt::New<MTX_DropdownOption>((*sprites)[i]));
        RefreshCaption();
    }

    void MTX_TextDropdown::RemoveAllOptions()
    {
        // value is left alone: the caption goes blank now, and once options are added again the
        // old index applies.
        get_options()->Clear();
        RefreshCaption();
    }

    void MTX_TextDropdown::RefreshCaption()
    {
        // Starts from the empty option so that an empty list blanks the caption. The clamp is for
        // display alone: value 4 with 3 options shows option 2, and value stays 4.
        mrt::Ref<MTX_DropdownOption> option = MTX_DropdownOption::Empty();
        const mrt::Ref<MTX_DropdownOptions> list = get_options();
        // A stored list may hold empty entries: they show as no option.
        if (list->Count() > 0)
            if (const mrt::Ref<MTX_DropdownOption> chosen = (*list)[Mathf::Clamp(value, 0, list->Count() - 1)])
                option = chosen;
        if (Alive(captionText))
            captionText->set_Text(option->text ? option->text : mrt::String::Empty());
        if (Alive(captionImage))
        {
            captionImage->set_sprite(option->image);
            captionImage->set_enabled(Alive(captionImage->get_sprite()));
        }
    }

    // Checks the template and turns its toggle's object into the item prototype. Success sets
    // validTemplate, so Show does not come back here and MTX_DropdownItem is added a single time.
    // A failure returns before the component is added and leaves the flag false, so the next Show
    // tries again.
    void MTX_TextDropdown::PrepareTemplate()
    {
        validTemplate = false;
        if (!Alive(templateRect))
        {
            Debug::LogError(mrt::Str(List::kNoTemplateError), mrt::RefTo<Object>(this));
            return;
        }
        const mrt::Ref<GameObject> templateObject = templateRect->get_gameObject();
        templateObject->SetActive(true);
        const mrt::Ref<UI::Toggle> toggle = templateRect->GetComponentInChildren<UI::Toggle>();
        validTemplate = true;
        // A null result means no fault was found; otherwise it is the message to log. Item text
        // and image may be unset, and then null is passed for them.
        if (const char* fault = List::TemplateFault(templateRect, toggle, Alive(itemText) ? itemText->get_transform() : nullptr,
                                                    Alive(itemImage) ? itemImage->get_transform() : nullptr))
        {
            validTemplate = false;
            Debug::LogError(mrt::Str(fault), mrt::Ref<Object>(templateRect));
            templateObject->SetActive(false);
            return;
        }

        const mrt::Ref<MTX_DropdownItem> item = toggle->get_gameObject()->AddComponent<MTX_DropdownItem>();
        // The item carries the references, so a clone can be filled through its own component
        // without searching for its parts.
        item->set_text(itemText);
        item->set_image(itemImage);
        item->set_toggle(toggle);
        item->set_rectTransform(mrt::As<RectTransform>(toggle->get_transform()));

        List::PrepareListCanvas(templateObject);
        templateObject->SetActive(false);
        validTemplate = true;
    }

    void MTX_TextDropdown::Show()
    {
        if (!IsActive() || !IsInteractable() || Alive(shownList))
            return;
        if (!validTemplate)
        {
            PrepareTemplate();
            if (!validTemplate)
                return;
        }
        const mrt::Ref<Canvas> rootCanvas = List::NearestCanvas(get_gameObject());
        if (!rootCanvas)
            return;

        const mrt::Ref<GameObject> templateObject = templateRect->get_gameObject();
        templateObject->SetActive(true);
        shownList = MakeListObject(templateObject);
        shownList->set_name(mrt::Str(List::kListName));
        shownList->SetActive(true);
        const mrt::Ref<RectTransform> listRect = mrt::As<RectTransform>(shownList->get_transform());
        listRect->SetParent(templateRect->get_parent(), false);

        // Belongs to the clone, not to the template. The items are copied from it, and it is
        // switched off, not removed, once they are made.
        const mrt::Ref<MTX_DropdownItem> itemTemplate = shownList->GetComponentInChildren<MTX_DropdownItem>();
        const mrt::Ref<RectTransform> content = mrt::As<RectTransform>(itemTemplate->get_rectTransform()->get_parent());
        itemTemplate->get_gameObject()->SetActive(true);
        // Measured once from the prototype; FitList and PlaceItem below both work from these
        // slots.
        const List::ItemSlots slots = List::MeasureItemTemplate(content, itemTemplate->get_rectTransform());

        items->Clear();
        const mrt::Ref<MTX_DropdownOptions> list = get_options();
        mrt::Ref<UI::Toggle> previous;
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            // An empty entry still gets its item, so item positions keep matching option indexes.
            const mrt::Ref<MTX_DropdownOption> option = (*list)[i] ? (*list)[i] : MTX_DropdownOption::Empty();
            const mrt::Ref<MTX_DropdownItem> item = AppendItem(option, itemTemplate);
            if (!Alive(item))
                continue;
            const mrt::Ref<UI::Toggle> toggle = item->get_toggle();
            if (!Alive(toggle))
                continue;
            // Set before the listener below is attached; otherwise marking the current option
            // could count as a choice, call HandleItemChosen and close the list while it is being
            // built.
            toggle->set_isOn(i == value);
            // Weak: the toggle's own event must not keep it or the dropdown alive.
            const mrt::WeakRef<MTX_TextDropdown> self(mrt::RefTo(this));
            const mrt::WeakRef<UI::Toggle> weakToggle(toggle);
            toggle->onValueChanged->AddListener(Events::EventCallback<bool>::FromCallable([self, weakToggle](bool) {
                const mrt::Ref<MTX_TextDropdown> dropdown = self.Lock();
                const mrt::Ref<UI::Toggle> chosen = weakToggle.Lock();
                if (dropdown && chosen)
                    dropdown->HandleItemChosen(chosen);
            }));
            if (toggle->get_isOn())
                toggle->Select();
            // previous is the last item that had a toggle, so navigation passes over items without
            // one.
            if (Alive(previous))
                List::LinkNavigation(previous, toggle);
            previous = toggle;
        }

        // Counts the items made, not the options. A failed clone leaves no gap, because places
        // follow the index in items.
        const int32_t count = items->Count();
        List::FitList(listRect, content, slots, count, rootCanvas);
        for (int32_t j = 0; j < count; ++j)
            if (const mrt::Ref<RectTransform> itemRect = (*items)[j]->get_rectTransform(); Alive(itemRect))
                List::PlaceItem(itemRect, slots, count, j);

        FadeList(List::kFadeDuration, 0.0f, 1.0f);
        // Left active, the template would show beside its clone, and the item prototype as an
        // extra entry.
        templateObject->SetActive(false);
        itemTemplate->get_gameObject()->SetActive(false);
        blocker = MakeBlocker(rootCanvas);
    }

    mrt::Ref<MTX_DropdownItem> MTX_TextDropdown::AppendItem(const mrt::Ref<MTX_DropdownOption>& option, const mrt::Ref<MTX_DropdownItem>& itemTemplate)
    {
        const mrt::Ref<MTX_DropdownItem> item = MakeItemObject(itemTemplate);
        if (!Alive(item))
            return nullptr;
        item->get_rectTransform()->SetParent(itemTemplate->get_rectTransform()->get_parent(), false);
        item->get_gameObject()->SetActive(true);
        // The count is read before Add, so the first item gets 0 and the number is its place in
        // items.
        item->get_gameObject()->set_name(List::ItemName(items->Count(), option->text));
        if (Alive(item->get_toggle()))
            item->get_toggle()->set_isOn(false);
        if (Alive(item->get_text()))
            item->get_text()->set_Text(option->text);
        if (Alive(item->get_image()))
        {
            item->get_image()->set_sprite(option->image);
            item->get_image()->set_enabled(Alive(item->get_image()->get_sprite()));
        }
        items->Add(item);
        return item;
    }

    mrt::Ref<GameObject> MTX_TextDropdown::MakeBlocker(const mrt::Ref<Canvas>& rootCanvas)
    {
        const mrt::Ref<UI::Button> button = List::MakeBlockerObject(rootCanvas, shownList);
        const mrt::WeakRef<MTX_TextDropdown> self(mrt::RefTo(this));
        button->get_onClick()->AddListener(Events::EventCallback<>::FromCallable([self]() {
            if (const mrt::Ref<MTX_TextDropdown> dropdown = self.Lock())
                dropdown->Hide();
        }));
        return button->get_gameObject();
    }

    void MTX_TextDropdown::RemoveBlocker(const mrt::Ref<GameObject>& blockerObject) { Object::Destroy(blockerObject); }

    // Clones the whole template, including the MTX_DropdownItem that PrepareTemplate added, which
    // Show then looks up in the copy.
    mrt::Ref<GameObject> MTX_TextDropdown::MakeListObject(const mrt::Ref<GameObject>& templateObject) { return Object::Instantiate(templateObject); }

    void MTX_TextDropdown::RemoveListObject(const mrt::Ref<GameObject>& listObject) { Object::Destroy(listObject); }

    mrt::Ref<MTX_DropdownItem> MTX_TextDropdown::MakeItemObject(const mrt::Ref<MTX_DropdownItem>& itemTemplate)
    {
        return Object::Instantiate(itemTemplate);
    }

    // The items go with the list.
    void MTX_TextDropdown::RemoveItemObject(const mrt::Ref<MTX_DropdownItem>&) {}

    void MTX_TextDropdown::FadeList(float duration, float end)
    {
        const mrt::Ref<CanvasGroup> group = Alive(shownList) ? shownList->GetComponent<CanvasGroup>() : nullptr;
        if (!Alive(group))
            return;
        // Continues from the present opacity: hiding at alpha 0.4 fades from 0.4 to 0 without a
        // jump.
        FadeList(duration, group->get_alpha(), end);
    }

    void MTX_TextDropdown::FadeList(float duration, float start, float end)
    {
        if (Mathf::Approximately(end, start))
            return;
        FloatTween tween;
        tween.set_duration(duration);
        tween.set_startValue(start);
        tween.set_targetValue(end);
        tween.AddOnChangedCallback(Events::EventCallback<float>::Create(mrt::RefTo(this), &MTX_TextDropdown::SetListOpacity));
        // Real time, to match WaitForSecondsRealtime in RemoveListLater: with the game's time
        // scale at 0 the list still fades and is still removed.
        tween.set_ignoreTimeScale(true);
        if (fadeRunner)
            fadeRunner->StartTween(tween);
    }

    void MTX_TextDropdown::SetListOpacity(float alpha)
    {
        // A tween step may still arrive after RemoveList has cleared shownList, as the fade and
        // the wait last the same time.
        if (!Alive(shownList))
            return;
        if (const mrt::Ref<CanvasGroup> group = shownList->GetComponent<CanvasGroup>(); Alive(group))
            group->set_alpha(alpha);
    }

    void MTX_TextDropdown::Hide()
    {
        if (Alive(shownList))
        {
            FadeList(List::kFadeDuration, 0.0f);
            // An inactive dropdown runs no coroutine: its list would stay
            // open over everything, so it goes now.
            if (IsActive())
                StartCoroutine(RemoveListLater(List::kFadeDuration));
            else
                RemoveList();
        }
        // The blocker goes at once rather than after the fade, so it does not catch clicks meant
        // for what lies beneath.
        if (Alive(blocker))
            RemoveBlocker(blocker);
        blocker = nullptr;
        // Hands selection back to the dropdown, since a selected item goes away with the list.
        // This happens even when no list was open.
        Select();
    }

    mrt::Enumerator MTX_TextDropdown::RemoveListLater(float delay)
    {
        co_yield mrt::Ref<mrt::Object>(mrt::New<WaitForSecondsRealtime>(delay));
        RemoveList();
    }

    // Copes with items or a list that are already gone. Clearing shownList at the end is what
    // allows Show to build a new list.
    void MTX_TextDropdown::RemoveList()
    {
        for (int32_t i = 0; i < items->Count(); ++i)
            if (Alive((*items)[i]))
                RemoveItemObject((*items)[i]);
        items->Clear();
        if (Alive(shownList))
            RemoveListObject(shownList);
        shownList = nullptr;
    }

    void MTX_TextDropdown::HandleItemChosen(const mrt::Ref<UI::Toggle>& toggle)
    {
        // The listener ignores its argument, so on and off both lead here. Picking the current
        // item again can turn its toggle off, so it is put back on; set_value then finds the same
        // index and, while playing, raises no event.
        if (!toggle->get_isOn())
            toggle->set_isOn(true);
        const int32_t selected = List::ChosenIndex(toggle);
        // A negative index leaves the value alone and the list open.
        if (selected < 0)
            return;
        set_value(selected);
        Hide();
    }

    void MTX_TextDropdown::OnPointerClick(const mrt::Ref<UI::PointerEventData>&) { Show(); }
    void MTX_TextDropdown::OnSubmit(const mrt::Ref<UI::BaseEventData>&) { Show(); }
    void MTX_TextDropdown::OnCancel(const mrt::Ref<UI::BaseEventData>&) { Hide(); }

    void MTX_TextDropdown::Awake()
    {
        fadeRunner = std::make_unique<MTX_TweenDriver>();
        fadeRunner->Init(mrt::Ref<MonoBehaviour>(mrt::RefTo(this)));
        if (Alive(captionImage))
            captionImage->set_enabled(Alive(captionImage->get_sprite()));
        // Hidden from the start; PrepareTemplate and Show turn it on while they work with it.
        if (Alive(templateRect))
            templateRect->get_gameObject()->SetActive(false);
    }

    void MTX_DropdownItem::OnPointerEnter(const mrt::Ref<UI::PointerEventData>&)
    {
        // Hovering moves the selection, so pointer and keyboard act on the same item; without an
        // event system nothing happens.
        if (const mrt::Ref<UI::EventSystem> system = UI::EventSystem::get_current(); Alive(system))
            system->SetSelectedGameObject(get_gameObject());
    }

    void MTX_DropdownItem::OnCancel(const mrt::Ref<UI::BaseEventData>&)
    {
        // A cancel sent to the selected item reaches this component, not the dropdown, so it is
        // passed on. The search goes up through the parents, and Show puts the list beside the
        // template, so the template must sit under the dropdown.
        if (const mrt::Ref<MTX_TextDropdown> dropdown = GetComponentInParent<MTX_TextDropdown>(); Alive(dropdown))
            dropdown->Hide();
    }

    void MTX_DropdownOption::Bind(mrt::ClassBuilder<MTX_DropdownOption>& c)
    {
        c.Field("text", &MTX_DropdownOption::text).Private().Attr<SerializeField>();
        c.Field("image", &MTX_DropdownOption::image).Private().Attr<SerializeField>();
    }

    void MTX_DropdownOptionList::Bind(mrt::ClassBuilder<MTX_DropdownOptionList>& c)
    {
        c.Field("options", &MTX_DropdownOptionList::options).Private().Attr<SerializeField>();
    }

    // Show reads these from cloned items, so they are marked serialized for the clone to carry
    // them.
    void MTX_DropdownItem::Bind(mrt::ClassBuilder<MTX_DropdownItem>& c)
    {
        c.Field("text", &MTX_DropdownItem::text).Private().Attr<SerializeField>();
        c.Field("image", &MTX_DropdownItem::image).Private().Attr<SerializeField>();
        c.Field("rectTransform", &MTX_DropdownItem::rectTransform).Private().Attr<SerializeField>();
        c.Field("toggle", &MTX_DropdownItem::toggle).Private().Attr<SerializeField>();
    }

    void MTX_TextDropdown::Bind(mrt::ClassBuilder<MTX_TextDropdown>& c)
    {
        c.Attr<AddComponentMenu>(kMenuName, 35);
        c.Attr<RequiredComponentsAttribute>(mrt::TypeOf<RectTransform>::Get()->GetTypeObject());
        // Bound as "template", a reserved word in C++, hence the different member name.
        c.Field("template", &MTX_TextDropdown::templateRect).Private().Attr<SerializeField>();
        c.Field("captionText", &MTX_TextDropdown::captionText).Private().Attr<SerializeField>();
        c.Field("captionImage", &MTX_TextDropdown::captionImage).Private().Attr<SerializeField>();
        c.Field("itemText", &MTX_TextDropdown::itemText).Private().Attr<SerializeField>();
        c.Field("itemImage", &MTX_TextDropdown::itemImage).Private().Attr<SerializeField>();
        c.Field("value", &MTX_TextDropdown::value).Private().Attr<SerializeField>();
        c.Field("options", &MTX_TextDropdown::options).Private().Attr<SerializeField>();
        c.Field("onValueChanged", &MTX_TextDropdown::onValueChanged).Private().Attr<SerializeField>();
        // Run-time state from here on: PrepareTemplate and Show rebuild it, so it has no
        // SerializeField.
        c.Field("shownList", &MTX_TextDropdown::shownList).Private();
        c.Field("blocker", &MTX_TextDropdown::blocker).Private();
        c.Field("items", &MTX_TextDropdown::items).Private();
        c.Field("validTemplate", &MTX_TextDropdown::validTemplate).Private();
    }

    void RegisterTextDropdownClasses(mrt::Assembly& textMesh)
    {
        constexpr const char* kNamespace = "VezozEngine.TextMesh";
        textMesh.Register<MTX_DropdownOption>(kNamespace, "MTX_DropdownOption").Serializable();
        textMesh.Register<MTX_DropdownOptionList>(kNamespace, "MTX_DropdownOptionList").Serializable();
        textMesh.Register<MTX_DropdownEvent>(kNamespace, "MTX_DropdownEvent").Serializable();
        // The listed interfaces match the handlers above: click, submit and cancel for the
        // dropdown, pointer enter and cancel for the item.
        textMesh.Register<MTX_TextDropdown>(kNamespace, "MTX_TextDropdown")
            .Implements<UI::IPointerClickHandler>()
            .Implements<UI::ISubmitHandler>()
            .Implements<UI::ICancelHandler>();
        textMesh.Register<MTX_DropdownItem>(kNamespace, "MTX_DropdownItem").Implements<UI::IPointerEnterHandler>().Implements<UI::ICancelHandler>();
    }
}
