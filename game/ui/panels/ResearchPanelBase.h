#pragma once

// What the two research panels share: their list of research entries in
// sections, the confirm button that starts the selection and closes, and the
// close that lets the selection go and finishes the notification.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/widgets/SectionedListPanel.h"

namespace Game
{
    // Each panel's scene names its own row: the research choice shows what a
    // research costs, the staff research the member's actions with their
    // requirements.
    using ResearchSelectionPanel = SectionedListPanel<ResearchRowBase, ResearchItem>;

    class ResearchPanelBase : public ResearchSelectionPanel
    {
        MRT_CLASS(ResearchPanelBase, ResearchSelectionPanel)
    public:
        mrt::Ref<ButtonWidget> confirmButton;

        // Starts the selection and closes, through the button lock.
        virtual void OnConfirmClicked();
        void ApplyAndClose();
        // The selection is let go, then the notification is finished.
        void RequestClose() override;

        void OnElementAwake() override;
        // The status bar docks over the panel, so that the cash the rows ask
        // for shows (and flashes when a row asks for more than it holds).
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<ResearchPanelBase>& c);

    protected:
        // The language key of the confirm caption.
        virtual const char16_t* ConfirmKey() const = 0;
    };

    void RegisterResearchPanelBaseClasses(mrt::Assembly& assembly);
}
