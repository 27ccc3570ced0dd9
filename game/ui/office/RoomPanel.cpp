/*
 * Keeps up to two entries on the office panel, one for the left room and one for the right, each
 * copied from a hidden template on first need. EnsureEntry creates an entry, shows or hides it by
 * the company's state, and hands a shown one to RefreshEntry, which compares the lab's project,
 * budget and share with values cached on the entry and rewrites the parts that differ. A slider
 * move travels back through OnSliderChanged into the company's progress record and then into the
 * same refresh. ApplyRoom moves the highlight to the room in view, and Localize redraws titles and
 * amounts after a language change.
 */
#include "game/ui/office/RoomPanel.h"

#include <cmath>
#include <string>

#include "Platform/Injection/Container.h"
#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/flow/DirectorLabs.h"
#include "game/flow/SessionParts.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/TouchInput.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/ui/lists/RunningGame.h"
#include "game/model/root/LanguageChanges.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using TallowinCommonCore::LogCategory;

    namespace
    {
        bool Live(const mrt::Ref<VE::Object>& object) { return VE::Object::op_Inequality(object, nullptr); }

        // Compares content, not references. Null matches only null, so a null text and an empty
        // one count as different; RefreshEntry's caches depend on that.
        bool SameText(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b)
        {
            if (!a || !b)
                return !a && !b;
            return mrt::ToUtf8(a) == mrt::ToUtf8(b);
        }

        // What an entry shows of its room's head: the lab's running project.
        struct HeadValues
        {
            mrt::Ref<mrt::String> portrait;
            mrt::Ref<mrt::String> name;
            // A fraction, not a percentage: RefreshEntry multiplies it by 100 before SetBar
            // divides it again.
            double bar = 0;
            // Total work, with the remaining work in the field below; the entry shows first minus
            // second.
            double first = 0;
            double second = 0;
        };

        HeadValues ValuesOf(const ResearchItem& head)
        {
            // Filled by position, so the order here has to follow the order of the struct's
            // fields.
            return HeadValues{head.IconName, head.Name, head.Progress, head.WorkTotal, head.WorkRemaining};
        }
    }

    // ---- the entry ----

    RoomPanelEntry::RoomPanelEntry() : amountTexts(mrt::New<mrt::List<mrt::Ref<VE::TextMesh::MTX_TextBase>>>()) {}

    // Anything but the right room's kind counts as left, including a kind not yet set. EnsureEntry
    // must therefore set the kind before the first refresh.
    bool RoomPanelEntry::IsRight() const { return SameText(kind, mrt::Str(OfficeTexts::kRightRoomKind)); }

    void RoomPanelEntry::Start()
    {
        SetName(mrt::Str(u""));
        // CreateEntry places the slider through SetSliderValue, which also switches the bubble on,
        // so a new entry would otherwise begin with its bubble showing.
        if (Live(bubble))
            bubble->SetActive(false);
    }

    // Polls for the end of a touch instead of listening for it. A bubble raised by a refresh while
    // no finger is down is taken away here as well.
    void RoomPanelEntry::Update()
    {
        if (!TouchInput::IsTouching() && Live(bubble) && bubble->get_activeSelf())
            bubble->SetActive(false);
    }

    void RoomPanelEntry::SetTitle(const mrt::Ref<mrt::String>& text)
    {
        if (Live(titleText))
            titleText->set_Text(text);
    }

    void RoomPanelEntry::SetName(const mrt::Ref<mrt::String>& text)
    {
        if (Live(nameText))
            nameText->set_Text(text);
    }

    void RoomPanelEntry::SetValueText(double value)
    {
        if (Live(valueText))
            valueText->SetText(mrt::Format(std::u16string_view(u"{0}"), value));
    }

    void RoomPanelEntry::SetBar(double percent)
    {
        if (Live(bar))
            bar->set_fillAmount(static_cast<float>(percent / 100.0));
    }

    void RoomPanelEntry::SetPortrait(const mrt::Ref<mrt::String>& fileName)
    {
        if (!Live(portrait))
            return;
        // Stays null without a lookup, with an empty name or when neither search finds anything.
        // The null is still assigned below, so the previous project's picture does not linger.
        mrt::Ref<mrt::Object> sprite;
        if (assetLookup && !mrt::String::IsNullOrEmpty(fileName))
        {
            sprite = assetLookup->FindById(fileName);
            if (!sprite)
                sprite = assetLookup->FindByFileName(fileName);
        }
        portrait->set_sprite(mrt::As<VE::Sprite>(sprite));
    }

    // Looks only at whether there is a head, not at its contents. It switches the head's parts on
    // or off and empties them; the values follow from RefreshEntry, which sees the cleared caches
    // and writes each one again.
    void RoomPanelEntry::SetHead(ResearchItem* head)
    {
        hasHead = head != nullptr;
        if (Live(portrait))
            portrait->set_enabled(hasHead);
        // The portrait only has its component disabled, while the number has its whole object
        // switched off.
        if (Live(valueText))
            valueText->get_gameObject()->SetActive(hasHead);
        SetBar(0);
        SetName(mrt::Str(u""));
        // A new head fills every part again.
        cachedPortrait = nullptr;
        cachedName = nullptr;
        // NaN equals nothing, itself included, so the equality tests in RefreshEntry fail on the
        // next pass and the bar and number are written whatever their values, zero included.
        cachedBar = std::numeric_limits<double>::quiet_NaN();
        cachedValueSource = std::numeric_limits<double>::quiet_NaN();
    }

    void RoomPanelEntry::SetAmount(double value)
    {
        // Kept so that Localize can redraw the texts in a new language without asking the labs for
        // the budget again.
        amount = value;
        RefreshAmountTexts();
    }

    void RoomPanelEntry::RefreshAmountTexts()
    {
        // Looked up on each call, not stored, so the texts follow the current language.
        const mrt::Ref<mrt::String> pattern = StaticHelpers::LocaGet(mrt::Str(OfficeTexts::kRoomAmountPattern));
        const mrt::Ref<mrt::String> number = TextFormat::ShortNumber(amount);
        // Without a pattern the bare number is shown; with a pattern but no number, the
        // placeholder is replaced by nothing.
        const mrt::Ref<mrt::String> shown = pattern ? pattern->Replace(u"{0}", number ? number->View() : std::u16string_view()) : number;
        for (const mrt::Ref<VE::TextMesh::MTX_TextBase>& t : *amountTexts)
            if (Live(t))
                t->set_Text(shown);
    }

    // Takes a percentage and gives the slider a fraction: 30 becomes 0.3. A changed value can run
    // OnSliderChanged before this method returns, so a caller has to bring its own state up to
    // date first.
    void RoomPanelEntry::SetSliderValue(double percent)
    {
        if (Live(slider))
            slider->set_value(static_cast<float>(percent / 100.0));
        if (Live(bubble) && !bubble->get_activeSelf())
            bubble->SetActive(true);
    }

    // Adds to the listeners already there; calling it twice with one callback makes that callback
    // run twice per change. The slider's fraction goes out as a percentage, so 0.25 arrives as 25.
    void RoomPanelEntry::AddSliderListener(const mrt::Ref<SliderCallback>& callback)
    {
        if (!Live(slider) || !callback)
            return;
        // The slider may come without an event object, and AddListener below needs one.
        if (!slider->get_onValueChanged())
            slider->set_onValueChanged(mrt::New<VUI::Slider::SliderEvent>());
        slider->get_onValueChanged()->AddListener(
            VE::Events::EventCallback<float>::FromCallable([callback](float value) { callback->Invoke(static_cast<double>(value) * 100.0); }));
    }

    void RoomPanelEntry::SetButtonAction(const mrt::Ref<mrt::Action<>>& action)
    {
        if (!Live(button))
            return;
        if (!button->get_onClick())
            button->set_onClick(mrt::New<VUI::Button::ButtonClickedEvent>());
        // Clearing first is what keeps the button to one action. A null action stops here and
        // leaves the button doing nothing.
        button->get_onClick()->RemoveAllListeners();
        if (action)
            button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([action] { action->Invoke(); }));
    }

    // Also decides whether the slider can be dragged: only a highlighted entry accepts input, so a
    // share is changed by hand while its room is in view.
    void RoomPanelEntry::SetHighlighted(bool on)
    {
        highlighted = on;
        if (Live(highlight))
            highlight->SetActive(on);
        if (Live(slider))
            slider->set_interactable(on);
    }

    void RoomPanelEntry::Show() { get_gameObject()->SetActive(true); }
    void RoomPanelEntry::Hide() { get_gameObject()->SetActive(false); }

    void RoomPanelEntry::Bind(mrt::ClassBuilder<RoomPanelEntry>& c)
    {
        // Handed over by whoever has the game's sprite lookup; nothing binds one in the container yet.
        c.Field("assetLookup", &RoomPanelEntry::assetLookup).NonSerialized();
        // The cached values have no line in this list. They begin at the header's defaults, NaN,
        // null and the smallest integer, which make the first refresh write its values.
        c.Field("button", &RoomPanelEntry::button);
        c.Field("portrait", &RoomPanelEntry::portrait);
        c.Field("nameText", &RoomPanelEntry::nameText);
        c.Field("valueText", &RoomPanelEntry::valueText);
        c.Field("bar", &RoomPanelEntry::bar);
        c.Field("titleText", &RoomPanelEntry::titleText);
        c.Field("amountTexts", &RoomPanelEntry::amountTexts);
        c.Field("slider", &RoomPanelEntry::slider);
        c.Field("highlight", &RoomPanelEntry::highlight);
        c.Field("bubble", &RoomPanelEntry::bubble);
        c.Field("kind", &RoomPanelEntry::kind);
        c.Method("Start", &RoomPanelEntry::Start);
        c.Method("Update", &RoomPanelEntry::Update);
    }

    // ---- the panel ----

    RoomPanel::RoomPanel()
        : logger(TallowinCommonCore::Logger::For<RoomPanel>()), roomIndicator(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>())
    {
    }

    void RoomPanel::OnEnable()
    {
        // The template serves only as the source of copies and must not appear beside them.
        if (templateEntry)
            templateEntry->get_gameObject()->SetActive(false);
        // The office scene hands the root; a panel made without one follows the running game's language.
        ListenToLanguageChanges(appRoot ? appRoot->LanguageChanged : RunningGame::LanguageChanged(), languageHandler, this, &RoomPanel::Localize);
    }

    // Returns null when the template is missing, the copy fails or the copy carries no
    // RoomPanelEntry. The result is not yet ready for use: EnsureEntry still has to give it its
    // kind, title and button action.
    mrt::Ref<RoomPanelEntry> RoomPanel::CreateEntry(double percent)
    {
        if (!Live(templateEntry))
            return nullptr;
        const mrt::Ref<VE::GameObject> source = templateEntry->get_gameObject();
        const mrt::Ref<VE::GameObject> copy =
            mrt::Cast<VE::GameObject>(container ? container->InstantiatePrefab(source) : VE::Object::Instantiate(source));
        if (!Live(copy))
            return nullptr;
        copy->get_transform()->SetParent(entriesParent, false);
        copy->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
        const mrt::Ref<RoomPanelEntry> entry = copy->GetComponent<RoomPanelEntry>();
        if (!Live(entry))
            return nullptr;
        // Set before the listener is attached. The other way round, this first placement would
        // reach OnSliderChanged while the entry has no kind, and a right entry's share would be
        // written to the left lab.
        entry->SetSliderValue(percent);
        // Weakly: the entry's slider holds the listener.
        mrt::WeakRef<RoomPanel> self{mrt::Ref<RoomPanel>(this)};
        mrt::WeakRef<RoomPanelEntry> weakEntry{entry};
        entry->AddSliderListener(RoomPanelEntry::SliderCallback::FromCallable([self, weakEntry](double value) {
            // Either object may be gone when the slider reports; the change is then dropped.
            const mrt::Ref<RoomPanel> panel = self.Lock();
            const mrt::Ref<RoomPanelEntry> target = weakEntry.Lock();
            if (panel && target)
                panel->OnSliderChanged(target, value);
        }));
        return entry;
    }

    void RoomPanel::EnsureLeftEntry() { EnsureEntry(false); }
    void RoomPanel::EnsureRightEntry() { EnsureEntry(true); }

    // Can be called repeatedly: the entry is built once, while its visibility is decided anew each
    // time. If building fails the member stays null and the next call tries again.
    void RoomPanel::EnsureEntry(bool right)
    {
        const Company* company = director ? director->GetCompany().Get() : nullptr;
        const CompanyProgress* progress = company ? company->progress.Get() : nullptr;
        // A reference to the panel's own member, so the assignment below stores the new entry in
        // the panel.
        mrt::Ref<RoomPanelEntry>& entry = right ? rightEntry : leftEntry;
        if (!Live(entry))
        {
            // Shares are fractions and the slider methods take percentages: a stored 0.3 goes out
            // as 30. Without a progress record the slider begins at 0.
            const double share = progress ? (right ? progress->LabBBudgetShare : progress->LabABudgetShare) : 0.0;
            entry = CreateEntry(share * 100.0);
            if (!entry)
                return;
            // Each copy by its own side's name, so a script can tap the one it means.
            entry->get_gameObject()->set_name(mrt::Str(right ? OfficeTexts::kRightEntryName : OfficeTexts::kLeftEntryName));
            entry->kind = mrt::Str(right ? OfficeTexts::kRightRoomKind : OfficeTexts::kLeftRoomKind);
            entry->SetTitle(StaticHelpers::LocaGet(mrt::Str(right ? OfficeTexts::kRightRoomTitle : OfficeTexts::kLeftRoomTitle)));
            // The member function is chosen once, here, so the tap itself needs no test for the
            // side.
            entry->SetButtonAction(mrt::Action<>::Create(mrt::Ref<RoomPanel>(this), right ? &RoomPanel::FocusRightRoom : &RoomPanel::FocusLeftRoom));
            // No head until the room's refresh finds one.
            entry->SetHead(nullptr);
            entry->created = true;
        }
        const bool open = progress && (right ? progress->LabBOpen : progress->LabAOpen);
        // The level test is strict: at level 3 an open lab stays hidden, at level 4 it appears. A
        // closed lab is hidden at any level.
        if (company && company->officeLevel > 3 && open)
        {
            entry->Show();
            RefreshEntry(entry);
            logger->ErrorMessage(LogCategory::Tables, mrt::Format(std::u16string_view(OfficeTexts::kRoomEntryShown), entry->kind));
        }
        else
            entry->Hide();
    }

    // Called by EnsureEntry and, after a drag, by OnSliderChanged. Writes a part only if its value
    // differs from the cached one, which makes frequent calls cheap.
    void RoomPanel::RefreshEntry(const mrt::Ref<RoomPanelEntry>& entry)
    {
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        const DirectorLabs* labs = SessionParts::AreasOf(director.Get()).labs;
        const LabsState* record = SessionParts::LabRecordOf(director.Get());
        // With anything missing, the entry keeps showing what it last had.
        if (!Live(entry) || !company || !company->progress || !labs || !record)
            return;
        const CompanyProgress& progress = *company->progress;
        const bool right = entry->IsRight();
        const double share = right ? progress.LabBBudgetShare : progress.LabABudgetShare;
        // The room numbers are 0 and 2, not 0 and 1, so the side cannot be passed on as an index.
        const double amount = static_cast<double>(labs->GetLabMonthlyBudget(right ? kRightRoom : kLeftRoom));
        ResearchItem* head = right ? record->LabProjectB.Get() : record->LabProjectA.Get();
        if (head)
        {
            // Runs only when going from no project to one. When one project replaces another,
            // hasHead is already true and the comparisons below pick up the differences.
            if (!entry->hasHead)
                entry->SetHead(head);
            const HeadValues values = ValuesOf(*head);
            // A null cache means nothing has been written since SetHead. The second test is needed
            // for a project without an icon name, where null against null would pass as unchanged.
            if (!SameText(values.portrait, entry->cachedPortrait) || !entry->cachedPortrait)
            {
                entry->SetPortrait(values.portrait);
                entry->cachedPortrait = values.portrait ? values.portrait : mrt::Str(u"");
            }
            if (!SameText(values.name, entry->cachedName) || !entry->cachedName)
            {
                entry->SetName(values.name);
                entry->cachedName = values.name ? values.name : mrt::Str(u"");
            }
            if (!(values.bar == entry->cachedBar))
            {
                // A progress of 0.45 goes out as 45 and ends as a fill of 0.45.
                entry->SetBar(values.bar * 100.0);
                entry->cachedBar = values.bar;
            }
            if (!(values.second == entry->cachedValueSource))
            {
                // With a total of 200 and 150 remaining the entry shows 50. The cache holds the
                // remaining work, not this difference.
                entry->SetValueText(values.first - values.second);
                entry->cachedValueSource = values.second;
            }
        }
        else if (entry->hasHead)
            entry->SetHead(nullptr);
        // The cache starts at the smallest integer, so an ordinary budget, zero included, is
        // written on the first pass.
        if (amount != static_cast<double>(entry->cachedAmount))
        {
            entry->cachedAmount = static_cast<int64_t>(amount);
            entry->SetAmount(amount);
        }
        // Rounded percentages: the slider update a refresh makes does not come back here.
        if (std::isnan(entry->cachedSliderPercent) || std::nearbyint(entry->cachedSliderPercent) != std::nearbyint(share * 100.0))
        {
            // Must come before SetSliderValue. The slider's listener leads back into this method,
            // and the nested call ends because it finds the cache already equal.
            entry->cachedSliderPercent = share * 100.0;
            entry->SetSliderValue(share * 100.0);
        }
    }

    void RoomPanel::OnSliderChanged(const mrt::Ref<RoomPanelEntry>& entry, double percent)
    {
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!Live(entry) || !company || !company->progress)
            return;
        // A slider at 30 is stored as 0.3. The other lab's share is left as it is.
        CompanyProgress& progress = *company->progress;
        (entry->IsRight() ? progress.LabBBudgetShare : progress.LabABudgetShare) = percent / 100.0;
        RefreshEntry(entry);
    }

    // Without a room, every mark goes off and both open labs lose their highlight.
    void RoomPanel::ApplyRoom(mrt::Nullable<int32_t> room)
    {
        // The position in the list is the room number, so room 2 lights the third mark.
        for (int32_t i = 0; i < roomIndicator->Count(); ++i)
            if (Live((*roomIndicator)[i]))
                (*roomIndicator)[i]->SetActive(room.HasValue() && room.Value() == i);
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        const CompanyProgress* progress = company ? company->progress.Get() : nullptr;
        // Room 2 highlights the right entry and room 0 the left; room 1 highlights neither. An
        // entry whose lab is closed keeps its previous state.
        if (progress && progress->LabBOpen && Live(rightEntry))
            rightEntry->SetHighlighted(room.HasValue() && room.Value() == kRightRoom);
        if (progress && progress->LabAOpen && Live(leftEntry))
            leftEntry->SetHighlighted(room.HasValue() && room.Value() == kLeftRoom);
    }

    void RoomPanel::Localize()
    {
        if (Live(leftEntry))
        {
            leftEntry->SetTitle(StaticHelpers::LocaGet(mrt::Str(OfficeTexts::kLeftRoomTitle)));
            // RefreshEntry would skip this, since the amount itself has not changed. The project's
            // name is left alone, as it does not come from the language tables here.
            leftEntry->RefreshAmountTexts();
        }
        if (Live(rightEntry))
        {
            rightEntry->SetTitle(StaticHelpers::LocaGet(mrt::Str(OfficeTexts::kRightRoomTitle)));
            rightEntry->RefreshAmountTexts();
        }
    }

    // Moves the camera only; the highlight changes when ApplyRoom is called with the new room.
    void RoomPanel::FocusLeftRoom()
    {
        if (Live(officeView))
            officeView->MoveCameraToRoom(kLeftRoom, true);
    }

    void RoomPanel::FocusRightRoom()
    {
        if (Live(officeView))
            officeView->MoveCameraToRoom(kRightRoom, true);
    }

    void RoomPanel::Bind(mrt::ClassBuilder<RoomPanel>& c)
    {
        c.Field("director", &RoomPanel::director).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("officeView", &RoomPanel::officeView);
        c.Field("container", &RoomPanel::container).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("roomIndicator", &RoomPanel::roomIndicator);
        c.Field("appRoot", &RoomPanel::appRoot);
        c.Field("templateEntry", &RoomPanel::templateEntry);
        c.Field("entriesParent", &RoomPanel::entriesParent);
        // Both entries are made at run time by EnsureEntry, so they are excluded from
        // serialization.
        c.Field("leftEntry", &RoomPanel::leftEntry).NonSerialized();
        c.Field("rightEntry", &RoomPanel::rightEntry).NonSerialized();
        c.Method("OnEnable", &RoomPanel::OnEnable);
    }

    void RegisterRoomPanelClasses(mrt::Assembly& a)
    {
        a.Register<RoomPanelEntry>("Game", "RoomPanelEntry");
        a.Register<RoomPanel>("Game", "RoomPanel");
    }
}
