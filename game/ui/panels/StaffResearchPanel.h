#pragma once

// A research for one staff member: the staff actions he may take, one
// section per kind (0 to 4) added a frame apart, the member on a card, and
// the chosen action started as the member's research.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/lists/ResearchEntryView.h"
#include "game/ui/widgets/SectionedListPanel.h"

namespace Game
{
    class Character;
    class StaffActionCatalog;
    class StaffCard;

    using ResearchSelectionPanel = SectionedListPanel<ResearchEntryView, ResearchItem>;

    class StaffResearchPanel final : public ResearchSelectionPanel
    {
        MRT_CLASS(StaffResearchPanel, ResearchSelectionPanel)
    public:
        static constexpr const char* kNoMemberError = "StaffResearchPanel: no staff member with the id ";
        static constexpr const char16_t* kConfirmKey = u"staff_research_confirm";

        StaffResearchPanel();

        mrt::Ref<StaffActionCatalog> researchCatalog;
        mrt::Ref<StaffCard> characterCard;
        mrt::Ref<ButtonWidget> confirmButton;
        // The kinds in section order.
        std::vector<int32_t> kinds{0, 1, 2, 3, 4};

        const mrt::Ref<Character>& get_Member() const { return member; }
        int32_t get_SectionsAdded() const { return nextKind; }

        void UpdateConfirmButton();
        void OnConfirmClicked();
        void ApplyAndClose();
        // The selection is let go, then the notification is finished.
        void RequestClose() override;

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void Update() override;
        void OnLanguageChanged() override;
        void BuildSections() override;
        void OnEntrySelected(const mrt::Ref<ResearchEntryView>& item) override;
        void OnEntryDeselected(const mrt::Ref<ResearchEntryView>& item) override;

        static void Bind(mrt::ClassBuilder<StaffResearchPanel>& c);

    private:
        void AddNextKind();

        mrt::Ref<Character> member;
        // The kinds' sections are added one per frame from this index on.
        int32_t nextKind = 0;
        bool filling = false;
    };

    void RegisterStaffResearchPanelClasses(mrt::Assembly& assembly);
}
