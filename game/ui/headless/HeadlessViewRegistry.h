#pragma once

// The staff views of the headless office: one CharacterView per staff
// member, made on demand, and the per-tick refresh of all of them.

#include <vector>

#include "Platform/Injection/Injectable.h"
#include "game/flow/DirectorState.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/DirectorSeams.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class Company;
    class LabWorker;

    // Also the game-time ticker of the per-tick view update, until the game
    // UI's controller drives it.
    class HeadlessViewRegistry : public IViewRegistry, public ITicker
    {
        MRT_CLASS(HeadlessViewRegistry, IViewRegistry)
    public:
        HeadlessViewRegistry();

        // Injected.
        mrt::Ref<CharacterView::Factory> viewFactory;
        mrt::Ref<IGameSession> director;

        mrt::Ref<mrt::List<mrt::Ref<CharacterView>>> views;

        // Final, as the two answer alike: a registry made from this one makes
        // its views through MakeView.
        mrt::Ref<mrt::Object> FindOrCreateView(Character* character, bool noCreate) final;
        mrt::Ref<ICharacterView> FindOrCreateCharacterView(Character* character, bool noCreate) final;
        mrt::Ref<ISymbolBubble> GetSymbolBubble(Character* character) override;
        void RemoveView(Character* character) override;
        void SwitchBoostOn(Character* character) override;
        bool HasAnyViews() override { return views->Count() > 0; }

        mrt::Ref<CharacterView> FindView(Character* character) const;
        // The character's view, not held; null when it has none.
        CharacterView* ViewOf(Character* character) const;
        // A new view for the character, placed and listed; null when none can be made.
        virtual mrt::Ref<CharacterView> MakeView(Character* character);
        // Makes the views of all staff; a view made here shows its points in flight again.
        void EnsureStaffViews(Company* company);
        // The running company's staff, after a hire, a new game or a load.
        void EnsureStaffViews() override;
        void RefreshOfficeViews() override
        {
            EnsureStaffViews();
            CheckFreeDesk();
        }
        // Pauses the game, keeps only the new level's office assets, and once
        // they are in seats every staff member again and resumes the game.
        void StartOfficeMove() override;
        // Where the hire spot shows: hidden in the first office and in a full
        // one, else over the first desk no staff member holds (0: none free,
        // logged).
        virtual void CheckFreeDesk();
        // The hire spot's desk: -1 none (the first office, a full one), 0 when
        // all six are held, else the first free one.
        static int32_t HireSpotDesk(const Company& company);
        bool hireSpotShown = false;
        int32_t hireSpotLevel = 0;
        int32_t hireSpotDesk = 0;
        // The newest member's view takes its place and shows his figures.
        void PlaceNewView(Character* character) override;
        // The per-tick update: every view refreshes, then lets its figures show.
        void UpdateViews() override;
        bool UsesGameTime() override { return true; }
        void Tick(double) override { UpdateViews(); }

        static void Bind(mrt::ClassBuilder<HeadlessViewRegistry>& c);

    private:
        std::vector<mrt::Ref<CharacterView>> m_Updating;
        // Wires a lab worker made or rebuilt by the per-tick update to the
        // director: made once, as the update asks for the workers every tick.
        mrt::Function<void(LabWorker&)> m_WireWorker;
    };

    // Binds the headless office's services in the container, each only where
    // nothing (an office scene) provides it already.
    void InstallHeadlessOffice(injection::Container& container);

    void RegisterHeadlessViewRegistryClasses(mrt::Assembly& assembly);
}
