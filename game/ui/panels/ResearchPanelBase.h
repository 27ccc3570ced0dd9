#pragma once

// What the two research panels share: their list of research entries in
// sections, the confirm button that starts the selection and closes, and the
// close that lets the selection go and finishes the notification.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/widgets/SectionedListPanel.h"

namespace Game
{
    using ResearchSelectionPanel = SectionedListPanel<ResearchEntryView, ResearchItem>;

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
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<ResearchPanelBase>& c);

    protected:
        // The language key of the confirm caption.
        virtual const char16_t* ConfirmKey() const = 0;
    };

    void RegisterResearchPanelBaseClasses(mrt::Assembly& assembly);
}
