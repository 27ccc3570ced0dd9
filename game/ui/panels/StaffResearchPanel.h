#pragma once

// A research for one staff member: the staff actions he may take, one
// section per kind (0 to 4) added a frame apart, the member on a card, and
// the chosen action started as the member's research.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/panels/ResearchPanelBase.h"

namespace Game
{
    class Character;
    class StaffActionCatalog;
    class StaffCard;

    class StaffResearchPanel final : public ResearchPanelBase
    {
        MRT_CLASS(StaffResearchPanel, ResearchPanelBase)
    public:
        static constexpr const char* kNoMemberError = "StaffResearchPanel: no staff member with the id ";
        static constexpr const char16_t* kConfirmKey = u"staff_research_confirm";

        StaffResearchPanel();

        mrt::Ref<StaffActionCatalog> researchCatalog;
        mrt::Ref<StaffCard> characterCard;
        // The kinds in section order.
        std::vector<int32_t> kinds{0, 1, 2, 3, 4};

        const mrt::Ref<Character>& get_Member() const { return member; }
        int32_t get_SectionsAdded() const { return nextKind; }

        void UpdateConfirmButton();
        // Without a selection the button shakes.
        void OnConfirmClicked() override;
        void RequestClose() override;

        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void Update() override;
        void BuildSections() override;
        void OnEntrySelected(const mrt::Ref<ResearchRowBase>& item) override;
        void OnEntryDeselected(const mrt::Ref<ResearchRowBase>& item) override;
        // A kind's section and tab show its staff action group's glyph.
        mrt::Ref<VezozEngine::Sprite> GetCategoryIcon(int32_t kind) override;

        static void Bind(mrt::ClassBuilder<StaffResearchPanel>& c);

    protected:
        const char16_t* ConfirmKey() const override { return kConfirmKey; }

    private:
        void AddNextKind();

        mrt::Ref<Character> member;
        // The kinds' sections are added one per frame from this index on.
        int32_t nextKind = 0;
        bool filling = false;
    };

    void RegisterStaffResearchPanelClasses(mrt::Assembly& assembly);
}
