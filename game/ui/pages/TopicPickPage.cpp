/*
 * Lists topics and stores the tapped one either in the current project or, in research mode, in
 * the research panel. Selecting the page fills in its director and rules, then builds rows from
 * Candidates, with Context telling them what is picked and allowed. A tap comes back through
 * OnTopicChosen to ChooseTopic, which changes the pick and selects the page again so that the rows
 * are rebuilt from the new state.
 */
#include "game/ui/pages/TopicPickPage.h"

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageClasses.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    const char16_t* const TopicPickPage::kPageId = PageTexts::kTopicPickPageId;
    const char16_t* const TopicPickPage::kResearchPageId = PageTexts::kResearchTopicPickPageId;

    mrt::Ref<mrt::String> TopicPickPage::get_PageId() const { return mrt::Str(researchMode ? kResearchPageId : kPageId); }

    mrt::Ref<GameProject> TopicPickPage::Project() const { return CurrentProjectOf(director); }

    void TopicPickPage::OnInit()
    {
        // A panel that is already set is kept, so running this more than once does no harm.
        if (researchMode && !VE::Object::op_Implicit(researchPanel))
            researchPanel = GetComponentInParent<ResearchChoicePanel>();
    }

    mrt::Ref<TopicPickPage::Topics> TopicPickPage::Candidates()
    {
        // Without a director, a company or rules the result is an empty list, not null.
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company || !weeklyProcessor)
            return mrt::New<Topics>();
        return weeklyProcessor->GetTopicOrder(company.Get());
    }

    // A snapshot of the current pick, made anew on each call; a context made before a pick does
    // not follow it.
    mrt::Ref<TopicEntryContext> TopicPickPage::Context()
    {
        auto context = mrt::New<TopicEntryContext>();
        context->researchMode = researchMode;
        // Starts empty so that creation mode, which sets no limits, still passes a list.
        context->allowedTopics = mrt::New<Topics>();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (researchMode)
        {
            context->selectedTopic = VE::Object::op_Implicit(researchPanel) ? researchPanel->GetSelectedTopic() : nullptr;
            if (company && weeklyProcessor)
                context->allowedTopics = weeklyProcessor->GetTopicResearchOffers(company.Get());
        }
        else if (const mrt::Ref<GameProject> project = Project())
            context->selectedTopic = project->topic;
        return context;
    }

    void TopicPickPage::OnSelected()
    {
        // A panel that shows the page itself, without a switcher, never ran its set-up.
        OnInit();
        // Must come before Candidates and Context, which give empty results while the director or
        // the rules are missing.
        RunningGame::Fill(director, RunningGame::Director());
        RunningGame::Fill(weeklyProcessor, RunningGame::Rules());
        if (!entryPrefab)
            return;
        EnsureListBuilder(m_Filler, TallowinCommonCore::Logger::For<TopicPickPage>(), nullptr);
        // The callback holds the page weakly: a strong reference could keep the page and its own
        // list builder alive through each other. A tap that arrives after the page is gone does
        // nothing.
        const mrt::WeakRef<TopicPickPage> self(mrt::RefTo(this));
        auto chosen = Filler::Selected::FromCallable([self](mrt::Ref<TopicEntryView> entry) {
            if (const mrt::Ref<TopicPickPage> page = self.Lock())
                page->OnTopicChosen(entry);
        });
        m_Filler->Build(entryPrefab, container, Candidates(), chosen, mrt::New<ListBuildOptions>(Context()), fillInterval);
    }

    void TopicPickPage::OnTopicChosen(const mrt::Ref<TopicEntryView>& entry)
    {
        if (entry)
            ChooseTopic(entry->get_Data());
    }

    // Toggles the pick: with t2 stored in the project, choosing t2 clears it and choosing t3
    // replaces it. In creation mode without a project nothing changes and the page is not shown
    // again.
    void TopicPickPage::ChooseTopic(const mrt::Ref<Topic>& topic)
    {
        if (researchMode)
        {
            // The panel toggles its own pick.
            if (VE::Object::op_Implicit(researchPanel))
                researchPanel->SelectTopic(topic);
        }
        else if (const mrt::Ref<GameProject> project = Project())
            project->topic = project->topic == topic ? nullptr : topic;
        else
            return;
        // Selects this page again with the argument it was shown with, so the rows reflect the new
        // pick. Without a switcher the pick is still stored.
        if (const mrt::Ref<ViewSwitcher> owner = get_switcher())
            owner->Select(mrt::RefTo(this), get_arg());
    }

    void TopicPickPage::Bind(mrt::ClassBuilder<TopicPickPage>& c)
    {
        // The director and the rules are not bound here; OnSelected fills them in.
        c.Field("researchMode", &TopicPickPage::researchMode);
        c.Field("container", &TopicPickPage::container);
        c.Field("entryPrefab", &TopicPickPage::entryPrefab);
        c.Field("fillInterval", &TopicPickPage::fillInterval);
        c.Field("researchPanel", &TopicPickPage::researchPanel);
    }
}
