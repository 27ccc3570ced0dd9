/*
 * Animates the counters and experience bars from time passed in by the caller. A start method
 * stores the range, resets its clock and raises a flag; Advance then adds the seconds, turns them
 * into progress from 0 to 1, draws the value in between and drops the flag at 1. Nothing moves
 * unless Advance is called. A bar's fade and fill have their own flags and clocks, so they may
 * overlap. Display parts that are not set are skipped while the tracked values still change.
 */
#include "game/ui/widgets/ReleaseWidgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/model/root/SoundService.h"
#include "game/model/staff/Character.h"
#include "game/ui/panels/ReleaseAwards.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // Progress of a run of `duration` after `elapsed`; a zero or
        // infinite step ends it.
        float Progress(float elapsed, float duration)
        {
            // Written as a negated comparison so that a NaN duration also ends the run; a test for
            // duration <= 0 would let it through. Passing infinite seconds to Advance therefore
            // jumps to the end.
            if (!(duration > 0) || !std::isfinite(elapsed))
                return 1.0f;
            return std::clamp(elapsed / duration, 0.0f, 1.0f);
        }
    }

    void StatCounterWidget::SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite)
    {
        if (icon)
            icon->set_sprite(sprite);
    }

    void StatCounterWidget::AnimateTo(double total, bool mark, float seconds)
    {
        target = total;
        withMark = mark;
        duration = seconds;
        elapsed = 0;
        // Calling this during a run restarts it from zero. Even with a duration of 0 the total
        // appears only at the next Advance, not here.
        running = true;
        if (recordMark)
            recordMark->SetActive(false);
        Show(0);
    }

    void StatCounterWidget::Show(double value)
    {
        // Keeps the exact value while the text is rounded down: 99.9 is stored but shown as 99.
        shown = value;
        if (countText)
            RtlTextSetter::SetCanvasText(countText, mrt::Str(std::to_string(static_cast<long long>(std::floor(value)))));
    }

    void StatCounterWidget::Advance(float seconds)
    {
        if (!running)
            return;
        elapsed += seconds;
        const float t = Progress(elapsed, duration);
        // Drawn before the end test, so the last step shows the full target, because progress is
        // then exactly 1.
        Show(target * t);
        if (t < 1)
            return;
        // Cleared before the mark and the sound, so later calls return at the top and the sound
        // plays once per run.
        running = false;
        if (!withMark)
            return;
        if (recordMark)
            recordMark->SetActive(true);
        // A service set on the widget wins over the running game's; with neither, the mark appears
        // silently.
        const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound();
        if (s)
            s->Play(mrt::Str(kRecordSound), kRecordVolume, 0);
    }

    void StatCounterWidget::Bind(mrt::ClassBuilder<StatCounterWidget>& c)
    {
        c.Field("countText", &StatCounterWidget::countText);
        c.Field("icon", &StatCounterWidget::icon);
        c.Field("recordMark", &StatCounterWidget::recordMark);
    }

    void ExperienceBarView::SetUp(const mrt::Ref<ExperienceAward>& award)
    {
        if (!award)
            return;
        if (nameText)
        {
            // A development area's name is its text key; a member's name is shown as it is.
            const mrt::Ref<mrt::String> name = award->displayName ? award->displayName : mrt::Str("");
            RtlTextSetter::SetCanvasText(nameText, TallowinCommonCore::Localization::Contains(name) ? TallowinCommonCore::Localization::Get(name) : name);
        }
        // Must be set before ShowFill, which counts the displayed level from this base.
        levelBase = static_cast<int32_t>(std::floor(award->levelBefore));
        // Stops a fill still running for an earlier award; otherwise the next Advance would
        // overwrite the starting state drawn below.
        filling = false;
        // The award gives progress in percent and the bar works in fractions: 40 becomes 0.4.
        ShowFill(award->progressBefore / 100);
    }

    void ExperienceBarView::ShowFill(double value)
    {
        fill = value;
        // Past a whole bar the level shown goes up and the bar starts again.
        const double whole = std::floor(std::max(0.0, value));
        // With a base level of 3, a value of 2.25 shows level 5 and a quarter-full bar. Exactly 1
        // shows level 4 with a full bar instead of an empty one, and a negative value shows level
        // 3 and an empty bar.
        levelShown = levelBase + static_cast<int32_t>(value >= 1 ? whole : 0);
        const double part = value >= 1 ? value - whole : std::max(0.0, value);
        if (fillImage)
            fillImage->set_fillAmount(static_cast<float>(part == 0 && value >= 1 ? 1.0 : part));
        if (levelText)
            RtlTextSetter::SetCanvasText(levelText, mrt::Str(std::to_string(levelShown)));
    }

    void ExperienceBarView::SetAlphaNow(float value)
    {
        // Ends a running fade; otherwise the next Advance would replace the value set here.
        fading = false;
        alpha = value;
        if (canvasGroup)
            SetAlpha(value);
    }

    void ExperienceBarView::FadeTo(float from, float to)
    {
        fadeFrom = from;
        fadeTo = to;
        fadeElapsed = 0;
        fading = true;
        // The starting alpha is applied at once, so the old one does not stay visible until the
        // first Advance.
        alpha = from;
        if (canvasGroup)
            SetAlpha(from);
    }

    void ExperienceBarView::AnimateFillTo(double fraction)
    {
        // Starts from the tracked value, which may be above 1, not from what the image shows. The
        // target counts whole bars too: going from 0.4 to 2.25 passes two level changes. A target
        // that is not finite falls back to the current fill, so the run ends where it began.
        fillFrom = fill;
        fillTarget = std::isfinite(fraction) ? fraction : fill;
        fillElapsed = 0;
        filling = true;
    }

    void ExperienceBarView::Advance(float seconds)
    {
        if (fading)
        {
            fadeElapsed += seconds;
            const float t = Progress(fadeElapsed, kFadeSeconds);
            alpha = fadeFrom + (fadeTo - fadeFrom) * t;
            if (canvasGroup)
                SetAlpha(alpha);
            // Updated after drawing, so the step that reaches the end is still shown.
            fading = t < 1;
        }
        if (filling)
        {
            fillElapsed += seconds;
            const float t = Progress(fillElapsed, kFillSeconds);
            ShowFill(fillFrom + (fillTarget - fillFrom) * t);
            filling = t < 1;
        }
    }

    void ExperienceBarView::Bind(mrt::ClassBuilder<ExperienceBarView>& c)
    {
        c.Field("nameText", &ExperienceBarView::nameText);
        c.Field("levelText", &ExperienceBarView::levelText);
        c.Field("fillImage", &ExperienceBarView::fillImage);
    }

    void StaffAwardView::SetCharacter(const mrt::Ref<Character>& character)
    {
        member = character;
        if (portrait)
            portrait->SetCharacter(character);
        if (nameText && character)
            RtlTextSetter::SetCanvasText(nameText, character->get_DisplayName() ? character->get_DisplayName() : mrt::Str(""));
    }

    void StaffAwardView::SetUp(const mrt::Ref<ExperienceAward>& award)
    {
        // The base set-up runs first and writes the award's name; a new character then replaces it
        // with its own. If the target is not a character, or is the one already held, the portrait
        // is left as it is.
        ExperienceBarView::SetUp(award);
        if (award)
            if (const auto character = mrt::As<Character>(award->target); character && character != member)
                SetCharacter(character);
    }

    void StaffAwardView::Bind(mrt::ClassBuilder<StaffAwardView>& c)
    {
        c.Field("portrait", &StaffAwardView::portrait);
    }

    void RegisterReleaseWidgetClasses(mrt::Assembly& assembly)
    {
        assembly.Register<StatCounterWidget>("Game", "StatCounterWidget");
        assembly.Register<ExperienceBarView>("Game", "ExperienceBarView");
        assembly.Register<StaffAwardView>("Game", "StaffAwardView");
    }
}
