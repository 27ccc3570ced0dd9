/*
 * Lets the player assign one of the company's research bundles to the current project. Selecting
 * the page builds the rows from a sorted copy of the company's bundles, and a tapped row is cast
 * back to its bundle, stored in the project and followed by a new selection of the page. Both the
 * rows and the project are reached through the director, so it has to be filled before either is
 * asked for.
 */
#include "game/ui/pages/ProjectItemPickPage.h"

#include <algorithm>
#include <vector>

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/SaveConversion.h"
#include "game/flow/AppRoot.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageClasses.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    const char16_t* const ProjectItemPickPage::kPageId = PageTexts::kProjectItemPickPageId;

    mrt::Ref<mrt::String> ProjectItemPickPage::get_PageId() const { return mrt::Str(kPageId); }

    mrt::Ref<GameProject> ProjectItemPickPage::Project() const { return CurrentProjectOf(director); }

    // Works on copies, so the company's own list keeps its order. The result is never null:
    // without a director, company or bundle list it is empty.
    mrt::Ref<ProjectItemPickPage::Items> ProjectItemPickPage::SortedItems(const mrt::Ref<IGameSession>& director)
    {
        auto items = mrt::New<Items>();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company || !company->researchBundles)
            return items;
        // The typed vector gives the sort access to the number, which the returned list of plain
        // objects does not offer. Null entries are left out first because the comparison
        // dereferences both sides; numbers 3, 1, 2 come out as 1, 2, 3.
        std::vector<mrt::Ref<ResearchBundle>> engines;
        for (const mrt::Ref<ResearchBundle>& engine : *company->researchBundles)
            if (engine)
                engines.push_back(engine);
        std::stable_sort(engines.begin(), engines.end(), [](const auto& a, const auto& b) { return a->number < b->number; });
        for (const mrt::Ref<ResearchBundle>& engine : engines)
            items->Add(engine);
        return items;
    }

    void ProjectItemPickPage::OnSelected()
    {
        RunningGame::Fill(director, RunningGame::Director());
        if (!listItemPrefab || !Project())
            return;
        EnsureListBuilder(m_Filler, TallowinCommonCore::Logger::For<ProjectItemPickPage>(), nullptr);
        // A weak reference, so that the row callback does not keep the page alive.
        const mrt::WeakRef<ProjectItemPickPage> self(mrt::RefTo(this));
        auto chosen = Filler::Selected::FromCallable([self](mrt::Ref<LabelEntryView> item) {
            if (const mrt::Ref<ProjectItemPickPage> page = self.Lock())
                page->OnItemChosen(item);
        });
        m_Filler->Build(listItemPrefab, listItemParent, SortedItems(director), chosen, mrt::New<ListBuildOptions>(), staggerDelay);
    }

    void ProjectItemPickPage::OnItemChosen(const mrt::Ref<LabelEntryView>& item)
    {
        if (item)
            ChooseItem(mrt::As<ResearchBundle>(item->get_Data()));
    }

    // A null engine is stored like any other value and so clears the project's bundle; only a
    // missing project stops the change and the refresh.
    void ProjectItemPickPage::ChooseItem(const mrt::Ref<ResearchBundle>& engine)
    {
        const mrt::Ref<GameProject> project = Project();
        if (!project)
            return;
        project->bundle = engine;
        Refresh();
    }

    // Passes the page's present argument on, so the page is selected again with the argument it
    // already had. Without a switcher nothing is refreshed.
    void ProjectItemPickPage::Refresh()
    {
        if (const mrt::Ref<ViewSwitcher> owner = get_switcher())
            owner->Select(mrt::RefTo(this), get_arg());
    }

    void ProjectItemPickPage::Bind(mrt::ClassBuilder<ProjectItemPickPage>& c)
    {
        c.Field("listItemPrefab", &ProjectItemPickPage::listItemPrefab);
        c.Field("listItemParent", &ProjectItemPickPage::listItemParent);
        c.Field("staggerDelay", &ProjectItemPickPage::staggerDelay);
    }
}
