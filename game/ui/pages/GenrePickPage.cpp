/*
 * Lists the genres open to the running company and writes the tapped one into the current project.
 * OnSelected builds the list; a tap travels through OnGenreChosen to ChooseGenre, which edits the
 * project's two genre fields directly and ends in Refresh, so the page is selected again under its
 * own index. That index decides which of the two fields a tap writes.
 */
#include "game/ui/pages/GenrePickPage.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/AppRoot.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageClasses.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    const char16_t* const GenrePickPage::kPageId = PageTexts::kGenrePickPageId;

    mrt::Ref<mrt::String> GenrePickPage::get_PageId() const { return mrt::Str(kPageId); }

    mrt::Ref<GameProject> GenrePickPage::Project() const { return CurrentProjectOf(director); }

    void GenrePickPage::OnSelected()
    {
        RunningGame::Fill(director, RunningGame::Director());
        RunningGame::Fill(weeklyProcessor, RunningGame::Rules());
        const mrt::Ref<GameProject> project = Project();
        // With no project, rules or prefab the method stops before touching the list or its
        // layout.
        if (!project || !weeklyProcessor || !itemPrefab)
            return;
        const mrt::Ref<Company> company = director->GetCompany();
        const auto genres = weeklyProcessor->GetAvailableGenres(company.Get());
        // The row to preselect comes from the field this mode edits, and is null while that field
        // is empty.
        const mrt::Ref<GameGenreType> preselected = get_SecondMode() ? project->secondGenre : project->genre;
        EnsureListBuilder(m_Filler, TallowinCommonCore::Logger::For<GenrePickPage>(), nullptr);
        // The callback goes to a filler this page owns, so a strong reference could keep the page
        // alive through its own member.
        const mrt::WeakRef<GenrePickPage> self(mrt::RefTo(this));
        auto chosen = Filler::Selected::FromCallable([self](mrt::Ref<GenreEntryView> item) {
            if (const mrt::Ref<GenrePickPage> page = self.Lock())
                page->OnGenreChosen(item);
        });
        m_Filler->Build(itemPrefab, listParent, genres, chosen, mrt::New<ListBuildOptions>(preselected), staggerDelay);
        if (VE::Object::op_Implicit(listBehaviour))
            StaticHelpers::RestartBehaviour(listBehaviour);
    }

    void GenrePickPage::OnGenreChosen(const mrt::Ref<GenreEntryView>& item)
    {
        if (item)
            ChooseGenre(item->get_Data());
    }

    // Tapping primary A while B is second clears A, and B then moves up: genre ends as B and
    // secondGenre as null.
    void GenrePickPage::ChooseGenre(const mrt::Ref<GameGenreType>& genre)
    {
        const mrt::Ref<GameProject> project = Project();
        if (!project)
            return;
        if (get_SecondMode())
        {
            // In second mode without a primary genre, the tapped genre lands here first and is
            // moved to the primary field further down.
            project->secondGenre = project->secondGenre == genre ? nullptr : genre;
            if (project->genre)
            {
                Refresh();
                return;
            }
        }
        else
        {
            project->genre = project->genre == genre ? nullptr : genre;
            if (project->genre)
            {
                Refresh();
                return;
            }
        }
        // No primary genre: a second one moves up.
        if (project->secondGenre)
        {
            project->genre = project->secondGenre;
            // Cleared only after the copy above, otherwise the second genre would be lost.
            project->secondGenre = nullptr;
        }
        Refresh();
    }

    // Without an owning switcher nothing is shown again, though the project has already been
    // changed.
    void GenrePickPage::Refresh()
    {
        if (const mrt::Ref<ViewSwitcher> owner = get_switcher())
            owner->Select(mrt::RefTo(this), get_arg());
    }

    void GenrePickPage::Bind(mrt::ClassBuilder<GenrePickPage>& c)
    {
        c.Field("itemPrefab", &GenrePickPage::itemPrefab);
        c.Field("listParent", &GenrePickPage::listParent);
        c.Field("staggerDelay", &GenrePickPage::staggerDelay);
        c.Field("listBehaviour", &GenrePickPage::listBehaviour);
    }
}
