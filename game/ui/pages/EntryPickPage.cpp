/*
 * Gathers the entries a company may add to a project, shows them for picking and keeps the picks
 * in a chosen list. Each time the page is shown, OnSelected asks the entry builder for a list,
 * moves the special entry to the toggle, looks for one entry to preselect and hands the rest to
 * the filler. Clicks come back through handlers that edit the list Chosen() returns, so list rows
 * and toggle share one set of picks. The filler has to exist before a list is built, which
 * OnSelected ensures by calling OnInit itself when needed.
 */
#include "game/ui/pages/EntryPickPage.h"

#include "game/flow/SessionParts.h"
#include "game/flow/DirectorCreation.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    const char16_t* const EntryPickPage::kPageId = PageTexts::kEntryPickPageId;
    const char16_t* const EntryPickPage::kSpecialKind = PageTexts::kSpecialEntryKind;

    namespace
    {
        // The kind is compared by its text; an entry without a kind is never special.
        bool IsSpecial(const ResearchItem& entry) { return entry.Kind && entry.Kind->View() == std::u16string_view(EntryPickPage::kSpecialKind); }

        // Compares object identity, not Id: two entry objects with equal Ids count as different
        // here, unlike in the preselection of OnSelected, which compares Ids.
        bool Holds(const EntryListBuilder::Entries& entries, const ResearchItem* entry)
        {
            for (const mrt::Ref<ResearchItem>& held : entries)
                if (held.Get() == entry)
                    return true;
            return false;
        }
    }

    // ---- the running game's entries ----

    mrt::Ref<EntryListBuilder::Entries> CompanyEntryList::Build(const Filter& keep, bool withOptional)
    {
        auto entries = mrt::New<Entries>();
        RunningGame::Fill(director, RunningGame::Director());
        const DirectorServices* running = SessionParts::ServicesOf(director.Get());
        // Without services or rules the company stays null too, and the caller gets an empty list
        // rather than null. OnSelected reads the result without a null check.
        const mrt::Ref<WeeklyProcessor> rules = running ? running->WeeklyProcessor : nullptr;
        const mrt::Ref<Company> company = rules ? director->GetCompany() : nullptr;
        if (!company)
            return entries;
        // The first occurrence wins, so the order of the calls below sets the order of the list:
        // if the sources give A, B and then B, C, the result is A, B, C. Null entries are dropped
        // here, which lets OnSelected dereference each one. An empty filter keeps everything.
        const auto take = [&](const mrt::Ref<Entries>& from) {
            if (from)
                for (const mrt::Ref<ResearchItem>& entry : *from)
                    if (entry && !Holds(*entries, entry.Get()) && (!keep || keep(*entry)))
                        entries->Add(entry);
        };
        // The first items are offered to every company, researched or not.
        if (rules->Registry)
            take(rules->Registry->AlwaysOfferedItems);
        take(rules->GetDevelopmentItems(company.Get()));
        if (withOptional)
            take(rules->GetOptionalDevelopmentItems());
        return entries;
    }

    mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> CompanyEntryList::NamesInUse()
    {
        // These are feature Ids, matched against ResearchItem::Id by the page. Without a creation
        // in progress the list is empty, not null.
        auto names = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        if (const DirectorCreation* creation = SessionParts::AreasOf(director.Get()).creation)
            for (const std::u16string& id : creation->ChosenFeatureIds)
                names->Add(mrt::Str(id));
        return names;
    }

    // ---- the page ----

    mrt::Ref<mrt::String> EntryPickPage::get_PageId() const { return mrt::Str(kPageId); }

    // Looked up anew at each call, so a list assigned later takes effect at once. When appRoot is
    // set its answer is final, even if null; the running game is asked only without one. Callers
    // must check for null.
    mrt::Ref<EntryPickPage::Entries> EntryPickPage::Chosen() const
    {
        if (chosen)
            return chosen;
        return appRoot ? appRoot->get_SelectedFeatures() : RunningGame::SelectedFeatures();
    }

    void EntryPickPage::OnInit()
    {
        EnsureListBuilder(m_Filler, TallowinCommonCore::Logger::For<EntryPickPage>(), nullptr);
        m_Filler->set_AllowToggleOff(false);
        m_Filler->set_SelectPerGroup(true);
        // The page owns the filler and the filler keeps this handler, so a strong reference would
        // make them hold each other. Once the page is gone, Lock() gives null and the click does
        // nothing.
        const mrt::WeakRef<EntryPickPage> self(mrt::RefTo(this));
        m_Filler->add_ItemDeselected(Filler::Deselected::FromCallable([self](mrt::Ref<ProjectFeatureEntryView> item) {
            if (const mrt::Ref<EntryPickPage> page = self.Lock())
                page->OnItemDeselected(item);
        }));
        if (VE::Object::op_Implicit(specialToggle))
            specialToggle->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<EntryPickPage> page = self.Lock())
                    page->ToggleSpecial();
            }));
    }

    void EntryPickPage::OnSelected()
    {
        // Testing the filler also keeps the handlers of OnInit from being added again at every
        // showing.
        if (!m_Filler)
            OnInit();
        if (!entryBuilder)
            entryBuilder = mrt::New<CompanyEntryList>();
        // Ordinary entries need a level to be offered; the special kind passes without one.
        const mrt::Ref<Entries> entries =
            entryBuilder->Build([](const ResearchItem& entry) { return entry.Level.HasValue() || IsSpecial(entry); }, true);

        // Cleared first, so that an entry from an earlier showing does not linger when the company
        // now has none. The loop stops right after RemoveAt, since the following indices have
        // shifted.
        specialEntry = nullptr;
        for (int32_t i = 0; i < entries->Count(); ++i)
            if (IsSpecial(*(*entries)[i]))
            {
                specialEntry = (*entries)[i];
                entries->RemoveAt(i);
                break;
            }
        if (VE::Object::op_Implicit(specialToggle))
        {
            specialToggle->get_gameObject()->SetActive(static_cast<bool>(specialEntry));
            if (specialEntry)
            {
                specialToggle->SetText(StaticHelpers::LocaGet(specialEntry->Name));
                const mrt::Ref<Entries> picked = Chosen();
                // The toggle's state is read back from the picks, so it is right again when the
                // page is reopened.
                specialToggle->SetSelected(picked && Holds(*picked, specialEntry.Get()));
            }
        }

        // The first entry in use, or of the same name as one already chosen.
        const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> inUse = entryBuilder->NamesInUse();
        // List order decides, not the order of picking: with A, B, C listed, C in use and B
        // chosen, B is preselected. The special entry has already left the list and cannot match.
        const mrt::Ref<Entries> picked = Chosen();
        mrt::Ref<ResearchItem> preselected;
        for (const mrt::Ref<ResearchItem>& entry : *entries)
        {
            bool match = false;
            if (inUse)
                for (const mrt::Ref<mrt::String>& name : *inUse)
                    match = match || mrt::String::Equals(name, entry->Id);
            if (picked)
                for (const mrt::Ref<ResearchItem>& held : *picked)
                    match = match || (held && mrt::String::Equals(held->Id, entry->Id));
            if (match)
            {
                preselected = entry;
                break;
            }
        }

        listed = entries;
        // Comes before the filler's Build, whose handler enables the button; disabling it
        // afterwards could undo a selection reported during the build.
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetInteractable(false);
        if (!itemPrefab)
            return;
        auto context = mrt::New<ResearchRowContext>();
        context->preselectedC = mrt::New<ResearchRowContext::Ids>();
        if (preselected)
            context->preselectedC->Add(preselected->Id);
        context->chosen = picked;
        context->selection = preselected;
        const mrt::WeakRef<EntryPickPage> self(mrt::RefTo(this));
        auto onChosen = Filler::Selected::FromCallable([self](mrt::Ref<ProjectFeatureEntryView> item) {
            if (const mrt::Ref<EntryPickPage> page = self.Lock())
                page->OnItemChosen(item);
        });
        m_Filler->Build(itemPrefab, listParent, entries, onChosen, mrt::New<ListBuildOptions>(context), staggerDelay);
    }

    // False means the picks were left untouched: no list, no entry, or an entry that was not held.
    bool EntryPickPage::OnItemDeselected(const mrt::Ref<ProjectFeatureEntryView>& item)
    {
        const mrt::Ref<Entries> picked = Chosen();
        const mrt::Ref<ResearchItem> entry = item ? item->get_Data() : nullptr;
        if (!picked || !entry || !Holds(*picked, entry.Get()))
            return false;
        picked->Remove(entry);
        return true;
    }

    void EntryPickPage::OnItemChosen(const mrt::Ref<ProjectFeatureEntryView>& item)
    {
        const mrt::Ref<Entries> picked = Chosen();
        const mrt::Ref<ResearchItem> entry = item ? item->get_Data() : nullptr;
        if (!picked || !entry)
            return;
        // Choosing an entry already held adds no duplicate, but `changed` is still raised. The
        // list is updated first, so listeners see the new picks.
        if (!Holds(*picked, entry.Get()))
            picked->Add(entry);
        changed.Invoke();
        if (VE::Object::op_Implicit(confirmButton))
            confirmButton->SetInteractable(true);
    }

    void EntryPickPage::ToggleSpecial()
    {
        const mrt::Ref<Entries> picked = Chosen();
        if (!picked || !specialEntry)
            return;
        // Read before the list changes, because both the edit and the toggle's new state depend on
        // it: not held gives an add and a selected toggle, held gives a removal and a cleared one.
        const bool held = Holds(*picked, specialEntry.Get());
        if (held)
            picked->Remove(specialEntry);
        else
            picked->Add(specialEntry);
        if (VE::Object::op_Implicit(specialToggle))
            specialToggle->SetSelected(!held);
        changed.Invoke();
    }

    // entryBuilder and chosen are not bound here; OnSelected and Chosen() supply fallbacks for
    // them.
    void EntryPickPage::Bind(mrt::ClassBuilder<EntryPickPage>& c)
    {
        c.Field("itemPrefab", &EntryPickPage::itemPrefab);
        c.Field("listParent", &EntryPickPage::listParent);
        c.Field("staggerDelay", &EntryPickPage::staggerDelay);
        c.Field("confirmButton", &EntryPickPage::confirmButton);
        c.Field("specialToggle", &EntryPickPage::specialToggle);
        c.Method("ToggleSpecial", &EntryPickPage::ToggleSpecial);
    }
}
