#pragma once

// The panel that closes a staff search: it lists the candidates the search
// found, lets the player pick one and hires that one. Hired or not, its
// close ends the search, so the office's hire spot can show again, takes
// the search's notification off the queue and resumes the game.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/model/RunningGame.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/PickRow.h"

namespace Game
{
    // A row of the candidates: the name, the level and the salary asked;
    // its marker shows while it is the pick.
    class CandidateRow final : public PickRow<Candidate>
    {
        MRT_CLASS(CandidateRow, PickRow<Candidate>)
    public:
        static constexpr const char16_t* kDetailKey = u"hire_candidate_detail";

    protected:
        void OnBind(const mrt::Ref<Candidate>& shown, const mrt::Ref<mrt::Object>& context) override;
    };

    class HireCandidatePanel final : public PanelBase
    {
        MRT_CLASS(HireCandidatePanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        // Seconds between two candidates while the list fills.
        static constexpr float kFillInterval = 0.1f;
        static constexpr const char16_t* kConfirmKey = u"hire_confirm";
        static constexpr const char* kNoRequestError = "HireCandidatePanel: closed without the search's notification; the search is left running";

        HireCandidatePanel();

        // The running game (its pause): the root's when the scene names none.
        mrt::Ref<IRunningGame> runningGame;
        // Handed in by the composition: the game's interface controller, the
        // search the close ends and the container the rows are made with.
        mrt::Ref<GameUiController> resultController;
        mrt::Ref<StaffSearchScreen> staffSearch;
        mrt::Ref<injection::Container> container;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<VezozEngine::Transform> listParent;
        // One row per candidate, filled one every kFillInterval.
        mrt::Ref<CandidateRow> itemPrefab;
        mrt::Ref<ItemListBuilder<CandidateRow, Candidate>> filler;
        mrt::Ref<NotificationDialogRequest> request;
        // What the list shows, in the result controller's order.
        mrt::Ref<mrt::List<mrt::Ref<Candidate>>> candidates;
        mrt::Ref<Candidate> candidate;

        void OnCandidateClicked(const mrt::Ref<Candidate>& picked);
        // The rows of `candidates` under the list parent.
        void ShowCandidates();
        void OnConfirmClicked();
        void Hire();

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnBackRequested() override;
        void OnLanguageChanged() override;
        void Update() override;

        static void Bind(mrt::ClassBuilder<HireCandidatePanel>& c);
    };
}
