#pragma once

// What the command menu's buttons do: start a new game, a sequel or an
// expansion of a released game (through the game picker), open the panel of
// a command by scheduling its notification and showing it at once, start a
// staff member's work, send a member on holiday or to the dismissal
// question, and cancel or look for contract jobs. A pick that comes back
// after another game was loaded does nothing.

#include <cstdint>
#include <span>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/ui/panels/CommandActions.h"

namespace Game
{
    class Character;
    class GameDataRegistry;
    class ResearchItem;
    class Company;
    class MainScreenPanel;
    class StaffActionCatalog;
    template <class Id>
    struct CommandRow;

    class MainCommandActions final : public ICommandActions
    {
        MRT_CLASS(MainCommandActions, ICommandActions)
    public:
        // The notification keys the result controller's dispatcher answers
        // with the command's panel.
        static constexpr const char16_t* kProjectKey = u"kind_screen_notice_04";
        static constexpr const char16_t* kItemKey = u"kind_screen_notice_12";
        static constexpr const char16_t* kChoiceKey = u"kind_screen_notice_10";
        static constexpr const char16_t* kStaffTaskKey = u"kind_selection";
        static constexpr const char16_t* kStaffDetailsKey = u"kind_screen_notice_11";
        static constexpr const char16_t* kSideJobKey = u"kind_model_notice";
        // The two variants of the choice: a fixed text (the next research),
        // and the name of the first kind of preset start (the sponsored
        // games, which pay their sum and start a game).
        static constexpr const char16_t* kChoiceKindA = u"research";
        static constexpr const char16_t* kChoiceKindB = u"sponsored";
        // The tutorial hints of the commands.
        static constexpr const char16_t* kProjectHint = u"hint3";
        static constexpr const char16_t* kChoiceHintA = u"hint20";
        static constexpr const char16_t* kChoiceHintB = u"hint36";
        static constexpr const char16_t* kStaffTaskHint = u"hint38";
        static constexpr const char16_t* kStaffDetailsHint = u"hint22";
        static constexpr const char16_t* kSideJobHint = u"hint32";
        // The staff actions' template of a member's outside offer, and the
        // label its research runs under.
        static constexpr const char16_t* kOfferTemplateId = u"staff_offer";
        static constexpr const char16_t* kOfferLabel = u"offer";
        static constexpr const char* kNoOfferTemplateError = "MainCommandActions: the staff actions hold no offer template; the offer is kept";
        static constexpr const char* kNoScreenWarning = "MainCommandActions: the screen of the command is not in this scene; the command waits for it: ";
        static constexpr const char* kNoBaseGameError = "MainCommandActions: the picked game is no released game; the creation is cancelled";
        // The cancel-job question: its title and its three paragraphs.
        static constexpr const char16_t* kCancelJobTitleKey = u"cancel_job_title";
        static constexpr const char16_t* kCancelJobTextKeys[3] = {u"cancel_job_text_1", u"cancel_job_text_2", u"cancel_job_text_3"};
        static constexpr const char16_t* kCancelJobSeparators[4] = {u"", u"\n\n", u"\n\n", u""};

        void RunMainCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) override;
        void RunModeCommand(const mrt::Ref<MainScreenPanel>& panel, int32_t index) override;
        void DeclineCancelJob(const mrt::Ref<MainScreenPanel>& panel) override;

        // ---- main commands ----
        void OnProjectCommand(MainScreenPanel& panel);
        void OnNewGameCommand(MainScreenPanel& panel);
        void OnSequelCommand(MainScreenPanel& panel);
        void OnExpansionCommand(MainScreenPanel& panel);
        void OnItemCommand(MainScreenPanel& panel);
        void OnChoiceCommandA(MainScreenPanel& panel);
        void OnChoiceCommandB(MainScreenPanel& panel);
        void OnOfficeCommand(MainScreenPanel& panel);
        void OnReleasedGamesCommand(MainScreenPanel& panel);
        void OnAcceptOfferCommand(MainScreenPanel& panel);
        void OnStaffTaskCommand(MainScreenPanel& panel);
        void OnReleasedGameWorkCommand(MainScreenPanel& panel);
        void OnStaffDetailsCommand(MainScreenPanel& panel);
        void OnSendToRestCommand(MainScreenPanel& panel);
        void OnDismissCommand(MainScreenPanel& panel);
        void OnBuildEngineCommand(MainScreenPanel& panel);

        // ---- mode commands ----
        void OnCancelJobCommand(MainScreenPanel& panel);
        void OnJobListCommand(MainScreenPanel& panel);
        void OnSideJobCommand(MainScreenPanel& panel);

        // ---- the picks and the question ----
        // The game picker for the base game of a sequel or an expansion.
        void StartBaseGamePick(MainScreenPanel& panel);
        // Two frames after the picker closed: a new project following the
        // picked game (an expansion locks the choices it shares with it);
        // no pick, or a pick that is no released game, cancels the creation.
        static void ApplyPick(const mrt::Ref<MainScreenPanel>& panel, double stamp);
        static void OnReleasedGamePicked(const mrt::Ref<MainScreenPanel>& panel, double stamp);
        static void OnCancelJobConfirmed(const mrt::Ref<MainScreenPanel>& panel, const mrt::Ref<mrt::Object>& job);

        // The question's text: the fixed separators around the three paragraphs.
        static mrt::Ref<mrt::String> CancelJobText();

        // The staff action the offer command starts, else the registry's
        // research item of its id; null when neither holds one.
        static mrt::Ref<ResearchItem> FindOfferTemplate(StaffActionCatalog* staffActions, GameDataRegistry* dataRegistry);
        static void Bind(mrt::ClassBuilder<MainCommandActions>& c);

    private:
        // The row at a button's position runs, once its screen is in the scene.
        template <class Id>
        void RunRow(std::span<const CommandRow<Id>> rows, const mrt::Ref<MainScreenPanel>& panel, int32_t index);
        static void Click(MainScreenPanel& panel);
        static void Hint(MainScreenPanel& panel, const char16_t* hintId);
        // Appends the notification to the company's scheduled ones and shows
        // the due notifications at once.
        static void ScheduleAndShow(MainScreenPanel& panel, const mrt::Ref<class Notification>& notification);
        static void ScheduleHeaderOnly(MainScreenPanel& panel, const char16_t* key);
        static void SelectMember(MainScreenPanel& panel);
        static void SelectFreeMember(MainScreenPanel& panel);
        // Resumes the dialog pause and closes the menu when it is open.
        static void ResumeAndClose(MainScreenPanel& panel);
    };

    void RegisterMainCommandActionClasses(mrt::Assembly& assembly);
}
