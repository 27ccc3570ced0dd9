// The game creation as its screens use it: a link that holds the director
// weakly, so a screen that outlives it changes nothing.

#include "game/flow/AreaLink.h"
#include "game/flow/AutoSave.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/GameCreation.h"
#include "game/flow/SessionParts.h"
#include "game/model/data/SaveConversion.h"
#include "game/rules/Contracts.h"

namespace Game
{
    // Each call goes through Alive() before it touches the area, and a call without a live owner
    // gets a neutral answer: 0, false, null or an empty list. A new method here has to follow the
    // same pattern.
    class DirectorGameCreationLink final : public IGameCreation
    {
        MRT_CLASS(DirectorGameCreationLink, IGameCreation)
    public:
        mrt::WeakRef<IGameSession> owner;
        // A plain pointer that keeps nothing alive. It may be followed only after Alive() has said
        // yes, since the area belongs to the director.
        DirectorCreation* area = nullptr;

        void AdvanceCreationStep() override
        {
            if (Alive())
                area->AdvanceCreationStep();
        }
        void UpdateDevelopmentHud() override
        {
            if (Alive())
                area->UpdateDevelopmentHud();
        }
        void AbandonProject() override
        {
            if (Alive())
                area->AbandonProject();
        }
        int32_t CurrentStage() override { return Alive() ? area->CurrentStage() : 0; }
        std::vector<double>* StageDefaults(int32_t stage) override
        {
            // Stages count from 1 and the array from 0, so stage 3 reads entry 2. Stage 0, which
            // CurrentStage gives once the director is gone, yields null here. The pointer leads
            // into the area itself, so callers must not keep it past the director's life.
            if (stage < 1 || stage > 3 || !Alive())
                return nullptr;
            return &area->StageDefaults[static_cast<size_t>(stage - 1)];
        }
        std::vector<std::u16string>& ChosenFeatureIds() override
        {
            if (Alive())
                return area->ChosenFeatureIds;
            // A reference has to refer to something even with no director. The spare list is
            // emptied on each such call, so ids a screen wrote into it earlier do not come back.
            m_NoIds.clear();
            return m_NoIds;
        }
        void StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds) override
        {
            if (Alive())
                area->StartStageTasks(areas, staffIds);
        }
        mrt::Ref<PresetEntry> ActivePreset() override { return Alive() ? area->ActivePreset : nullptr; }
        void ClearBubblesInFlight() override
        {
            if (Alive())
                area->BubblesInFlight = 0;
        }
        bool IsBugFixingStage() override { return Alive() && area->IsBugFixingStage(); }
        bool IsBugFixingComplete() override { return Alive() && area->IsBugFixingComplete(); }
        void FinishBugFixing() override
        {
            if (Alive())
                area->FinishBugFixing();
        }
        bool HasActiveContract() override { return Alive() && area->ActiveContractRecord(); }
        // The area hands the record out as a plain object, hence the cast; HasActiveContract only
        // asks whether a record is there.
        mrt::Ref<Contract> GetActiveContract() override { return Alive() ? mrt::As<Contract>(area->ActiveContractRecord()) : nullptr; }
        mrt::Ref<EngineProject> EngineInDevelopment() override { return Alive() ? area->EngineUnderConstruction() : nullptr; }

    private:
        bool Alive() const { return static_cast<bool>(owner.Lock()); }
        // What a link whose director is gone hands out: nothing kept.
        std::vector<std::u16string> m_NoIds;
    };

    mrt::Ref<IGameCreation> DirectorCreation::GetGameCreation(IGameSession& owner)
    {
        // The member is typed as a plain object, so the header need not know the link class, which
        // stays local to this source.
        return AreaLinkIn<DirectorGameCreationLink>(m_GameCreation, owner, this);
    }

    mrt::Ref<IGameCreation> GameCreationOf(IGameSession* session)
    {
        // The session is dereferenced only once an area was found for it; without one the caller
        // gets null.
        DirectorCreation* creation = SessionParts::AreasOf(session).creation;
        return creation ? creation->GetGameCreation(*session) : nullptr;
    }

    void FillMakingLinks(IGameSession* session, mrt::Ref<IGameCreation>& creation, mrt::Ref<IAutoSave>& autoSave)
    {
        // A link the caller already holds is kept, so repeated calls are harmless. The creation
        // can still be null afterwards, when the session has no creation area.
        if (!creation)
            creation = GameCreationOf(session);
        if (!autoSave)
            autoSave = AutoSaveOf(session);
    }

    void RegisterGameCreationLinkClasses(mrt::Assembly& a)
    {
        a.Register<IGameCreation>("Game", "IGameCreation").Abstract();
        a.Register<DirectorGameCreationLink>("Game", "DirectorGameCreationLink");
    }
}
