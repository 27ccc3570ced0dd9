#include "game/ui/panels/AchievementToastPanel.h"

#include <algorithm>

#include "game/foundation/core/AchievementIdTable.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/lists/SimpleRows.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    AchievementToastPanel::AchievementToastPanel() : queue(mrt::New<mrt::List<mrt::Ref<AchievementEntry>>>()) {}

    void AchievementToastPanel::Enqueue(const mrt::Ref<AchievementEntry>& definition)
    {
        if (definition)
            queue->Add(definition);
    }

    void AchievementToastPanel::Dismiss()
    {
        isShowing = false;
        shown = nullptr;
        if (toast)
            toast->get_gameObject()->SetActive(false);
    }

    void AchievementToastPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        if (!toast)
            return;
        shownPosition = toast->get_anchoredPosition();
        if (const mrt::Ref<VE::RectTransform> clip = mrt::As<VE::RectTransform>(get_transform()))
        {
            const VE::Vector2 at = clip->get_anchoredPosition(), size = clip->get_sizeDelta(), pivot = clip->get_pivot();
            barFoot = -(at.y + size.y * (1 - pivot.y));
        }
        toast->get_gameObject()->SetActive(false);
        SetSlide(0);
    }

    bool AchievementToastPanel::IsStatusBarShown()
    {
        const mrt::Ref<PanelBase> bar = FindPanel(mrt::TypeOf<CompanyStatusBar>::Get());
        return bar && VE::Object::op_Implicit(bar) && bar->get_IsVisible();
    }

    void AchievementToastPanel::SetSlide(float amount)
    {
        if (!toast)
            return;
        // The clip's top at the bar's foot or, with no bar shown, at the top
        // edge; the toast rests as far below the clip's top either way (up in
        // the bar's place when there is none, clear of a card standing where
        // the screens start under the bar, such as the game end dialog's),
        // and its hidden place (the anchor, hanging from the clip's top) is
        // just above the clip.
        const float top = barFoot > 0 && !IsStatusBarShown() ? 0.0f : barFoot;
        if (const mrt::Ref<VE::RectTransform> clip = mrt::As<VE::RectTransform>(get_transform()))
        {
            const VE::Vector2 at = clip->get_anchoredPosition(), size = clip->get_sizeDelta(), pivot = clip->get_pivot();
            const VE::Vector2 offsetMax(at.x + size.x * (1 - pivot.x), at.y + size.y * (1 - pivot.y));
            if (offsetMax.y != -top)
                clip->set_offsetMax(VE::Vector2(offsetMax.x, -top));
        }
        const VE::Vector2 shown = shownPosition;
        const VE::Vector2 hidden = hiddenAnchor ? hiddenAnchor->get_anchoredPosition() : shown;
        toast->set_anchoredPosition(VE::Vector2::Lerp(hidden, shown, std::clamp(amount, 0.0f, 1.0f)));
    }

    void AchievementToastPanel::ShowNext()
    {
        if (isShowing)
        {
            TallowinCommonCore::Logger::For<AchievementToastPanel>()->Warning(mrt::Str(kAlreadyShowing));
            return;
        }
        if (queue->Count() == 0)
            return;
        const mrt::Ref<AchievementEntry> definition = (*queue)[0];
        isShowing = true;
        shown = definition;
        queue->RemoveAt(0);
        if (achievementView)
            achievementView->Show(definition);
        shownAt = VE::Time::get_realtimeSinceStartup();
        if (toast)
            toast->get_gameObject()->SetActive(true);
        if (sound)
            sound->Play(mrt::Str(kToastSound), kToastVolume, 0);
    }

    bool AchievementToastPanel::IsPlaceTaken()
    {
        // The final score and the yearly show's booking are state panels, not
        // registered ones: found in the scene, and only while a toast waits
        // or shows. The booking's card stands higher than the toast rests.
        if (!finalScore || !VE::Object::op_Implicit(finalScore))
            finalScore = VE::Object::FindObjectOfType<FinalScorePanel>();
        if (!booking || !VE::Object::op_Implicit(booking))
            booking = VE::Object::FindObjectOfType<YearlyEventBookingPanel>();
        const auto showing = [](const auto& panel) {
            return panel && VE::Object::op_Implicit(panel) && panel->get_gameObject()->get_activeInHierarchy();
        };
        return showing(finalScore) || showing(booking);
    }

    void AchievementToastPanel::Update()
    {
        PanelBase::Update();
        if ((isShowing || queue->Count() > 0) && IsPlaceTaken())
        {
            // Shown again whole once the place is free.
            if (isShowing)
            {
                if (shown)
                    queue->Insert(0, shown);
                Dismiss();
            }
            return;
        }
        if (!isShowing && queue->Count() > 0)
            ShowNext();
        if (!isShowing)
            return;
        const float fraction = duration > 0 ? (VE::Time::get_realtimeSinceStartup() - shownAt) / duration : 1.0f;
        SetSlide(slideCurve ? slideCurve->Evaluate(fraction) : 1.0f);
        if (fraction >= 1)
            Dismiss();
    }

    void AchievementToastPanel::Bind(mrt::ClassBuilder<AchievementToastPanel>& c)
    {
        c.Field("toast", &AchievementToastPanel::toast);
        c.Field("achievementView", &AchievementToastPanel::achievementView);
        c.Field("hiddenAnchor", &AchievementToastPanel::hiddenAnchor);
        c.Field("slideCurve", &AchievementToastPanel::slideCurve);
        c.Field("duration", &AchievementToastPanel::duration);
        c.Method("Update", &AchievementToastPanel::Update);
    }

    void AchievementToastAnswer::Show(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& unlocked)
    {
        if (!panel || !unlocked)
            return;
        for (const mrt::Ref<mrt::Object>& item : *unlocked)
        {
            if (const auto entry = mrt::As<AchievementEntry>(item))
                panel->Enqueue(entry);
            else if (const auto definition = mrt::As<Achievement>(item))
                // The medal by the same id as the achievements page's.
                panel->Enqueue(AchievementEntryView::EntryOf(*definition));
        }
    }

    void RegisterAchievementToastClasses(mrt::Assembly& assembly)
    {
        assembly.Register<AchievementToastPanel>("Game", "AchievementToastPanel");
        assembly.Register<AchievementToastAnswer>("Game", "AchievementToastAnswer");
    }
}
