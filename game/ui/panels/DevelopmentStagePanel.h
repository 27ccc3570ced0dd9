#pragma once

// The panel of one development stage of the current game: three sliders
// share the stage's work among its three focus areas, staff members are put
// on the areas (only in games above the smallest size) and optional
// features are bought. Confirming pays for the new features, keeps the
// choices with the game, the staff and the game creation and starts the
// stage's tasks. The "Game Interview" notification opens it with the
// stage's areas (a `ChoicesArgs`).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/DirectorState.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/GameUiController.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/widgets/DraggableFace.h"
#include "game/ui/widgets/FocusSliders.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Controls/Slider.h"

namespace Game
{
    class DevelopmentConfig;
    class IAutoSave;
    class IGameCreation;
    class IGameSession;

    class DevelopmentStagePanel final : public TickListPanel
    {
        MRT_CLASS(DevelopmentStagePanel, TickListPanel)
    public:
        using Features = mrt::List<mrt::Ref<ResearchItem>>;
        static constexpr bool kDialogPause = true;
        static constexpr const char16_t* kTitleKey = u"stage_title";
        static constexpr const char16_t* kCostKey = u"stage_cost";
        static constexpr const char16_t* kCashLabelKey = u"stage_cash_label";
        static constexpr const char16_t* kConfirmKey = u"stage_confirm";
        static constexpr const char* kUnknownStageError = "DevelopmentStagePanel: there are no slider defaults for stage ";
        // The pages' categories, in page order.
        static constexpr int32_t kCategoryOrder[10] = {5, 3, 4, 10, 2, 7, 0, 6, 11, 9};
        // Features of this kind are offered only to a game that has them.
        static constexpr const char16_t* kOwnedOnlyKind = u"design_tool";
        static constexpr const char* kSliderCountWarning = "DevelopmentStagePanel: the focus sliders take three values; these are left unset";
        // Offered at the first stage besides the stage's areas, owned or not.
        static constexpr const char16_t* kStageOneFeatureId = u"design_guided_tutorials";
        static constexpr const char* kNoStaffWidgetError = "DevelopmentStagePanel: no staff widget for ";
        static constexpr const char16_t* kRebuildStaffLabel = u"Rebuild staff widgets";
        static constexpr const char16_t* kShareLabelKey = u"stage_area_share";

        DevelopmentStagePanel();

        mrt::Ref<WeeklyProcessor> featureSource;
        // The running game (its company, what the faces read), the game
        // creation, the autosave and the stages' areas; the root's running
        // game's when neither the scene nor the installer set them.
        mrt::Ref<IGameSession> session;
        mrt::Ref<IGameCreation> creation;
        mrt::Ref<IAutoSave> autoSave;
        mrt::Ref<DevelopmentConfig> stageAreas;
        // The three focus areas' sliders over their share bar; it takes and
        // gives percentages.
        mrt::Ref<FocusSliderGroup> focusSliders;
        // Each focus area's colour, on its slider; white where the list is short.
        mrt::Ref<mrt::List<VezozEngine::Color>> sliderColours;
        // One slot per focus area, holding at most one staff face.
        mrt::Ref<mrt::List<mrt::Ref<StaffSlot>>> focusSlots;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> stageTitle;
        mrt::Ref<VezozEngine::GameObject> staffArea;
        mrt::Ref<VezozEngine::GameObject> staffArea2;
        // Shown while any feature is offered.
        mrt::Ref<VezozEngine::GameObject> featureArea;
        // The staff's faces, copies of the hidden template, one per member.
        // A template that is a source slot holding the face keeps each
        // member's face in the row while copies of it are dragged onto the
        // areas.
        mrt::Ref<VezozEngine::Transform> staffContainer;
        mrt::Ref<VezozEngine::GameObject> staffTemplate;
        std::map<std::u16string, mrt::Ref<DraggableFace>> staffWidgets;
        // The member's face in the row now (a source slot hands its face out
        // and keeps a copy); null without one.
        mrt::Ref<DraggableFace> StaffWidget(const std::u16string& id) const;
        mrt::Ref<ChoicesArgs> stageRequest;
        mrt::Ref<CreationState::AreaList> focusItems;
        // The features ticked while the panel is open.
        mrt::Ref<Features> selectedFeatures;

        static std::vector<double> NormalizeShares(const std::vector<double>& values) { return CreationState::NormalizeShares(values); }
        // The game creation's slider positions of stage 1 to 3; null (logged) for another stage.
        std::vector<double>* GetStageDefaults(int32_t stage);
        void StoreStageDefaults();
        std::vector<double> GetSliderPercentages() const;
        // Sets the sliders from three percentages; the sliders refuse another count.
        void SetSliderPercentages(const std::vector<double>& percentages);
        // The price of the ticked features the game does not have yet.
        double GetSelectedFeaturesCost() const;
        // The features the game may buy: the development technologies, those
        // of the owned-only kind only when the game has them.
        mrt::Ref<Features> OfferedFeatures();
        void OnItemAdded(const mrt::Ref<ResearchItem>& feature) override;
        void OnItemRemoved(const mrt::Ref<ResearchItem>& feature) override;
        void UpdateCost();
        // The pages' tabs of the stage's areas: each names its area and,
        // while ticked features of the area ask for more or less than its
        // share covers, the percentage it covers.
        void UpdateShares();
        // Each member's workload with the shares (the sliders' when null):
        // what the member carries plus the share of every area the member
        // is put on, shown on the member's face against the team capacity
        // of the project's size; kept as the members' workloads with write.
        // Only for a project larger than the smallest size.
        void UpdateWorkloads(const std::vector<double>* shares, bool write);
        // One face per staff member under the container; a game of the
        // smallest size forgets its areas' members.
        void BuildStaffWidgets();
        void ClearStaffWidgets();
        // The areas' members as copies of their faces in the areas' slots.
        void ShowAssignments();
        void OnConfirmClicked() override;
        void Confirm();
        // Shakes each area of a larger project without a member on the
        // staff; true when there is one. The areas' members go to staffIds.
        bool ShakeUnstaffedAreas(std::vector<mrt::Ref<mrt::String>>* staffIds);

        void BuildSections() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnBackRequested() override;
        void OnLanguageChanged() override;
        void OnElementAwake() override;
        // The developers' button that builds the staff's faces again.
        void OnGUI();

        static void Bind(mrt::ClassBuilder<DevelopmentStagePanel>& c);

    private:
        void ResolveParts();
        Company* RunningCompany() const;
        GameProject* Project() const;
        bool Owns(const ResearchItem* feature) const;
    };

    // Beside the stage panel on its object: a face placed in one of the
    // panel's slots (dropped on an area, or swapped back) refreshes the
    // members' workload bars at once, not only at the next confirm.
    class DevelopmentStageStaffHost final : public StaffAssignmentHost
    {
        MRT_CLASS(DevelopmentStageStaffHost, StaffAssignmentHost)
    public:
        void RefreshAssignment(bool animate) override;
        static void Bind(mrt::ClassBuilder<DevelopmentStageStaffHost>& c);
    };
}
