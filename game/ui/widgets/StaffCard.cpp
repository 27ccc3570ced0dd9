/*
 * Fills one card from either a Character or an ApplicantRecord. Both paths meet in SetValues for
 * the texts and SetPortraitMode for the picture; the member path then adds the face and the fire
 * button's click. Salary is written on its own path, through ShowSalary or SetSalary. The Signal
 * methods change a skill text's colour and shake it, then put back the colour CacheColours saved,
 * so CacheColours has to run before the first signal. Settings, sprites, level scale and shake
 * host each have a fallback when none is set on the card.
 */
#include "game/ui/widgets/StaffCard.h"

#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/ui/lists/RunningGame.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffSeams.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::MTX_TextBase;
    using VE::TextMesh::RtlTextSetter;

    using WidgetParts::Required;

    namespace
    {
        mrt::Ref<mrt::String> CardTextKey(const char16_t* key) { return mrt::Str(std::u16string_view(key)); }
        // Skills are fractions of 1 and read as points out of 500, rounded down: 0.5 gives "250",
        // and 0.125 gives 62.5 and so "62".
        mrt::Ref<mrt::String> FlooredPoints(double fraction) { return mrt::Str(std::to_string(StaticHelpers::FloorToInt(fraction * 500.0))); }
    }

    void ApplicantRecord::Bind(mrt::ClassBuilder<ApplicantRecord>& c)
    {
        // The registered names are separate strings, so renaming a member does not rename its
        // entry here.
        c.Field("name", &ApplicantRecord::name);
        c.Field("levelValue", &ApplicantRecord::levelValue);
        c.Field("skillTwo", &ApplicantRecord::skillTwo);
        c.Field("skillOne", &ApplicantRecord::skillOne);
        c.Field("skillFour", &ApplicantRecord::skillFour);
        c.Field("skillThree", &ApplicantRecord::skillThree);
        c.Field("salary", &ApplicantRecord::salary);
        c.Field("silhouetteKind", &ApplicantRecord::silhouetteKind);
    }

    StaffCard::StaffCard() { logger = TallowinCommonCore::Logger::For<StaffCard>(); }

    // Throws when neither the card nor the running game has settings, so callers use the result
    // unchecked. Sprites() differs: its callers test for null and fall back to the art already on
    // the card.
    mrt::Ref<GameConfig> StaffCard::Assets() const
    {
        mrt::Ref<GameConfig> config = assets ? assets : RunningGame::RootSettings();
        if (!config)
            mrt::ThrowNullReference();
        return config;
    }

    // Takes the colours the restore methods write back later. Run it while both texts have their
    // normal colour: during a highlight it would save the warning colour, and restoring would then
    // keep it.
    void StaffCard::CacheColours()
    {
        skillOneColour = Required(skillOneText).get_Color();
        skillTwoColour = Required(skillTwoText).get_Color();
        Required(silhouetteImage).set_enabled(true);
    }

    void StaffCard::SetVisible(bool visible) { Required(contentRoot).SetActive(visible); }

    mrt::Ref<ISpriteLookup> StaffCard::Sprites() const { return sprites ? sprites : IconRegistry::GameAssets(); }

    // Shows a staff member, who must not be null. A null onFire is allowed and hides the fire
    // button. The salary texts are not touched here.
    void StaffCard::ShowCharacter(const mrt::Ref<Character>& character, const mrt::Ref<FireAction>& onFire)
    {
        if (!character)
            mrt::ThrowNullReference();
        shownCharacter = character;
        fireCallback = onFire;
        // The card's own scale goes before the member's. The rating passed next to it counts only
        // when ProjectLevelOf returns no value. The skills follow SetValues' order of three, one,
        // two, four, which is easy to mix up because all are plain doubles.
        SetValues(character->get_Name(), ProjectLevelOf(*character, levels ? levels.Get() : character->experienceLevels.Get()),
                  character->experienceRating, character->researchSkill, character->designSkill,
                  character->techSkill, character->speedSkill);
        // In portrait mode the silhouette kind is not read, so the 0 has no meaning.
        SetPortraitMode(true, 0);
        Required(fireButton).get_gameObject()->SetActive(onFire != nullptr);
        // The handler holds the card weakly, so a click handler that outlives the card neither
        // keeps it alive nor calls into it.
        const mrt::WeakRef<StaffCard> self(mrt::Ref<StaffCard>(this));
        fireButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<StaffCard> card = self.Lock())
                card->OnFireClicked();
        }));
        // Without the game's sprite lookup, or without a face for this look,
        // the portrait shows the card's own generic face.
        if (!genericFaceKept)
        {
            // Read once, before the first face replaces it. Reading it again on a later call would
            // take the previous member's face for the generic one.
            genericFace = Required(portraitImage).get_sprite();
            genericFaceKept = true;
        }
        const mrt::Ref<ISpriteLookup> lookup = Sprites();
        const mrt::Ref<VE::Sprite> face = lookup ? FaceCatalogue::FaceOf(lookup, character) : nullptr;
        // Set on every call, also when no face was found, so the card does not go on showing the
        // member before.
        Required(portraitImage).set_sprite(face ? face : genericFace);
    }

    mrt::Nullable<ProjectLevelPair> StaffCard::ProjectLevelOf(const Character& character, IExperienceLevels* scale)
    {
        if (!scale || !character.experience.HasValue())
            return {};
        // The second value is a percentage: level 3 with progress 40 becomes the pair (3, 40),
        // which Level() reads as 3.4.
        const double experience = character.experience.Value();
        return ProjectLevelPair{static_cast<double>(scale->GetLevel(experience)), scale->GetLevelProgress(experience)};
    }

    // Passes on the member shown at the moment of the click. The callback may be null because
    // ShowCharacter accepts none.
    void StaffCard::OnFireClicked()
    {
        if (fireCallback)
            fireCallback->Invoke(shownCharacter);
    }

    // Shows an applicant, who must not be null. There is no project level, so the level comes from
    // levelValue. The record's salary is not written here; that takes a call to SetSalary.
    void StaffCard::ShowApplicant(const mrt::Ref<ApplicantRecord>& a)
    {
        if (!a)
            mrt::ThrowNullReference();
        SetValues(a->name, {}, a->levelValue, a->skillThree, a->skillOne, a->skillTwo, a->skillFour);
        SetPortraitMode(false, a->silhouetteKind);
        // The member and callback of an earlier ShowCharacter stay stored, so an applicant's card
        // hides the button that would use them.
        Required(fireButton).get_gameObject()->SetActive(false);
    }

    // Exactly one of the two pictures is active afterwards. The silhouette sprite is looked up
    // only when the silhouette is the one shown.
    void StaffCard::SetPortraitMode(bool portrait, int32_t silhouetteKind)
    {
        Required(portraitImage).get_gameObject()->SetActive(portrait);
        Required(silhouetteImage).get_gameObject()->SetActive(!portrait);
        // Without the game's sprite lookup the silhouette keeps its own art.
        if (const mrt::Ref<ISpriteLookup> lookup = Sprites(); !portrait && lookup)
            silhouetteImage->set_sprite(mrt::As<VE::Sprite>(lookup->FindById(CardTextKey(silhouetteKind == 1 ? kFirstSilhouette : kSecondSilhouette))));
    }

    void StaffCard::SetValues(const mrt::Ref<mrt::String>& name, mrt::Nullable<ProjectLevelPair> projectLevel, double levelValue,
                              double skillThree, double skillOne, double skillTwo, double skillFour)
    {
        RtlTextSetter::SetCanvasText(nameText, name);
        // A project level is already on the level scale, while levelValue is a fraction of five
        // levels. The pair (3, 40) gives 3.4 and shows 3; a levelValue of 0.5 gives 2.5 and shows
        // 2. Progress towards the next level is therefore never visible in this text.
        const double level = projectLevel.HasValue() ? projectLevel.Value().Level() : levelValue * 5.0;
        RtlTextSetter::SetCanvasText(levelText, StaticHelpers::LocaGet(CardTextKey(WidgetTexts::kLevelCaptionKey)) +
                                                    mrt::Str(std::to_string(StaticHelpers::FloorToInt(level))));
        Required(skillThreeText).set_Text(FlooredPoints(skillThree));
        Required(skillOneText).set_Text(FlooredPoints(skillOne));
        Required(skillTwoText).set_Text(FlooredPoints(skillTwo));
        Required(skillFourText).set_Text(FlooredPoints(skillFour));
    }

    // Unlike ShowCharacter, a null member is logged rather than thrown, and the salary texts keep
    // what they had.
    void StaffCard::ShowSalary(const mrt::Ref<Character>& character)
    {
        if (!character)
        {
            Required(logger).Error(WidgetTexts::kNoSalaryCharacterError);
            return;
        }
        SetSalary(character->salary);
    }

    void StaffCard::SetSalary(double amount)
    {
        // The amount does not go into the caption's pattern; it has its own text below, in the
        // short number format.
        RtlTextSetter::SetCanvasText(salaryCaptionText,
                                     StaticHelpers::FormatArgs(StaticHelpers::LocaGet(CardTextKey(WidgetTexts::kSalaryPatternKey)), {mrt::String::Empty()}));
        RtlTextSetter::SetCanvasText(salaryAmountText, TextFormat::ShortNumber(amount));
    }

    // Shared by both skills: the member pointers choose which text changes colour. The same
    // duration from the settings goes to the colour change and to the shake, so the two stay
    // matched.
    void StaffCard::Signal(const mrt::Ref<MTX_TextBase>& text, void (StaffCard::*highlight)(), void (StaffCard::*restore)())
    {
        const float seconds = Assets()->ShakeSeconds;
        const mrt::WeakRef<StaffCard> self(mrt::Ref<StaffCard>(this));
        // Both actions may run after the card is gone, so each locks the weak reference and also
        // asks the engine's object test before touching the texts.
        auto on = DoneAction::FromCallable([self, highlight] {
            if (const mrt::Ref<StaffCard> card = self.Lock(); VE::Object::op_Implicit(card))
                (card.Get()->*highlight)();
        });
        auto off = DoneAction::FromCallable([self, restore] {
            if (const mrt::Ref<StaffCard> card = self.Lock(); VE::Object::op_Implicit(card))
                (card.Get()->*restore)();
        });
        TimedRoutines::RunWithDelay(on, off, seconds);
        TimedRoutines::Shake(host ? host : mrt::Ref<VE::MonoBehaviour>(this), Required(text).get_transform(), seconds);
    }

    void StaffCard::SignalSkillOne() { Signal(skillOneText, &StaffCard::HighlightSkillOne, &StaffCard::RestoreSkillOne); }
    void StaffCard::SignalSkillTwo() { Signal(skillTwoText, &StaffCard::HighlightSkillTwo, &StaffCard::RestoreSkillTwo); }
    void StaffCard::HighlightSkillOne() { Required(skillOneText).set_Color(Assets()->InsufficientFundsColour); }
    void StaffCard::HighlightSkillTwo() { Required(skillTwoText).set_Color(Assets()->InsufficientFundsColour); }
    // Writes the colour saved by CacheColours, not the one the text had just before the highlight,
    // so overlapping signals still end on the normal colour.
    void StaffCard::RestoreSkillOne() { Required(skillOneText).set_Color(skillOneColour); }
    void StaffCard::RestoreSkillTwo() { Required(skillTwoText).set_Color(skillTwoColour); }

    // Registers the card's scene parts and Start, which runs CacheColours. The overrides assets,
    // sprites, levels and host are not registered; code sets them, or their fallbacks apply.
    void StaffCard::Bind(mrt::ClassBuilder<StaffCard>& c)
    {
        c.Field("nameText", &StaffCard::nameText);
        c.Field("levelText", &StaffCard::levelText);
        c.Field("silhouetteImage", &StaffCard::silhouetteImage);
        c.Field("portraitImage", &StaffCard::portraitImage);
        c.Field("skillOneText", &StaffCard::skillOneText);
        c.Field("skillTwoText", &StaffCard::skillTwoText);
        c.Field("skillFourText", &StaffCard::skillFourText);
        c.Field("skillThreeText", &StaffCard::skillThreeText);
        c.Field("contentRoot", &StaffCard::contentRoot);
        c.Field("salaryCaptionText", &StaffCard::salaryCaptionText);
        c.Field("salaryAmountText", &StaffCard::salaryAmountText);
        c.Field("fireButton", &StaffCard::fireButton);
        c.Method("Start", &StaffCard::Start);
    }

    void RegisterStaffCardClasses(mrt::Assembly& a)
    {
        a.Register<ApplicantRecord>("Game", "ApplicantRecord");
        a.Register<StaffCard>("Game", "StaffCard");
    }
}
