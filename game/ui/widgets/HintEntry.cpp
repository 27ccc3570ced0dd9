/*
 * Shows one hint record and runs the info bubble beside it. SetRecord stores the record and passes
 * it to Fill, which writes the text, matches the kind and switches on the fitting variant through
 * SelectVariant. Start wires the info button to ShowInfo, which opens the bubble and starts a
 * delayed close. ShowInfo, that delayed close and OnDisable share infoRoutine: nonzero means the
 * bubble was opened and its close is still pending. A picture hint needs assets set before Fill
 * runs, or it gets no sprite.
 */
#include "game/ui/widgets/HintEntry.h"

#include <array>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/GameUiController.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::LogCategory;
    using namespace PageTexts;

    namespace
    {
        // A null text matches no literal, so callers can pass record fields without testing them
        // first.
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* literal) { return text && text->View() == literal; }

        // The three categories' tints, in the order of kHintCategories.
        constexpr std::array<VE::Color, 3> kCategoryColours = {VE::Color(0.95f, 0.55f, 0.2f, 1.0f), VE::Color(0.25f, 0.6f, 0.95f, 1.0f),
                                                               VE::Color(0.35f, 0.75f, 0.35f, 1.0f)};
    }

    void HintEntryRecord::Bind(mrt::ClassBuilder<HintEntryRecord>& c)
    {
        c.Field("kind", &HintEntryRecord::kind);
        c.Field("pictureName", &HintEntryRecord::pictureName);
        c.Field("text", &HintEntryRecord::text);
        c.Field("category", &HintEntryRecord::category);
    }

    mrt::Ref<TallowinCommonCore::Logger> HintEntry::Log()
    {
        // Made on first use; a logger already put in the field is kept.
        if (!logger)
            logger = TallowinCommonCore::Logger::For<HintEntry>();
        return logger;
    }

    void HintEntry::Start()
    {
        if (IsLive(infoBubble))
            infoBubble->get_gameObject()->SetActive(false);
        if (IsLive(infoButton))
        {
            // The click handler holds the entry weakly, so the button does not keep its own entry
            // alive. A click that arrives after the entry is gone finds an empty lock and does
            // nothing.
            const mrt::WeakRef<HintEntry> self(mrt::RefTo(this));
            infoButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<HintEntry> entry = self.Lock())
                    entry->ShowInfo();
            }));
        }
        if (IsLive(categoryVariant))
            categoryVariant->SetText(mrt::String::Empty());
    }

    void HintEntry::SetRecord(const mrt::Ref<HintEntryRecord>& value)
    {
        record = value;
        Fill(value);
    }

    VE::Color HintEntry::CategoryColour(const mrt::Ref<mrt::String>& category)
    {
        // The index found in kHintCategories is used directly in kCategoryColours, so both arrays
        // must keep the same order and length. A match on the second category gives i = 1 and the
        // tint (0.25, 0.6, 0.95). Null matches nothing and ends in the logged white below.
        for (size_t i = 0; i < kHintCategories.size(); ++i)
            if (Is(category, kHintCategories[i]))
                return kCategoryColours[i];
        Log()->ErrorMessage(LogCategory::Tables, mrt::Str(kUnknownCategoryError) + (category ? category : mrt::String::Empty()));
        return VE::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // A null record is logged and leaves the text and look of the previous one in place. A kind
    // that matches none of the four tests changes the text but not the variant.
    void HintEntry::Fill(const mrt::Ref<HintEntryRecord>& value)
    {
        if (!value)
        {
            Log()->ErrorMessage(LogCategory::General, mrt::Str(kNoHintRecordError));
            return;
        }
        if (IsLive(text))
            VE::TextMesh::RtlTextSetter::SetCanvasText(text, value->text ? value->text : mrt::String::Empty());
        if (Is(value->kind, kHintKindPicture))
        {
            SelectVariant(iconVariant);
            if (IsLive(iconVariant))
            {
                // The sprite is looked up by id, built from the shared prefix and the record's
                // picture name. Without a lookup the variant is handed a null sprite, which
                // replaces the picture of the hint before.
                const mrt::Ref<mrt::String> name = mrt::Str(kHintPicturePrefix) + (value->pictureName ? value->pictureName : mrt::String::Empty());
                iconVariant->SetIconSprite(assets ? mrt::As<VE::Sprite>(assets->FindById(name)) : nullptr);
            }
        }
        else if (Is(value->kind, kHintKindBadgeA))
            SelectVariant(badgeVariantA);
        else if (Is(value->kind, kHintKindCategory))
        {
            SelectVariant(categoryVariant);
            if (IsLive(categoryVariant))
            {
                const mrt::Ref<mrt::String> id = value->category ? value->category : mrt::String::Empty();
                categoryVariant->SetText(StaticHelpers::LocaGet(mrt::Str(kHintCategoryNamePrefix) + id));
                const VE::Color colour = CategoryColour(value->category);
                if (const auto label = categoryVariant->get_label(); IsLive(label))
                    label->set_Color(colour);
            }
        }
        else if (Is(value->kind, kHintKindBadgeB))
            SelectVariant(badgeVariantB);
    }

    // Goes over all four variants on each call, so the one shown before is switched off without
    // being remembered. With badgeVariantA chosen, the second is activated and the other three are
    // deactivated. A null or dead choice hides every live variant.
    void HintEntry::SelectVariant(const mrt::Ref<VE::Component>& chosen)
    {
        // The variants have different widget types; held as their common base they can be compared
        // by identity with the chosen one.
        const mrt::Ref<VE::Component> variants[] = {iconVariant, badgeVariantA, badgeVariantB, categoryVariant};
        const bool chosenLive = IsLive(chosen);
        for (const mrt::Ref<VE::Component>& v : variants)
            if (IsLive(v))
                v->get_gameObject()->SetActive(chosenLive && v.Get() == chosen.Get());
    }

    void HintEntry::ShowInfo()
    {
        // A pending close blocks a second opening, so repeated taps neither restart the fade nor
        // lengthen the display.
        if (infoRoutine != 0 || !IsLive(infoBubble))
            return;
        infoBubble->get_gameObject()->SetActive(true);
        infoBubble->FadeBetween(0.0f, 1.0f);
        // Each opening takes a fresh number, because a delay already started is not cancelled. Say
        // opening 1 is cut short by a disable and the entry is opened again as 2: when the first
        // delay ends it carries 1, sees infoRoutine at 2 and returns, so the second bubble keeps
        // its full time.
        const int32_t routine = ++lastRoutine;
        infoRoutine = routine;
        const mrt::WeakRef<HintEntry> self(mrt::RefTo(this));
        // On the game's scaled clock: a paused game keeps the bubble open.
        TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([self, routine] {
                                        const mrt::Ref<HintEntry> entry = self.Lock();
                                        // Tests the entry before reading its field, since the lock
                                        // may have come back empty. A different number means this
                                        // close belongs to an earlier opening.
                                        if (!IsLive(entry) || entry->infoRoutine != routine)
                                            return;
                                        if (IsLive(entry->infoBubble))
                                            entry->infoBubble->get_gameObject()->SetActive(false);
                                        // Cleared even when the bubble itself is gone; while it
                                        // stays nonzero, ShowInfo refuses to open.
                                        entry->infoRoutine = 0;
                                    }),
                                    infoSeconds);
    }

    void HintEntry::OnDisable()
    {
        if (infoRoutine == 0)
            return;
        // Zero makes the pending delay stale: its number is at least 1, so it no longer matches
        // when it fires. lastRoutine is left alone, which keeps the next opening's number
        // different from the old one.
        infoRoutine = 0;
        if (IsLive(infoBubble))
            infoBubble->get_gameObject()->SetActive(false);
    }

    void HintEntry::Bind(mrt::ClassBuilder<HintEntry>& c)
    {
        // Only these fields can be reached by name. The logger and record are not among them: Log
        // makes the first and SetRecord stores the second.
        c.Field("coroutineHost", &HintEntry::coroutineHost);
        c.Field("text", &HintEntry::text);
        c.Field("iconVariant", &HintEntry::iconVariant);
        c.Field("badgeVariantA", &HintEntry::badgeVariantA);
        c.Field("badgeVariantB", &HintEntry::badgeVariantB);
        c.Field("categoryVariant", &HintEntry::categoryVariant);
        c.Field("infoBubble", &HintEntry::infoBubble);
        c.Field("infoButton", &HintEntry::infoButton);
        c.Field("infoSeconds", &HintEntry::infoSeconds);
        c.Method("Start", &HintEntry::Start);
        c.Method("OnDisable", &HintEntry::OnDisable);
    }

    void RegisterHintEntryClasses(mrt::Assembly& a)
    {
        a.Register<HintEntryRecord>("Game", "HintEntryRecord");
        a.Register<HintEntry>("Game", "HintEntry");
    }
}
