#pragma once

// The question whether a staff member leaves the company: the member's name
// and card, confirm and cancel. The member asked about is kept in the
// company's progress record, so the question survives a reload; confirming
// looks the member up again by that id, so a second confirm finds nobody and
// only closes. Opened without a member, the question has nobody to dismiss:
// the kept id is cleared and only cancel is left.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/ResearchRuns.h"
#include "game/model/RunningGame.h"
#include "game/model/root/AnalyticsService.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/StaffCard.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    class Character;

    class StaffDismissPanel final : public PanelBase
    {
        MRT_CLASS(StaffDismissPanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        static constexpr const char16_t* kQuestionKey = u"staff_dismiss_question";
        static constexpr const char16_t* kConfirmKey = u"staff_dismiss_confirm";
        static constexpr const char16_t* kCancelKey = u"staff_dismiss_cancel";
        static constexpr const char16_t* kNobodyName = u"—";
        static constexpr const char16_t* kDismissedLog = u"staff member dismissed";
        static constexpr const char16_t* kDismissedEvent = u"Staff dismissed";

        // The root's running game when not set.
        mrt::Ref<IRunningGame> runningGame;
        // The research runs a leaving member's run leaves; handed by the screen's installer.
        mrt::Ref<IResearchRuns> researchRuns;
        // The root's analytics when not set.
        mrt::Ref<IAnalyticsService> analytics;
        mrt::Ref<OneTimeLog> oneTimeLog;
        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<ButtonWidget> cancelButton;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> questionText;
        mrt::Ref<StaffCard> characterView;

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnLanguageChanged() override;
        void Update() override;

        void OnConfirmClicked();
        void OnCancelClicked();
        void Close();
        // Removes the member with the kept id, if there is one, then closes.
        void Dismiss();

        static void Bind(mrt::ClassBuilder<StaffDismissPanel>& c);

    private:
        mrt::Ref<Company> RunningCompany() const;
    };

    void RegisterStaffDismissPanelClasses(mrt::Assembly& assembly);
}
