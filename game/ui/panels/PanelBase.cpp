/*
 * Wakes a panel in a fixed order, then serves its clicks, language changes, visibility and outside
 * taps. Wake-up finds the companions and fixed widgets through one type table shared by the
 * panels, so a slot has to be filled before a panel that needs it wakes. The close button ends in
 * a screen transition, whereas the background button runs the back action, which does nothing in
 * the base. Hide times link panels: the outside-tap test of one reads how long ago the blocking
 * panel was hidden.
 */
#include "game/ui/panels/PanelBase.h"

#include <atomic>

#include "game/flow/PanelServices.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/GameInputModule.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/foundation/ui/TouchInput.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/model/data/SaveConversion.h"
#include "game/flow/AppRoot.h"
#include "game/model/DirectorSeams.h"
#include "game/model/root/LanguageChanges.h"
#include "game/model/root/SoundService.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Layout/CanvasScaler.h"

namespace Game
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    namespace
    {

        // The one clock behind hiddenAt; its writers and get_TimeSinceHidden have to read the same
        // one, or the difference means nothing.
        float RealTimeNow() { return VE::Time::get_realtimeSinceStartup(); }

        mrt::Ref<PanelBase::Widget> FindFixedWidget(VE::Component& owner, mrt::ClassInfo* type)
        {
            if (!type)
                return nullptr;
            return mrt::Cast<PanelBase::Widget>(owner.get_gameObject()->GetComponentInChildren(type->GetTypeObject(), false));
        }
    }

    // Built on first use, so it can be filled however early the UI is set up. Callers get a
    // reference and change the table for every panel.
    PanelBase::FixedTypes& PanelBase::Types()
    {
        static FixedTypes s_Types;
        return s_Types;
    }

    namespace
    {
        // Only ever grows: destroying a panel does not lower it. Being atomic, it loses no step
        // when two threads make panels at once.
        std::atomic<uint64_t> s_PanelsMade{0};
    }

    PanelBase::MadeMark::MadeMark() { s_PanelsMade.fetch_add(1, std::memory_order_relaxed); }

    // Written out because a defaulted copy would count nothing. Assignment makes no new panel, so
    // it stays defaulted.
    PanelBase::MadeMark::MadeMark(const MadeMark&) { s_PanelsMade.fetch_add(1, std::memory_order_relaxed); }

    uint64_t PanelBase::MadeCount() { return s_PanelsMade.load(std::memory_order_acquire); }

    // Until wake-up the panel reads as hidden long ago: at 30 seconds, 30 - (-3.4e38) is still
    // about 3.4e38, far beyond the 0.5 second grace.
    PanelBase::PanelBase() : hiddenAt(kLowestTime) {}

    // Also false when a parent object is inactive, even if the panel itself is switched on.
    bool PanelBase::get_IsVisible() { return get_gameObject()->get_activeInHierarchy(); }

    void PanelBase::SetVisible(bool visible)
    {
        // Has to come before SetActive, after which the panel no longer reads as visible. Hiding a
        // hidden panel keeps the old time, so repeats do not stretch the grace period.
        if (get_IsVisible() && !visible)
            hiddenAt = RealTimeNow();
        get_gameObject()->SetActive(visible);
    }

    float PanelBase::get_TimeSinceHidden() { return RealTimeNow() - hiddenAt; }

    bool PanelBase::get_HasBackgroundButton() { return IsLive(backgroundButton); }

    // Caches the scaler but looks again whenever the cached one is not live, so a destroyed scaler
    // is replaced and a panel without one searches on each call.
    mrt::Ref<VUI::CanvasScaler> PanelBase::get_scaler()
    {
        if (!IsLive(scaler))
        {
            const mrt::Ref<VE::RectTransform> rect = get_RectTransform();
            scaler = IsLive(rect) ? rect->GetComponent<VUI::CanvasScaler>() : nullptr;
        }
        return scaler;
    }

    void PanelBase::RequestClose()
    {
        // Tested before the sound, so a refused close makes no click. Without an appRoot nothing
        // counts as blocked and the close goes on.
        if (appRoot && appRoot->IsInputBlocked())
            return;
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        RunScreenTransition(mrt::Str(UiStates::kInGame));
    }

    void PanelBase::OnLanguageChanged()
    {
        if (!mrt::String::IsNullOrEmpty(titleKey))
            UiHelpers::SetChildTextLocalized(mrt::Ref<VE::Component>(this), titleKey);
    }

    void PanelBase::SetCompanionPanelsVisible(bool visible)
    {
        // Returns before the flags are touched, so a hide made while suppressed leaves nothing for
        // a later show to bring back.
        if (AppRoot::IsPresentationSuppressed())
            return;
        const auto apply = [visible](const mrt::Ref<PanelBase>& companion, bool& hid) {
            if (!IsLive(companion))
                return;
            if (!visible)
            {
                // Or-ed because a second hide finds the companion already off: a plain assignment
                // would turn true into false, and the next show would leave it hidden. It must be
                // read before SetVisible(false).
                hid = hid || companion->get_IsVisible();
                companion->SetVisible(false);
            }
            else if (hid)
            {
                hid = false;
                companion->SetVisible(true);
            }
        };
        apply(companionA, m_HidCompanionA);
        apply(companionB, m_HidCompanionB);
    }

    void PanelBase::OnCloseButtonClicked() { RequestClose(); }

    void PanelBase::OnBackgroundButtonClicked() { OnBackRequested(); }

    mrt::Ref<IRunningGame> PanelBase::RootRunningGame() const { return appRoot ? mrt::Ref<IRunningGame>(appRoot->Director) : nullptr; }

    mrt::Ref<PanelBase> PanelBase::FindPanel(mrt::ClassInfo* type)
    {
        if (!type || !appRoot || !appRoot->Panels)
            return nullptr;
        const mrt::Ref<mrt::Object> found = appRoot->Panels->FindPanel(type);
        return found ? mrt::Cast<PanelBase>(found) : nullptr;
    }

    // Only reports; wake-up goes on, and the base checks each of these references again where it
    // uses it.
    void PanelBase::ReportMissingReferences()
    {
        const std::string where = mrt::ToUtf8(get_gameObject()->get_name());
        const auto missing = [&](const char* field) {
            get_logger()->Error(mrt::Str(("Panel '" + where + "' has no " + field + " set; it must be set before the panel wakes.").c_str()));
        };
        if (!appRoot)
            missing("appRoot");
        if (!reporter)
            missing("reporter");
        if (!sound)
            missing("sound");
    }

    void PanelBase::OnElementAwake()
    {
        CommonUIElement::OnElementAwake();
        ReportMissingReferences();
        const FixedTypes& types = Types();
        // These go through appRoot's panel registry, so without an appRoot both companions stay
        // null and SetCompanionPanelsVisible does nothing.
        companionA = FindPanel(types.companionA);
        companionB = FindPanel(types.companionB);
        if (appRoot)
            ListenToLanguageChanges(*appRoot, m_LanguageHandler, this, &PanelBase::LanguageChanged);
        // From here on a panel that was never shown counts as just hidden: a blocking panel that
        // woke 0.3 seconds ago still holds off outside taps.
        hiddenAt = RealTimeNow();
        extraWidget = FindFixedWidget(*this, types.extraWidget);
        if (IsLive(extraWidget))
        {
            // A header keeps its title; only its back button waits for a
            // panel that offers a way back.
            if (const mrt::Ref<PanelHeader> header = mrt::As<PanelHeader>(extraWidget))
                WidgetExtensions::SetVisible(header, false);
            else
                UiHelpers::SetVisible(extraWidget, false);
        }
        // A button set in the scene wins; the type table is only the fallback.
        if (!IsLive(backgroundButton))
            backgroundButton = FindFixedWidget(*this, types.backgroundButton);
        if (IsLive(backgroundButton))
        {
            if (const mrt::Ref<VUI::Button> button = backgroundButton->GetComponent<VUI::Button>(); IsLive(button))
            {
                // The prefab's own listeners go: the panel decides what the background does.
                button->set_onClick(mrt::New<VUI::Button::ButtonClickedEvent>());
                // The listener must not keep the panel alive; a click after the panel is gone does
                // nothing.
                mrt::WeakRef<PanelBase> self{mrt::Ref<PanelBase>(this)};
                button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([self] {
                    if (const mrt::Ref<PanelBase> panel = self.Lock())
                        panel->OnBackgroundButtonClicked();
                }));
            }
        }
        // A panel inside a scaled canvas has no scaler of its own.
        if (const mrt::Ref<VUI::CanvasScaler> own = get_scaler(); IsLive(own))
            CanvasScalerFit::Fit(own);
        // A virtual call, so the texts of an override go up at wake-up too, without waiting for a
        // language change.
        OnLanguageChanged();
        if (IsLive(closeButton))
        {
            mrt::WeakRef<PanelBase> self{mrt::Ref<PanelBase>(this)};
            closeButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<PanelBase> panel = self.Lock())
                    panel->OnCloseButtonClicked();
            }));
        }
    }

    void PanelBase::LanguageChanged()
    {
        // The notice may come when the engine object is destroyed but this one still exists; the
        // texts must not be touched then.
        if (IsLive(mrt::Ref<VE::Object>(this)))
            OnLanguageChanged();
    }

    void PanelBase::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        CommonUIElement::OnShown(argument);
        outsideTapCount = 0;
        // A finger already down, such as the one that opened the panel, has to lift before any tap
        // counts.
        touchHeldSinceShown = TouchInput::IsTouching();
        if (reporter)
            reporter->Report(mrt::Ref<mrt::Object>(this), mrt::Str(kShownReport));
    }

    void PanelBase::OnHidden()
    {
        CommonUIElement::OnHidden();
        if (reporter)
            reporter->Report(mrt::Ref<mrt::Object>(this), mrt::Str(kHiddenReport));
    }

    bool PanelBase::IsOutsideTap()
    {
        if (!AppRoot::IsPresentationSuppressed())
        {
            const mrt::Ref<PanelBase> blocking = FindPanel(Types().blockingPanel);
            // Hidden at 10.0, the blocking panel still swallows a tap at 10.4 but not one at 10.6.
            // This keeps the tap that closed it from also counting here.
            if (IsLive(blocking) && (blocking->get_IsVisible() || blocking->get_TimeSinceHidden() <= kBlockingPanelGraceSeconds))
                return false;
        }
        // No live event system or input module throws instead of answering false, so a panel that
        // sees a tap released needs both. The module must also be a GameInputModule for the cast
        // below.
        const mrt::Ref<VUI::EventSystem> system = VUI::EventSystem::get_current();
        if (!IsLive(system))
            mrt::ThrowNullReference();
        const mrt::Ref<VUI::BaseInputModule> module = system->get_currentInputModule();
        if (!IsLive(module))
            mrt::ThrowNullReference();
        const mrt::Ref<VUI::PointerEventData> pointer = mrt::Cast<GameInputModule>(module)->GetPointerData();
        if (!pointer)
            return false;
        const mrt::Ref<VE::GameObject> over = pointer->pointerCurrentRaycast.get_gameObject();
        // Asks only the object hit, not its parents: a label inside a button needs a Button of its
        // own to count as one.
        const bool overButton = IsLive(over) && IsLive(over->GetComponent<VUI::Button>());
        if (!overButton && get_TimeSinceShown() > kOutsideTapDelaySeconds)
            return true;
        // Reached over a button or within 0.1 seconds of the show. With presentation suppressed
        // such a tap counts as outside all the same.
        return AppRoot::IsPresentationSuppressed();
    }

    void PanelBase::Update()
    {
        const bool touching = TouchInput::IsTouching();
        // Only in the frame in which a touch that began while the panel
        // showed is lifted.
        if (!touchHeldSinceShown && !touching && wasTouching)
        {
            if (IsOutsideTap())
            {
                // Raised before the call, so the first tap after a show hands over 1.
                ++outsideTapCount;
                OnOutsideTap(outsideTapCount);
            }
            // Asked again: the check and the tap's handler ran code.
            wasTouching = TouchInput::IsTouching();
        }
        else
            wasTouching = touching;
        // Cleared after the test above, so the frame in which the opening touch lifts is still
        // skipped. Clearing it earlier would turn that release into an outside tap.
        if (!wasTouching)
            touchHeldSinceShown = false;
    }

    void PanelBase::Bind(mrt::ClassBuilder<PanelBase>& c)
    {
        c.Field("appRoot", &PanelBase::appRoot);
        c.Field("titleKey", &PanelBase::titleKey);
        c.Field("closeButton", &PanelBase::closeButton);
        c.Field("backgroundButton", &PanelBase::backgroundButton);
        c.Field("hiddenAt", &PanelBase::hiddenAt);
        c.Method("Update", &PanelBase::Update);
        c.Method("RequestClose", &PanelBase::RequestClose);
        c.Method("OnBackRequested", &PanelBase::OnBackRequested);
        c.Method("OnOutsideTap", &PanelBase::OnOutsideTap);
        c.Method("OnLanguageChanged", &PanelBase::OnLanguageChanged);
        c.Method("SetVisible", &PanelBase::SetVisible);
        c.Method("get_IsVisible", &PanelBase::get_IsVisible);
        c.Method("OnCloseButtonClicked", &PanelBase::OnCloseButtonClicked);
        c.Method("OnBackgroundButtonClicked", &PanelBase::OnBackgroundButtonClicked);
    }

    void RegisterPanelBaseClasses(mrt::Assembly& assembly) { assembly.Register<PanelBase>("Game", "PanelBase"); }
}
