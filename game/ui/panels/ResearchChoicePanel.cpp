/*
 * Lets the player pick either a research item, from a home page divided by category, or a topic,
 * from a second page. The item lists are worked out afresh from the company's available research
 * and the desk's active runs, then split into sections. The topic entry is not a choice in itself:
 * selecting it opens the topic page. The chosen topic lives in the shared selectedData, which is
 * read back by type. Page changes return through the navigator's event, which updates the header,
 * preview and tabs, while the marker is placed again on each update.
 */
#include "game/ui/panels/ResearchChoicePanel.h"

#include "game/flow/DirectorState.h"
#include "game/flow/ResearchDesk.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/Topic.h"
#include "game/model/root/SoundService.h"
#include "game/ui/lists/TopicEntryView.h"
#include "game/ui/pages/TopicPickPage.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace Game
{
    // The order built here is the order of the sections: kFirstCategory leads, then the registry's
    // display order follows.
    ResearchChoicePanel::ResearchChoicePanel()
    {
        categories.push_back(kFirstCategory);
        for (const ResearchCategory c : *GameDataRegistry::CategoryDisplayOrder())
            categories.push_back(static_cast<int32_t>(c));
    }

    void ResearchChoicePanel::OnElementAwake()
    {
        ResearchPanelBase::OnElementAwake();
        // The handlers below capture a weak reference, so they don't keep the panel alive, and a
        // call that comes after it is gone does nothing.
        mrt::WeakRef<ResearchChoicePanel> self{mrt::Ref<ResearchChoicePanel>(this)};
        // A scene gives the pages only; their navigator is the panel's own.
        if (!pageNavigator && pages && pages->Count() > 0)
            pageNavigator = mrt::New<PlainViewSwitcher>();
        if (pageNavigator && pages)
        {
            pageNavigator->Init(pages, mrt::Ref<VezozEngine::Component>(this));
            pageNavigator->add_SelectionChanged(ViewSwitcher::ChangedHandler::FromCallable([self](mrt::Ref<ViewSwitcher>) {
                if (const mrt::Ref<ResearchChoicePanel> panel = self.Lock())
                    panel->OnPageChanged();
            }));
            // Home is up before the first opening fills its sections.
            pageNavigator->SelectDefault();
        }
        // The panel base hid the header's button when the panel woke; the
        // topic page goes back home with it.
        if (header)
            WidgetExtensions::SetVisible(header, true);
        if (header && header->backButton)
            header->backButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<ResearchChoicePanel> panel = self.Lock())
                    panel->BackToHome();
            }));
    }

    void ResearchChoicePanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        ResearchPanelBase::OnShown(argument);
        startVariant = false;
        if (selectionMarker)
            selectionMarker->SetActive(false);
        ShowHome();
    }

    // Null without a desk, so callers test it before comparing. They match by Id, not by
    // reference, so a separate object for the same item still counts as the topic entry.
    mrt::Ref<ResearchItem> ResearchChoicePanel::TopicEntry() const
    {
        return researchDesk ? researchDesk->GetTopicResearchItem() : nullptr;
    }

    bool ResearchChoicePanel::IsSelectable(const ResearchItem& item) const
    {
        // The topic test must come before the running test: the topic entry stays selectable even
        // while a run with its Id is active. Other items are refused while they run. Without a
        // desk nothing counts as running, so every item passes.
        const mrt::Ref<ResearchItem> topic = TopicEntry();
        if (topic && mrt::String::Equals(item.Id, topic->Id))
            return true;
        if (const mrt::Ref<IResearchDesk::ResearchItems> runs = researchDesk ? researchDesk->GetActiveResearch() : nullptr)
            for (const mrt::Ref<ResearchItem>& running : *runs)
                if (running && mrt::String::Equals(running->Id, item.Id))
                    return false;
        return true;
    }

    mrt::Ref<ResearchChoicePanel::DataList> ResearchChoicePanel::GetSelectableItems() const
    {
        auto out = mrt::New<DataList>();
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (!company)
            return out;
        // The topic entry is always offered: first, when the company's list
        // does not hold it (no company's list does; the topics are
        // researched through it alone).
        const mrt::Ref<ResearchItem> topic = TopicEntry();
        // Finding the entry first keeps it from appearing twice. With A and B available, B running
        // and topic entry T, listed stays false and the result is T, A. Had the list been A, T,
        // the entry would keep its place and the result would be A, T.
        bool listed = false;
        for (const mrt::Ref<ResearchItem>& item : *company->availableResearch)
            listed = listed || (item && topic && mrt::String::Equals(item->Id, topic->Id));
        if (topic && !listed)
            out->Add(topic);
        for (const mrt::Ref<ResearchItem>& item : *company->availableResearch)
            if (item && IsSelectable(*item))
                out->Add(item);
        return out;
    }

    // Filters the whole selectable list again on each call. Without categoryTitles no item can be
    // placed, so the result is empty, not null.
    mrt::Ref<ResearchChoicePanel::DataList> ResearchChoicePanel::ItemsOfCategory(int32_t category) const
    {
        auto out = mrt::New<DataList>();
        const mrt::Ref<DataList> all = GetSelectableItems();
        for (const mrt::Ref<ResearchItem>& item : *all)
            if (categoryTitles && static_cast<int32_t>(categoryTitles->GetCategoryOfItem(item)) == category)
                out->Add(item);
        return out;
    }

    void ResearchChoicePanel::BuildSections()
    {
        // The index advances for empty categories too, so a section's index always equals its
        // category's position in categories.
        int32_t index = 0;
        for (const int32_t c : categories)
            AddSection(ItemsOfCategory(c), index++, c);
        OnListBuilt();
    }

    void ResearchChoicePanel::OnEntrySelected(const mrt::Ref<ResearchRowBase>& item)
    {
        const mrt::Ref<ResearchItem> topic = TopicEntry();
        // A null row, or one without data, fails this test and goes on to the base class.
        if (item && item->get_Data() && topic && mrt::String::Equals(item->get_Data()->Id, topic->Id))
        {
            // The topic entry opens its page; what was chosen stays chosen.
            item->SetSelected(false);
            ShowTopicPage();
            return;
        }
        ResearchPanelBase::OnEntrySelected(item);
        // A research picked at home lets the chosen topic go: the entry no longer names it.
        ShowTopicPreview();
    }

    // Works as a toggle. Picking T1 and then T2 leaves T2 chosen with the marker active; picking
    // T2 again clears the choice and turns the marker off. A null topic also clears both.
    void ResearchChoicePanel::SelectTopic(const mrt::Ref<Topic>& topic)
    {
        if (topic && selectedData.Get() == topic.Get())
            selectedData = nullptr;
        else
            selectedData = topic;
        if (selectionMarker)
            selectionMarker->SetActive(topic && selectedData.Get() == topic.Get());
    }

    // Null both when nothing is chosen and when selectedData holds something other than a topic.
    mrt::Ref<Topic> ResearchChoicePanel::GetSelectedTopic() const { return mrt::As<Topic>(selectedData); }

    // Without a navigator there is no other page, so the panel counts as being at home and the
    // back key closes it.
    bool ResearchChoicePanel::get_IsHomeShown() const { return !pageNavigator || pageNavigator->IsDefaultSelected(); }

    void ResearchChoicePanel::ShowHome()
    {
        if (pageNavigator)
            pageNavigator->SelectDefault();
    }

    void ResearchChoicePanel::ShowTopicPage()
    {
        // The topic page fills its list each time it is shown.
        if (pageNavigator && pages && pages->Count() > kTopicPage)
            pageNavigator->Select((*pages)[kTopicPage], 0);
    }

    void ResearchChoicePanel::OnPageChanged()
    {
        // The header carries the way back, so it shows only away from home. The preview and tabs
        // are refreshed only on returning, since the choice may have changed on the topic page.
        const bool home = get_IsHomeShown();
        if (header)
            header->get_gameObject()->SetActive(!home);
        if (!home)
            return;
        ShowTopicPreview();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (VezozEngine::Object::op_Implicit(tabs[i]))
                RefreshTabLookLater(tabs[i], tabs[i]->get_IsEnabled());
    }

    // The flag passed along tells a chosen topic (true) from the entry's own localized name
    // (false). With neither available, the preview keeps what it had.
    void ResearchChoicePanel::ShowTopicPreview()
    {
        if (!VezozEngine::Object::op_Implicit(topicPreview))
            return;
        if (const mrt::Ref<Topic> topic = GetSelectedTopic())
            topicPreview->ShowPreview(topic->get_DisplayName(), true);
        else if (const mrt::Ref<ResearchItem> entry = TopicEntry())
            topicPreview->ShowPreview(StaticHelpers::LocaGet(entry->Name), false);
    }

    void ResearchChoicePanel::BackToHome()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        ShowHome();
    }

    // Runs on each update because rows can change under the marker. The marker's active flag means
    // a topic was picked; its scale decides whether it can be seen, so it vanishes when no listed
    // row holds the topic, without losing that flag.
    void ResearchChoicePanel::PlaceSelectionMarker()
    {
        namespace VE = VezozEngine;
        if (!VE::Object::op_Implicit(selectionMarker))
            return;
        const mrt::Ref<TopicPickPage> page = pages && pages->Count() > kTopicPage ? mrt::As<TopicPickPage>((*pages)[kTopicPage]) : nullptr;
        if (!VE::Object::op_Implicit(page))
            return;
        // A hidden marker goes back under the page: a row may be pooled or destroyed.
        const mrt::Ref<Topic> topic = selectionMarker->get_activeSelf() ? GetSelectedTopic() : nullptr;
        mrt::Ref<VE::Transform> row;
        if (topic && page->container)
        {
            const auto found = mrt::New<mrt::List<mrt::Ref<TopicEntryView>>>();
            page->container->GetComponentsInChildren<TopicEntryView>(false, found);
            for (const mrt::Ref<TopicEntryView>& entry : *found)
                if (entry && entry->get_Data().Get() == topic.Get())
                    row = entry->get_transform();
        }
        const mrt::Ref<VE::Transform> marker = selectionMarker->get_transform();
        const mrt::Ref<VE::Transform> holder = row ? row : page->get_transform();
        // Reparenting only on a change avoids needless hierarchy work on each update.
        if (marker->get_parent().Get() != holder.Get())
            marker->SetParent(holder, false);
        // Zero scale hides the marker while it is parked under the page, yet leaves it active, so
        // the next update can still find its row.
        marker->set_localScale(row ? VE::Vector3(1.0f, 1.0f, 1.0f) : VE::Vector3(0.0f, 0.0f, 0.0f));
        if (const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(marker))
        {
            // At the row's right end, clear of its name.
            rect->set_anchorMin(VE::Vector2(1.0f, 0.5f));
            rect->set_anchorMax(VE::Vector2(1.0f, 0.5f));
            // Both anchors sit at the middle of the right edge, so the offset is measured from
            // there: in a row 300 units wide, the marker's pivot lands at 272 from the left.
            rect->set_anchoredPosition(VE::Vector2(-28.0f, 0.0f));
        }
    }

    void ResearchChoicePanel::Update()
    {
        ResearchPanelBase::Update();
        PlaceSelectionMarker();
        // An open modal keeps the back key from acting here, and so does a missing appRoot. One
        // press goes back one level: from the topic page to home, and only from home does it
        // request closing.
        if (!InputHelpers::IsBackPressed() || !appRoot || !appRoot->NoModalOpen())
            return;
        if (!get_IsHomeShown())
            BackToHome();
        else
            RequestClose();
    }

    void ResearchChoicePanel::Bind(mrt::ClassBuilder<ResearchChoicePanel>& c)
    {
        // The names are plain strings, so renaming a member does not rename its entry here.
        c.Field("pages", &ResearchChoicePanel::pages);
        c.Field("header", &ResearchChoicePanel::header);
        c.Field("selectionMarker", &ResearchChoicePanel::selectionMarker);
        c.Method("BackToHome", &ResearchChoicePanel::BackToHome);
    }

    void RegisterResearchChoicePanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ResearchChoicePanel>("Game", "ResearchChoicePanel");
    }
}
