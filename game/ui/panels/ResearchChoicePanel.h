#pragma once

// The next research: the company's research by category (category 5 first,
// then the game's display order) without what already runs, and one entry
// that leads to a page of topics. A research or a topic is chosen at a time;
// confirm starts it, closing without confirm starts nothing.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/panels/ResearchPanelBase.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace Game
{
    class PanelHeader;
    class Topic;

    class ResearchChoicePanel final : public ResearchPanelBase
    {
        MRT_CLASS(ResearchChoicePanel, ResearchPanelBase)
    public:
        static constexpr int32_t kFirstCategory = 5;
        static constexpr const char16_t* kConfirmKey = u"research_choice_confirm";

        ResearchChoicePanel();

        static constexpr int32_t kTopicPage = 1;

        // The home page (the categories' strip) and the topic page, one shown
        // at a time by the panel's own navigator.
        mrt::Ref<ViewSwitcher> pageNavigator;
        mrt::Ref<ViewSwitcher::ViewList> pages;
        // Shown only away from home; its back button leads home.
        mrt::Ref<PanelHeader> header;
        mrt::Ref<VezozEngine::GameObject> selectionMarker;

        // The topic entry's row, which names itself here when it is filled:
        // at home it shows the chosen topic, marked, or the entry's own name.
        mrt::Ref<ResearchEntryView> get_TopicPreview() const { return topicPreview; }
        void set_TopicPreview(const mrt::Ref<ResearchEntryView>& view) { topicPreview = view; }

        const std::vector<int32_t>& get_Categories() const { return categories; }
        bool get_IsHomeShown() const;
        // The company's research to choose from: the topic entry always, any
        // other item while no run of the same id is active.
        mrt::Ref<DataList> GetSelectableItems() const;
        mrt::Ref<DataList> ItemsOfCategory(int32_t category) const;
        bool IsSelectable(const ResearchItem& item) const;
        mrt::Ref<ResearchItem> TopicEntry() const;

        // A tap on the selected topic lets it go.
        void SelectTopic(const mrt::Ref<Topic>& topic);
        mrt::Ref<Topic> GetSelectedTopic() const;
        void ShowHome();
        void ShowTopicPage();
        void BackToHome();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void Update() override;
        void BuildSections() override;
        void OnEntrySelected(const mrt::Ref<ResearchRowBase>& item) override;

        static void Bind(mrt::ClassBuilder<ResearchChoicePanel>& c);

    protected:
        const char16_t* ConfirmKey() const override { return kConfirmKey; }

    private:
        void OnPageChanged();
        // The topic entry's row as the selection stands.
        void ShowTopicPreview();
        // The selection marker stands on the chosen topic's row of the topic
        // page, scrolling and masked with it; with no row showing that topic
        // it waits unseen under the page.
        void PlaceSelectionMarker();

        std::vector<int32_t> categories;
        mrt::Ref<ResearchEntryView> topicPreview;
    };

    void RegisterResearchChoicePanelClasses(mrt::Assembly& assembly);
}
