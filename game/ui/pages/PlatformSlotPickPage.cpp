/*
 * Fills one platform slot of the current project. On selection the page takes the director and the
 * catalog from the running game, works out which platforms the slot may hold and has a list
 * builder show them; a tapped row comes back as a change to the project's platform list, after
 * which the page selects itself again. The project's list is the state that matters here: it is
 * indexed by the page's slot and may be absent, shorter than the slot count or hold null entries.
 */
#include "game/ui/pages/PlatformSlotPickPage.h"

#include <algorithm>
#include <vector>

#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/TutorialHints.h"
#include "game/rules/PlatformCatalog.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageClasses.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    const char16_t* const PlatformSlotPickPage::kPageId = PageTexts::kPlatformSlotPickPageId;

    mrt::Ref<mrt::String> PlatformSlotPickPage::get_PageId() const { return mrt::Str(kPageId); }

    mrt::Ref<GameProject> PlatformSlotPickPage::Project() const { return CurrentProjectOf(director); }

    // Null stands for an empty slot as well as for no project, no list yet or a slot past the
    // list's end, since the list is created and padded only when a pick needs it.
    mrt::Ref<Platform> PlatformSlotPickPage::SlotPlatform() const
    {
        const mrt::Ref<GameProject> project = Project();
        const int32_t slot = get_Slot();
        if (!project || !project->platforms || slot < 0 || slot >= project->platforms->Count())
            return nullptr;
        return (*project->platforms)[slot];
    }

    mrt::Ref<PlatformSlotPickPage::Platforms> PlatformSlotPickPage::Candidates()
    {
        auto candidates = mrt::New<Platforms>();
        const mrt::Ref<GameProject> project = Project();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!project || !catalog || !company)
            return candidates;
        const mrt::Ref<Platforms> available = catalog->GetAvailablePlatforms(company.Get());
        // Contains looks at all slots, this one included, so adding the slot's own platform back
        // below cannot list it twice.
        for (const mrt::Ref<Platform>& platform : *available)
            if (platform && !(project->platforms && project->platforms->Contains(platform)))
                candidates->Add(platform);
        // This very slot's platform stays choosable (tapping it again takes it out).
        if (const mrt::Ref<Platform> own = SlotPlatform())
            candidates->Add(own);
        // Each share is asked for once and kept beside its platform. Equal shares keep their
        // order, so the own platform, added last, lands behind its equals: A 0.2, B 0.5 and own
        // 0.2 come out as B, A, own.
        std::vector<std::pair<double, mrt::Ref<Platform>>> shares;
        for (const mrt::Ref<Platform>& platform : *candidates)
            shares.emplace_back(catalog->GetMarketShare(platform.Get(), company.Get()), platform);
        std::stable_sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        candidates->Clear();
        for (const auto& entry : shares)
            candidates->Add(entry.second);
        return candidates;
    }

    void PlatformSlotPickPage::OnSelected()
    {
        // Must come first: the candidates, the hint and the project are all read through these two
        // references.
        RunningGame::Fill(director, RunningGame::Director());
        RunningGame::Fill(catalog, RunningGame::Platforms());
        const mrt::Ref<Platforms> candidates = Candidates();
        ShowPlatformHint();
        TallowinCommonCore::Logger::For<PlatformSlotPickPage>()->Log(std::string(kShowLine) + std::to_string(get_Slot()));
        if (!entryPrefab || !Project())
            return;
        EnsureListBuilder(m_Filler, TallowinCommonCore::Logger::For<PlatformSlotPickPage>(), nullptr);
        // The callback holds the page weakly, so it does not keep the page alive, and a tap
        // arriving after the page is gone does nothing.
        const mrt::WeakRef<PlatformSlotPickPage> self(mrt::RefTo(this));
        auto chosen = Filler::Selected::FromCallable([self](mrt::Ref<PlatformEntryView> entry) {
            if (const mrt::Ref<PlatformSlotPickPage> page = self.Lock())
                page->OnPlatformChosen(entry);
        });
        m_Filler->Build(entryPrefab, container, candidates, chosen, mrt::New<ListBuildOptions>(SlotPlatform()), fillInterval);
    }

    // The choice is judged by all platforms available to the company, not by the rows shown, so
    // those held by other slots count too.
    void PlatformSlotPickPage::ShowPlatformHint()
    {
        const mrt::Ref<ITutorialHints> hints = RunningGame::Tutorial();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!hints || !catalog || !company)
            return;
        // With a choice of platforms: how their players differ; with one
        // licence only: how to get another.
        const bool choice = catalog->GetAvailablePlatforms(company.Get())->Count() > 1;
        hints->ShowHint(mrt::Str(choice ? kChoiceHint : kLicenceHint), 0);
    }

    void PlatformSlotPickPage::OnPlatformChosen(const mrt::Ref<PlatformEntryView>& entry)
    {
        if (entry)
            ChoosePlatform(entry->get_Data());
    }

    void PlatformSlotPickPage::ChoosePlatform(const mrt::Ref<Platform>& platform)
    {
        const mrt::Ref<GameProject> project = Project();
        const int32_t slot = get_Slot();
        if (!project || !platform || slot < 0 || slot >= kSlotCount)
            return;
        if (!project->platforms)
            project->platforms = mrt::New<Platforms>();
        Platforms& slots = *project->platforms;
        // Indexing needs the entry to exist: a first pick in slot 2 of an empty list pads it to
        // three nulls and then writes entry 2.
        if (slot >= slots.Count())
            while (slots.Count() < kSlotCount)
                slots.Add(nullptr);
        // Removal shortens the list instead of leaving a null: with A, B, C, tapping A in slot 0
        // leaves B, C, and slot 0 now holds B.
        if (!slots.Contains(platform))
            slots[slot] = platform;
        else
            slots.Remove(platform);
        // The rows were built from the list before this change, so the page is selected again with
        // the same slot.
        if (const mrt::Ref<ViewSwitcher> owner = get_switcher())
            owner->Select(mrt::RefTo(this), slot);
    }

    void PlatformSlotPickPage::Bind(mrt::ClassBuilder<PlatformSlotPickPage>& c)
    {
        c.Field("container", &PlatformSlotPickPage::container);
        c.Field("entryPrefab", &PlatformSlotPickPage::entryPrefab);
        c.Field("fillInterval", &PlatformSlotPickPage::fillInterval);
    }
}
