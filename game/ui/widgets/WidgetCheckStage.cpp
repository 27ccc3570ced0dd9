/*
 * Update moves the stage through three states: hidden, shown but not wired, and wired, with bound
 * marking the last. Showing the stage ends that Update, so the wiring waits for a later call.
 * After that Update has nothing left to do for the stage, and clicks reach OnBackClicked through
 * the handler given to the header's back button.
 */
#include "game/ui/widgets/WidgetCheckStage.h"

#include "game/flow/AppRoot.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    void WidgetCheckStage::Update()
    {
        // Comes before the early returns, so the delays advance even while no stage is set or the
        // stage is hidden.
        if (!TallowinCommonCore::GenericSingleton<AppRoot>::get_Instance())
            AppRoot::StepFrameDelays();
        if (!stage)
            return;
        if (!stage->get_activeSelf())
        {
            if (VE::Input::GetKeyDown(VE::KeyCode::Escape))
                stage->SetActive(true);
            return;
        }
        if (bound)
            return;
        // A frame after the stage shows: its widgets have woken and found their parts.
        if (!header || !header->get_BackButton())
            mrt::ThrowNullReference();
        WidgetExtensions::SetVisible(header, true);
        // The handler holds only a weak reference, so it does not keep this object alive, and a
        // click after the object is gone does nothing.
        const mrt::WeakRef<WidgetCheckStage> self(mrt::Ref<WidgetCheckStage>(this));
        header->get_BackButton()->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<WidgetCheckStage> alive = self.Lock())
                alive->OnBackClicked();
        }));
        // Set last, so a throw above leaves the stage unwired and the next Update tries again. It
        // is not reset here, so hiding and showing the stage again adds no second handler.
        bound = true;
    }

    void WidgetCheckStage::OnBackClicked()
    {
        // Counted before the typewriter is checked, so a click counts even when no typewriter is
        // set.
        ++clicks;
        if (typewriter)
            typewriter->StartWithDefaultSpeed(typedText, nullptr);
    }

    void WidgetCheckStage::ShowLayoutCases()
    {
        if (layoutCases)
            layoutCases->SetActive(true);
    }

    void WidgetCheckStage::Bind(mrt::ClassBuilder<WidgetCheckStage>& c)
    {
        c.Field("stage", &WidgetCheckStage::stage);
        c.Field("header", &WidgetCheckStage::header);
        c.Field("typewriter", &WidgetCheckStage::typewriter);
        c.Field("typedText", &WidgetCheckStage::typedText);
        c.Field("layoutCases", &WidgetCheckStage::layoutCases);
        c.Method("ShowLayoutCases", &WidgetCheckStage::ShowLayoutCases);
        c.Method("Update", &WidgetCheckStage::Update);
    }

    void RegisterWidgetCheckStageClasses(mrt::Assembly& a) { a.Register<WidgetCheckStage>("Game", "WidgetCheckStage"); }
}
