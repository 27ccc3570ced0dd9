/*
 * Shows the staff actions open to one member, grouped by kind, and lets confirm start the chosen
 * one. OnShown finds the member before it calls the base, since the sections depend on him.
 * BuildSections only resets the position; Update then calls AddNextKind once per frame until all
 * kinds have a section. The confirm button follows selectedData, so it is refreshed at opening and
 * after each change of the selection.
 */
#include "game/ui/panels/StaffResearchPanel.h"

#include <string>

#include "game/flow/ResearchDesk.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/StaffCard.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    StaffResearchPanel::StaffResearchPanel() = default;

    void StaffResearchPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // Cleared first because the panel is used again: if the search below fails, the member of
        // the last opening must not remain.
        member = nullptr;
        // The running game and the catalogue when the scene names none (the
        // catalogue comes with the game's data, after the screens wake).
        if (!runningGame)
            runningGame = RootRunningGame();
        if (!researchCatalog && researchDesk)
            researchCatalog = researchDesk->GetStaffActions();
        // The member first: the sections are made for him.
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // The member comes from the desk's selected id, not from the argument, which is only
        // passed on to the base.
        const mrt::Ref<mrt::String> id = researchDesk ? researchDesk->GetSelectedMemberId() : nullptr;
        if (company)
            for (const mrt::Ref<Character>& c : *company->staff)
                if (c && mrt::String::Equals(c->id, id))
                {
                    member = c;
                    break;
                }
        // A missing member is logged but does not stop the opening: the card is hidden and the
        // sections are made without items.
        if (!member)
            TallowinCommonCore::Logger::For<StaffResearchPanel>()->Error(
                mrt::String::FromUtf8(std::string(kNoMemberError) + (id ? mrt::ToUtf8(id) : std::string("(none)"))));
        ResearchPanelBase::OnShown(argument);
        // The member's own research source.
        startVariant = true;
        if (characterCard)
        {
            if (member)
            {
                characterCard->ShowCharacter(member, nullptr);
                // The member's own salary, not the card's authored figure.
                characterCard->ShowSalary(member);
                // Needed after an opening without a member, which left the card hidden.
                characterCard->SetVisible(true);
            }
            else
                characterCard->SetVisible(false);
        }
        UpdateConfirmButton();
    }

    mrt::Ref<VezozEngine::Sprite> StaffResearchPanel::GetCategoryIcon(int32_t kind) { return RunningGame::StaffGroupIcon(kind); }

    // Calling this during a fill starts over at the first kind.
    void StaffResearchPanel::BuildSections()
    {
        // One kind's section per frame, from the next Update on.
        nextKind = 0;
        filling = true;
    }

    // Requires nextKind to be a valid index into kinds. Update calls this only while filling is
    // set, and the check at the end clears it in time: with the kinds 0 to 4, the fifth call
    // raises nextKind to 5 and stops the fill.
    void StaffResearchPanel::AddNextKind()
    {
        const int32_t kind = kinds[static_cast<size_t>(nextKind)];
        // Stays empty when nothing of this kind is on offer; the section is made all the same, so
        // nextKind also counts the sections added.
        auto items = mrt::New<DataList>();
        if (researchCatalog && member)
        {
            // The offer is fetched again for each kind and filtered by group, so an action whose
            // group is not in kinds appears in no section.
            const mrt::Ref<StaffActionCatalog::Actions> offered = researchCatalog->GetAvailable(member.Get());
            for (const mrt::Ref<ResearchItem>& item : *offered)
                if (item && researchCatalog->GroupOf(item) == kind)
                    items->Add(item);
        }
        // The title comes from the catalogue or, without one, from the fixed group keys. The range
        // test guards that array: a kind of -1 gets an empty title instead of reading before its
        // start.
        const mrt::Ref<ListSectionView> section =
            CreateSection(items, nextKind,
                          researchCatalog                                          ? researchCatalog->GetGroupName(kind)
                          : kind >= 0 && kind < StaffActionCatalog::kGroupCount ? StaticHelpers::LocaGet(mrt::Str(StaffActionCatalog::kGroupKeys[kind]))
                                                                                 : mrt::String::Empty(),
                          GetCategoryIcon(kind));
        // Position and kind are different numbers that agree only in the default order. With kinds
        // {2, 0}, the first section has position 0 but category 2.
        section->set_CategoryId(kind);
        ++nextKind;
        // The kinds' tabs come with their sections (those shown at opening
        // were for none yet).
        ShowUsedTabs();
        if (nextKind >= static_cast<int32_t>(kinds.size()))
        {
            // Cleared before the two calls below, so a BuildSections started from within them
            // would stay in force.
            filling = false;
            ScrollToFirstSection();
            OnListBuilt();
        }
    }

    void StaffResearchPanel::Update()
    {
        ResearchPanelBase::Update();
        // While the panel is hidden the fill rests and later goes on at the same kind. Five kinds
        // take five visible frames.
        if (filling && get_IsVisible())
            AddNextKind();
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            RequestClose();
    }

    void StaffResearchPanel::UpdateConfirmButton()
    {
        if (confirmButton)
            confirmButton->SetInteractable(selectedData != nullptr);
    }

    void StaffResearchPanel::OnEntrySelected(const mrt::Ref<ResearchRowBase>& item)
    {
        // The base goes first so that the button is judged by the selection after the change; the
        // same order holds for deselecting.
        ResearchPanelBase::OnEntrySelected(item);
        UpdateConfirmButton();
    }

    void StaffResearchPanel::OnEntryDeselected(const mrt::Ref<ResearchRowBase>& item)
    {
        ResearchPanelBase::OnEntryDeselected(item);
        UpdateConfirmButton();
    }

    void StaffResearchPanel::OnConfirmClicked()
    {
        // Without a selection the base is not reached, so no research can start from here.
        if (!selectedData)
        {
            if (confirmButton)
                confirmButton->Shake();
            return;
        }
        ResearchPanelBase::OnConfirmClicked();
    }

    void StaffResearchPanel::RequestClose()
    {
        // Stops the fill before the base closes the panel; otherwise Update would go on adding
        // sections for as long as the panel is still visible.
        filling = false;
        ResearchPanelBase::RequestClose();
    }

    void StaffResearchPanel::Bind(mrt::ClassBuilder<StaffResearchPanel>& c)
    {
        // Only this class's own two references are bound here; kinds, the member and the state of
        // the fill are not.
        c.Field("researchCatalog", &StaffResearchPanel::researchCatalog);
        c.Field("characterCard", &StaffResearchPanel::characterCard);
    }

    void RegisterStaffResearchPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<StaffResearchPanel>("Game", "StaffResearchPanel");
    }
}
