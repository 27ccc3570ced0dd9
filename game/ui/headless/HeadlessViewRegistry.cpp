/*
 * Keeps a list of character views, finds a view by comparing its model's address, and sends every
 * creation through MakeView, which places the new view by seat and office level. The lookups come
 * first, so a character already listed gets the view it has. Level and staff are read through the
 * injected director, and each reader copes with a director or company that isn't there. An office
 * move swaps the whole list for a new one while the game is paused. The install function at the
 * end fills in the container bindings that are still missing.
 */
#include "game/flow/SessionParts.h"
#include "game/flow/LabWorker.h"
#include "Platform/Injection/Container.h"
#include "game/ui/headless/HeadlessViewRegistry.h"

#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/ui/headless/HeadlessSprites.h"
#include "game/ui/headless/HeadlessWidgets.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/foundation/core/GameTimeSeam.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    // The list is made here, so the methods can use it without a null test. The worker callback
    // reads the director when it is called, not now, because the field is injected only after
    // construction.
    HeadlessViewRegistry::HeadlessViewRegistry()
        : views(mrt::New<mrt::List<mrt::Ref<CharacterView>>>()), m_WireWorker([this](LabWorker& w) {
              LabWorker::Wire(w, director.Get());
          })
    {
    }

    // Models are compared by address, and the first match in list order wins. A null character
    // would match a view whose model is null, so the find-or-create methods turn null away before
    // they ask.
    CharacterView* HeadlessViewRegistry::ViewOf(Character* character) const
    {
        // Asked for whenever the model reaches for a member's view: the list
        // is read in place, and only the view found is held by the caller.
        for (const mrt::Ref<CharacterView>& view : *views)
            if (view->model.Get() == character)
                return view.Get();
        return nullptr;
    }

    mrt::Ref<CharacterView> HeadlessViewRegistry::FindView(Character* character) const { return mrt::Ref<CharacterView>(ViewOf(character)); }

    // With noCreate set this is a pure lookup that may return null. FindOrCreateCharacterView
    // takes the same steps for another return type, so a change to one belongs in both.
    mrt::Ref<mrt::Object> HeadlessViewRegistry::FindOrCreateView(Character* character, bool noCreate)
    {
        if (!character)
            return nullptr;
        if (CharacterView* found = ViewOf(character))
            return mrt::Ref<mrt::Object>(found);
        if (noCreate)
            return nullptr;
        return MakeView(character);
    }

    mrt::Ref<ICharacterView> HeadlessViewRegistry::FindOrCreateCharacterView(Character* character, bool noCreate)
    {
        if (!character)
            return nullptr;
        if (CharacterView* found = ViewOf(character))
            return mrt::Ref<ICharacterView>(found);
        if (noCreate)
            return nullptr;
        return MakeView(character);
    }

    // Doesn't look for an existing view, so a caller must have done that or the character is
    // listed twice. The character must not be null, as its seat is read below.
    mrt::Ref<CharacterView> HeadlessViewRegistry::MakeView(Character* character)
    {
        mrt::Ref<CharacterView> view = viewFactory->Create(mrt::Ref<Character>(character));
        // Desks stand in rows of four, a row further back per office level.
        mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        const int32_t level = company ? company->officeLevel : 1;
        // Seat 5 at office level 2 gives x = 40 * 1 = 40 and y = 60 * 1 + 10 * 2 = 80.
        view->SetLocalX(40.0 * (character->seat % 4));
        view->SetLocalY(60.0 * (character->seat / 4) + 10.0 * level);
        view->PlaceBubble();
        views->Add(view);
        return view;
    }

    // Only looks the view up: asking for a bubble never makes a view.
    mrt::Ref<ISymbolBubble> HeadlessViewRegistry::GetSymbolBubble(Character* character)
    {
        const CharacterView* view = ViewOf(character);
        return view ? mrt::Ref<ISymbolBubble>(view->bubble) : nullptr;
    }

    void HeadlessViewRegistry::RemoveView(Character* character)
    {
        // Held in a reference, since the list may own the last other one and Destroy is still to
        // be called after the removal.
        mrt::Ref<CharacterView> view = FindView(character);
        if (!view)
            return;
        views->Remove(view);
        view->Destroy();
    }

    void HeadlessViewRegistry::SwitchBoostOn(Character* character)
    {
        // A member who has no view yet gets one here, so the marks aren't lost.
        if (mrt::Ref<CharacterView> view = mrt::As<CharacterView>(FindOrCreateView(character, false)))
            view->SetBoostMarks(true);
    }

    void HeadlessViewRegistry::EnsureStaffViews(Company* company)
    {
        if (!company || !company->staff)
            return;
        // Views that already exist are skipped, so ShowPendingPoints runs only on those made in
        // this pass.
        for (int32_t i = 0; i < company->staff->Count(); ++i)
        {
            Character* c = (*company->staff)[i].Get();
            if (FindView(c))
                continue;
            if (mrt::Ref<CharacterView> view = mrt::As<CharacterView>(FindOrCreateView(c, false)))
                view->ShowPendingPoints();
        }
    }

    void HeadlessViewRegistry::EnsureStaffViews()
    {
        if (const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr)
            EnsureStaffViews(company.Get());
    }

    void HeadlessViewRegistry::PlaceNewView(Character* character)
    {
        if (const mrt::Ref<CharacterView> view = mrt::As<CharacterView>(FindOrCreateView(character, false)))
        {
            // MakeView has placed the bubble of a new view already; this call also covers a view
            // that was listed before.
            view->PlaceBubble();
            view->Refresh();
        }
        // Runs even when no view came back, because the staff has changed and the hire spot may
        // have to move or hide.
        CheckFreeDesk();
    }

    int32_t HeadlessViewRegistry::HireSpotDesk(const Company& company)
    {
        const int32_t level = company.officeLevel;
        if (level < 2 || !company.staff)
            return -1;
        const int32_t staff = company.staff->Count();
        // Full at its seats or past them (an older save may hold more).
        if (staff >= StaffSearchScreen::SeatsOf(level))
            return -1;
        // Desks are tried in rising order: with members at seats 1, 2 and 4 and room for more, the
        // answer is 3. A member at seat 0 counts towards the staff total but blocks none of these
        // desks.
        for (int32_t candidate = 1; candidate <= 6; ++candidate)
        {
            bool taken = false;
            for (const mrt::Ref<Character>& member : *company.staff)
                taken = taken || (member && member->seat == candidate);
            if (!taken)
                return candidate;
        }
        return 0;
    }

    void HeadlessViewRegistry::CheckFreeDesk()
    {
        // Hidden first, so every early return leaves the spot off. The level and desk fields then
        // keep their old values and mean something only while hireSpotShown is true.
        hireSpotShown = false;
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        if (!company || !company->staff)
            return;
        const int32_t desk = HireSpotDesk(*company);
        if (desk < 0)
            return;
        if (desk == 0)
            TallowinCommonCore::Logger::For<HeadlessViewRegistry>()->Error(mrt::Str("HeadlessViewRegistry: the office has no free desk"));
        hireSpotShown = true;
        hireSpotLevel = company->officeLevel;
        hireSpotDesk = desk;
    }

    void HeadlessViewRegistry::StartOfficeMove()
    {
        const DirectorServices* services = SessionParts::ServicesOf(director.Get());
        if (!services || !services->Company)
        {
            // Without services or a company nothing is paused or rebuilt; the views and the hire
            // spot are just brought up to date.
            RefreshOfficeViews();
            return;
        }
        const int32_t level = services->Company->officeLevel;
        const mrt::Ref<IGameSession> d = director;
        d->PauseGame(true);
        mrt::Ref<HeadlessViewRegistry> self(this);
        // Captures counted references to the registry and the session, as it may run after this
        // method has returned. It must run once for each pause above, because its last step is
        // what resumes the game.
        const auto rebuild = [self, d] {
            // Every figure is made again at the new level's desks; a member at
            // work takes his work up again as his new view starts.
            std::vector<mrt::Ref<CharacterView>> old;
            for (int32_t i = 0; i < self->views->Count(); ++i)
                old.push_back((*self->views)[i]);
            // The new list goes in before the old views are destroyed. EnsureStaffViews must find
            // it empty, or it would take the old views as still good and make none.
            self->views = mrt::New<mrt::List<mrt::Ref<CharacterView>>>();
            for (const mrt::Ref<CharacterView>& v : old)
                v->Destroy();
            self->EnsureStaffViews();
            for (int32_t i = 0; i < self->views->Count(); ++i)
                (*self->views)[i]->Refresh();
            self->CheckFreeDesk();
            d->ResumeGame(true);
        };
        // With no assets to swap, the rebuild runs at once, so the game doesn't stay paused.
        if (!services->AssetGroups || !services->AssetLoader)
        {
            rebuild();
            return;
        }
        // At level 3, own becomes {3} and others {1, 2, 4}.
        auto others = mrt::New<mrt::List<int32_t>>();
        auto own = mrt::New<mrt::List<int32_t>>();
        for (int32_t l = 1; l <= 4; ++l)
            (l == level ? own : others)->Add(l);
        services->AssetLoader->Unload(services->AssetGroups->GetAssetNames(others));
        services->AssetLoader->LoadAsync(services->AssetGroups->GetAssetNames(own), TallowinCommonCore::Action::FromCallable(rebuild));
    }

    void HeadlessViewRegistry::UpdateViews()
    {
        // The lab workers of the largest office, made or rebuilt from a load's
        // records. The director is held by the registry, so not here again.
        if (const DirectorServices* services = SessionParts::ServicesOf(director.Get()); services && services->Company)
            LabWorker::EnsureWorkers(services->Company.Get(), m_WireWorker);
        // A copy: a refresh may make a staff member leave. Its room is kept
        // for the next frame's (an update within this one makes its own).
        std::vector<mrt::Ref<CharacterView>> all = std::move(m_Updating);
        // Views added during the loop wait for the next update, and a view removed during it stays
        // alive until the copy is cleared.
        all.assign(views->begin(), views->end());
        for (const mrt::Ref<CharacterView>& v : all)
            v->RefreshAndShowFigures();
        // Drops the references but keeps the capacity, so the registry doesn't hold removed views
        // between updates.
        all.clear();
        m_Updating = std::move(all);
    }

    void HeadlessViewRegistry::Bind(mrt::ClassBuilder<HeadlessViewRegistry>& c)
    {
        // Only the two fields marked for injection are filled by the container; the constructor
        // makes the list of views.
        c.Field("viewFactory", &HeadlessViewRegistry::viewFactory).Attr<injection::InjectAttribute>();
        c.Field("director", &HeadlessViewRegistry::director).Attr<injection::InjectAttribute>();
        c.Field("views", &HeadlessViewRegistry::views);
    }

    namespace
    {
        // A binding made earlier wins, so a scene that brings its own services has to bind them
        // before InstallHeadlessOffice runs.
        template <class Contract, class Impl> void BindIfMissing(injection::Container& c)
        {
            if (!c.HasBinding(mrt::TypeOf<Contract>::Get()))
                c.Bind<Contract>().template Using<Impl>().Single();
        }
    }

    void InstallHeadlessOffice(injection::Container& c)
    {
        BindIfMissing<ISpriteViewFactory, HeadlessSpriteViewFactory>(c);
        BindIfMissing<ISymbolBubbleFactory, HeadlessSymbolBubbleFactory>(c);
        BindIfMissing<IPointsDisplay, HeadlessPointsDisplay>(c);
        BindIfMissing<IOfficeLayout, HeadlessOfficeLayout>(c);
        BindIfMissing<IOfficeSound, IOfficeSound>(c);
        BindIfMissing<IBubbleLayer, HeadlessBubbleLayer>(c);
        BindIfMissing<TrainingCatalog, TrainingCatalog>(c);
        BindIfMissing<FigureFactory, FigureFactory>(c);
        BindIfMissing<IViewRegistry, HeadlessViewRegistry>(c);
        BindIfMissing<IGameTimeScheduler, GameTimeSchedulerService>(c);
        // The two factories are bound by their own type through BindFactory, so they repeat the
        // test instead of using the helper.
        if (!c.HasBinding(mrt::TypeOf<ActivityFigure::Factory>::Get()))
            c.BindFactory<ActivityFigure::Factory>();
        if (!c.HasBinding(mrt::TypeOf<CharacterView::Factory>::Get()))
            c.BindFactory<CharacterView::Factory>();
    }

    void RegisterHeadlessViewRegistryClasses(mrt::Assembly& a) { a.Register<HeadlessViewRegistry>("Game", "HeadlessViewRegistry"); }
}
