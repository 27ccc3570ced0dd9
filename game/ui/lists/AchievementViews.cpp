/*
 * Fills achievement entries and drives a number that counts up to its target. The achievement view
 * turns a definition's keys into two localized texts and its icon id into a medal sprite, while
 * the lock state arrives by a separate call that changes only the icon's material. The counter
 * hands two callbacks to a scheduled tween: one writes the rounded number, the other reveals the
 * marks and plays their sound. Both hold the entry weakly, so a running count does not keep it
 * alive.
 */
#include "game/ui/lists/AchievementViews.h"

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/root/SoundService.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/ListTexts.h"
#include "game/ui/lists/RunningGame.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;
    using WidgetParts::Required;

    void AchievementEntry::Bind(mrt::ClassBuilder<AchievementEntry>& c)
    {
        c.Field("iconId", &AchievementEntry::iconId);
        c.Field("nameKey", &AchievementEntry::nameKey);
        c.Field("descriptionKey", &AchievementEntry::descriptionKey);
    }

    // Leaves the icon's material alone, so SetUnlocked must be called as well when the new
    // definition has another lock state.
    void AchievementView::Show(const mrt::Ref<AchievementEntry>& definition)
    {
        const AchievementEntry& shown = Required(definition);
        RtlTextSetter::SetCanvasText(nameText, StaticHelpers::LocaGetWithNote(shown.nameKey, mrt::Str(ListTexts::kAchievementNameNote)));
        RtlTextSetter::SetCanvasText(descriptionText,
                                     StaticHelpers::LocaGetWithNote(shown.descriptionKey, mrt::Str(ListTexts::kAchievementDescriptionNote)));
        // The result is set even when it is null, so a view shown again does not keep the medal of
        // its previous definition.
        Required(icon).set_sprite(FindMedal(shown.iconId));
    }

    mrt::Ref<VE::Sprite> AchievementView::FindMedal(const mrt::Ref<mrt::String>& iconId)
    {
        // The settings' medals by their clean names; a medal they do not
        // hold, and screens without the settings, take their lookup's.
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
            if (const mrt::Ref<VE::Sprite> medal = settings->FindByCleanName(iconId))
                return medal;
        // Reached without settings and also when the settings lack this medal. The lookup can
        // still be null after the fill, hence the test below.
        RunningGame::Fill(assets, RunningGame::Sprites());
        return assets ? mrt::As<VE::Sprite>(assets->FindById(iconId)) : nullptr;
    }

    void AchievementView::SetUnlocked(bool unlocked) { Required(icon).set_material(unlocked ? unlockedMaterial : lockedMaterial); }

    void AchievementView::Bind(mrt::ClassBuilder<AchievementView>& c)
    {
        c.Field("nameText", &AchievementView::nameText);
        c.Field("descriptionText", &AchievementView::descriptionText);
        c.Field("icon", &AchievementView::icon);
        c.Field("unlockedMaterial", &AchievementView::unlockedMaterial);
        c.Field("lockedMaterial", &AchievementView::lockedMaterial);
        c.Method("SetUnlocked", &AchievementView::SetUnlocked, {"unlocked"});
    }

    // Plain digits without grouping: 12500 is written as "12500".
    void CountUpEntry::SetCount(int32_t n) { Required(countText).set_Text(mrt::Str(std::to_string(n))); }

    void CountUpEntry::SetMarksVisible(bool visible)
    {
        Required(markA).SetActive(visible);
        Required(markB).SetActive(visible);
    }

    void CountUpEntry::SetIcon(const mrt::Ref<VE::Sprite>& sprite) { Required(icon).set_sprite(sprite); }

    void CountUpEntry::StartCountUp(double target, bool withMarks, Easing easing, float duration)
    {
        // Marks left from an earlier count must go first; they come back only through OnCountDone.
        SetMarksVisible(false);
        // One flag per entry, read when a count ends and not when it starts. A second count
        // started without marks therefore also takes them from a first one still running.
        showMarks = withMarks;
        const mrt::WeakRef<CountUpEntry> self(mrt::Ref<CountUpEntry>(this));
        // A float holds each whole number exactly only up to 16777216, so a target of 16777217
        // ends as 16777216.
        const float to = static_cast<float>(target);
        // The tween runs the share of the way, the easing shapes it.
        auto step = FloatAction::FromCallable([self, easing, to](float t) {
            // The lock covers an entry already freed, the engine's own test one that was destroyed
            // but is still referenced. For a target of 200, t = 0.25 gives 50 without an easing,
            // and 20 with one that returns 0.1 there.
            if (const mrt::Ref<CountUpEntry> entry = self.Lock(); VE::Object::op_Implicit(entry))
                entry->OnCountStep(to * (easing ? easing(t) : t));
        });
        auto done = DoneAction::FromCallable([self] {
            if (const mrt::Ref<CountUpEntry> entry = self.Lock(); VE::Object::op_Implicit(entry))
                entry->OnCountDone();
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, done, 0.0f, 1.0f, duration, 0.0f));
    }

    void CountUpEntry::OnCountStep(float value) { SetCount(VE::Mathf::RoundToInt(value)); }

    void CountUpEntry::OnCountDone()
    {
        if (!showMarks)
            return;
        SetMarksVisible(true);
        // The entry's own sound service goes before the running game's. With neither, the marks
        // still appear, just silently.
        const mrt::Ref<ISoundService> player = sound ? sound : RunningGame::Sound();
        if (player)
            player->Play(mrt::Str(kMarksSound), kMarksVolume, 0);
    }

    void CountUpEntry::Bind(mrt::ClassBuilder<CountUpEntry>& c)
    {
        c.Field("countText", &CountUpEntry::countText);
        c.Field("markA", &CountUpEntry::markA);
        c.Field("markB", &CountUpEntry::markB);
        c.Field("icon", &CountUpEntry::icon);
        c.Field("showMarks", &CountUpEntry::showMarks);
        c.Method("SetCount", &CountUpEntry::SetCount, {"n"});
        c.Method("SetMarksVisible", &CountUpEntry::SetMarksVisible, {"visible"});
    }

    void RegisterAchievementViewClasses(mrt::Assembly& a)
    {
        a.Register<AchievementEntry>("Game", "AchievementEntry");
        a.Register<AchievementView>("Game", "AchievementView");
        a.Register<CountUpEntry>("Game", "CountUpEntry");
    }
}
