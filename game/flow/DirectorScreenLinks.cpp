/*
 * Gives the screens two small links through which they reach the director's research and interface
 * state without holding the director itself. Each factory fills a new link with a weak reference
 * to the director and plain pointers to its parts. Every method first tries the weak reference and
 * uses a pointer only if the director still exists; otherwise it does nothing or returns null. The
 * links keep no game state of their own, so each call sees the director's current values.
 */
#include "game/flow/DirectorScreenLinks.h"

#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/GameDirector.h"
#include "game/flow/InterfaceState.h"
#include "game/flow/ResearchDesk.h"
#include "game/flow/StaffActionCatalog.h"

namespace Game
{
    namespace
    {
        // The director's research, its record and the member the screens selected.
        class DirectorResearchDesk final : public IResearchDesk
        {
            MRT_CLASS(DirectorResearchDesk, IResearchDesk)
        public:
            // Guards the four plain pointers below: they point into the director or its research
            // area and may be followed only after this reference has locked.
            mrt::WeakRef<IGameSession> owner;
            DirectorResearch* area = nullptr;
            ResearchState* record = nullptr;
            DirectorServices* services = nullptr;
            DirectorRunState* run = nullptr;

            void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind) override
            {
                if (owner.Lock())
                    area->StartResearch(item, kind);
            }
            void StartTopicResearch(const mrt::Ref<mrt::String>& topicId) override
            {
                if (owner.Lock())
                    area->StartTopicResearch(topicId);
            }
            mrt::Ref<ResearchItem> GetTopicResearchItem() override { return owner.Lock() ? area->GetTopicResearchItem() : nullptr; }
            mrt::Ref<ResearchItems> GetActiveResearch() override { return owner.Lock() ? record->ActiveResearch : nullptr; }
            void StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts) override
            {
                if (owner.Lock())
                    area->StartEngineDevelopment(name, parts);
            }
            mrt::Ref<StaffActionCatalog> GetStaffActions() override { return owner.Lock() ? services->StaffActions : nullptr; }
            mrt::Ref<mrt::String> GetSelectedMemberId() override
            {
                // Null has three causes here: the director is gone, there is no interface state,
                // or no member is selected.
                return owner.Lock() && run->UiState ? run->UiState->SelectedCharacterId : nullptr;
            }
        };

        // The director's interface state and its clock's check of the due notifications.
        class DirectorInterfaceState final : public IInterfaceState
        {
            MRT_CLASS(DirectorInterfaceState, IInterfaceState)
        public:
            mrt::WeakRef<IGameSession> owner;
            DirectorRunState* run = nullptr;
            DirectorClock* clock = nullptr;

            // Fetched through the run state at each call, because every game gets a new UiState
            // and a stored reference would go on showing the old one.
            mrt::Ref<UiState> GetUiState() override { return owner.Lock() ? run->UiState : nullptr; }
            void ShowDueNotifications() override
            {
                if (owner.Lock())
                    clock->ShowDueNotifications();
            }
        };
    }

    mrt::Ref<IResearchDesk> ResearchDeskOf(GameDirector& director)
    {
        auto link = mrt::New<DirectorResearchDesk>();
        // The strong reference lasts only for this statement; the link keeps the weak one, so a
        // screen holding the link does not keep the director alive.
        link->owner = mrt::Ref<IGameSession>(&director);
        link->area = &director.Research();
        // The same address is given three times, and each assignment converts it to a different
        // base part of the director.
        link->record = &director;
        link->services = &director;
        link->run = &director;
        return link;
    }

    mrt::Ref<IInterfaceState> InterfaceStateOf(GameDirector& director)
    {
        auto link = mrt::New<DirectorInterfaceState>();
        link->owner = mrt::Ref<IGameSession>(&director);
        link->run = &director;
        link->clock = &director.Clock();
        return link;
    }

    // Stands in this file because the two link classes are local to it. The interfaces are marked
    // abstract, as only the links can be created.
    void RegisterDirectorScreenLinkClasses(mrt::Assembly& a)
    {
        a.Register<IResearchDesk>("Game", "IResearchDesk").Abstract();
        a.Register<DirectorResearchDesk>("Game", "DirectorResearchDesk");
        a.Register<IInterfaceState>("Game", "IInterfaceState").Abstract();
        a.Register<DirectorInterfaceState>("Game", "DirectorInterfaceState");
    }
}
