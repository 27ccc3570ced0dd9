#pragma once

// The panel that assembles a named engine from the company's researched
// technologies: the technologies on one page per category, ticked ones
// summed against the cash, and the build started as the director's running
// engine project. Its notification is consumed when it closes, built or not.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/widgets/SectionedListPanel.h"
#include "managed/engine/Math/Color.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    class PendingChoices;
    class WeeklyProcessor;

    // A research record in a selection panel's section that the player
    // ticks and unticks on its own (each entry is its own selection group).
    class TickEntryView final : public SelectableListItem<ResearchItem>
    {
        MRT_CLASS(TickEntryView, SelectableListItem<ResearchItem>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> label;
        // Shown while the entry is ticked.
        mrt::Ref<VezozEngine::GameObject> tickMark;

    protected:
        void OnBind(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::Object>& context) override;
        void OnSelectionChanged(bool selected) override;
    };

    // The sections of research records that tick and untick one by one.
    class TickListPanel : public SectionedListPanel<TickEntryView, ResearchItem>
    {
        MRT_CLASS(TickListPanel, SectionedListPanel)
    public:
        using Items = mrt::List<mrt::Ref<ResearchItem>>;

        mrt::Ref<ButtonWidget> confirmButton;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> costText;
        VezozEngine::Color normalCostColour{1, 1, 1, 1};

        virtual void OnItemAdded(const mrt::Ref<ResearchItem>& item) = 0;
        virtual void OnItemRemoved(const mrt::Ref<ResearchItem>& item) = 0;
        void OnEntrySelected(const mrt::Ref<TickEntryView>& view) override;
        void OnEntryDeselected(const mrt::Ref<TickEntryView>& view) override;
        virtual void OnConfirmClicked() = 0;

        void OnElementAwake() override;
        // The notification is taken off the queue, the game resumed and the
        // request's onDone run once, when the panel closes.
        void OnHidden() override;
        void OnBackRequested() override;
        void Update() override;

        static void Bind(mrt::ClassBuilder<TickListPanel>& c);

    protected:
        // The back key's step; the base's goes back to the game.
        virtual void OnBackKey() { OnBackRequested(); }
    };

    class FeatureBuildPanel final : public TickListPanel
    {
        MRT_CLASS(FeatureBuildPanel, TickListPanel)
    public:
        // The pages' categories, in page order.
        static constexpr int32_t kCategoryOrder[9] = {3, 4, 10, 2, 7, 0, 11, 6, 9};
        // Items of this kind are listed under game design whatever their category.
        static constexpr const char16_t* kDesignKind = u"design_tool";
        static constexpr const char16_t* kNameKey = u"engine_default_name";
        static constexpr const char16_t* kNameNote = u"engine name with its number";
        static constexpr const char16_t* kCostKey = u"engine_cost";
        static constexpr const char16_t* kConfirmKey = u"engine_confirm";

        FeatureBuildPanel();
        ~FeatureBuildPanel() override;

        // The rules' processor that offers the parts, and the record the
        // chosen parts are kept in for the game; both handed in by the
        // composition.
        mrt::Ref<WeeklyProcessor> featureSource;
        mrt::Ref<PendingChoices> pending;
        mrt::Ref<TextInputWidget> nameInput;
        mrt::Ref<Items> selection;

        int32_t CategoryOf(const ResearchItem* item) const;
        mrt::Ref<Items> ItemsOfCategory(int32_t category);
        double TotalCost() const;
        // The name an engine gets unless the player types one: the pattern with the engine's number.
        mrt::Ref<mrt::String> DefaultName() const;
        bool CanBuild() const;
        void UpdateCostAndConfirm();
        void StartBuild();

        void OnItemAdded(const mrt::Ref<ResearchItem>& item) override;
        void OnItemRemoved(const mrt::Ref<ResearchItem>& item) override;
        void OnConfirmClicked() override;
        void BuildSections() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<FeatureBuildPanel>& c);
    };
}
