/*
 * Shows a staff member's statistics by remembering an id instead of the member. Show hands the
 * member to the portrait, which stores the id, and Refresh then finds the member again among the
 * company's staff and fills the name, face, skills and tag. Refresh can thus be repeated later to
 * pick up changed values, as long as the member is still on the staff. The workload gauge is
 * separate and changes only through SetLoad. FaceCatalogue picks the face for both the portrait
 * and the face widget.
 */
#include "game/ui/widgets/StaffStatsCard.h"

#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using WidgetParts::Required;

    namespace
    {
        // Shared by the portrait and the card. The result can be null when no game is running, and
        // both users test for that.
        mrt::Ref<IGameSession> DirectorOr(const mrt::Ref<IGameSession>& director)
        {
            return director ? director : RunningGame::Director();
        }
    }

    // Throws on a null lookup or member. The result may still be null when no sprite is found,
    // which callers have to expect.
    mrt::Ref<VE::Sprite> FaceCatalogue::FaceOf(const mrt::Ref<ISpriteLookup>& assets, const mrt::Ref<Character>& c)
    {
        if (!assets || !c)
            mrt::ThrowNullReference();
        // A member without a look record gets face number 0.
        const int32_t face = c->condition ? c->condition->appearanceA : 0;
        // The settings' faces; a lookup of screens without the settings has its own.
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
            if (mrt::Ref<VE::Sprite> sprite = settings->FindNumbered(c->IsBusy(), face))
                return sprite;
        // The name is prefix plus number: face 7 is "face_7", or "face_busy_7" while the member is
        // busy.
        return mrt::As<VE::Sprite>(assets->FindById(mrt::Str((c->IsBusy() ? kBusyFacePrefix : kFacePrefix) + std::to_string(face))));
    }

    // PortraitWidget

    void PortraitWidget::SetCharacter(const mrt::Ref<Character>& character)
    {
        // Stored before the early return below, so FindCharacter works even when there is no art
        // or image. A null member clears the id and leaves the picture as it was.
        characterId = character ? character->id : nullptr;
        // The member's face on the widget's own image, in its own colours,
        // where the game's art has one (the image keeps its disc otherwise).
        const mrt::Ref<ISpriteLookup> assets = IconRegistry::GameAssets();
        const mrt::Ref<VE::UI::Image> image = get_gameObject()->GetComponent<VE::UI::Image>();
        if (!character || !assets || !image)
            return;
        if (const mrt::Ref<VE::Sprite> face = FaceCatalogue::FaceOf(assets, character))
        {
            image->set_sprite(face);
            // The image colour multiplies the sprite, so white shows the face unchanged whatever
            // tint the image had.
            image->set_color(VE::Color(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }

    mrt::Ref<Character> PortraitWidget::FindCharacter()
    {
        const mrt::Ref<IGameSession> d = DirectorOr(director);
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        // Without an id the search stops here, so a null id is never compared with the members'
        // ids.
        if (!company || !company->staff || !characterId)
            return nullptr;
        // The first member with an equal id wins; empty entries in the list are skipped.
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member && mrt::String::Equals(member->id, characterId))
                return member;
        return nullptr;
    }

    // Nothing is registered: the director and the id are set at run time.
    void PortraitWidget::Bind(mrt::ClassBuilder<PortraitWidget>&) {}

    // StaffFaceWidget

    void StaffFaceWidget::ShowCharacter(const mrt::Ref<Character>& c)
    {
        // Comes first for a reason: FaceOf throws on a null member or lookup, so the lines below
        // can use both without a test of their own. The lookup has no fallback here and must be
        // set beforehand.
        Required(faceImage).set_sprite(FaceCatalogue::FaceOf(assets, c));
        const mrt::Ref<mrt::String> specialty = c->condition ? c->condition->SpecialtyId : nullptr;
        const bool hasSpecialty = !mrt::String::IsNullOrEmpty(specialty);
        // Switched both ways on each call, so a member without a specialty does not keep the badge
        // of the one shown before.
        Required(specialtyBadge).SetActive(hasSpecialty);
        if (hasSpecialty)
            Required(specialtyIcon).set_sprite(mrt::As<VE::Sprite>(assets->FindById(specialty)));
    }

    void StaffFaceWidget::Bind(mrt::ClassBuilder<StaffFaceWidget>& c)
    {
        c.Field("specialtyIcon", &StaffFaceWidget::specialtyIcon);
        c.Field("specialtyBadge", &StaffFaceWidget::specialtyBadge);
        c.Field("faceImage", &StaffFaceWidget::faceImage);
    }

    // StaffStatsCard

    StaffStatsCard::StaffStatsCard() { logger = TallowinCommonCore::Logger::For<StaffStatsCard>(); }

    mrt::Ref<IGameSession> StaffStatsCard::Director() const { return DirectorOr(director); }

    // The member must be on the running company's staff, because Refresh looks them up by id and
    // does not use the reference given here.
    void StaffStatsCard::Show(const mrt::Ref<Character>& character)
    {
        Required(portrait).SetCharacter(character);
        Refresh();
    }

    // Without a company it logs an error and leaves the card as it was; with a company but no
    // matching member it throws.
    void StaffStatsCard::Refresh()
    {
        const mrt::Ref<IGameSession> d = Director();
        if (!d || !d->GetCompany())
        {
            Required(logger).Error(WidgetTexts::kStatsCardNoCompanyError);
            return;
        }
        // The portrait searches through its own director, not the card's. When one is set on the
        // card, the portrait needs the same one, or the check above and this search may concern
        // different games.
        const mrt::Ref<Character> c = Required(portrait).FindCharacter();
        if (!c)
            mrt::ThrowNullReference();
        VE::TextMesh::RtlTextSetter::SetCanvasText(nameText, c->get_Name());
        Required(face).ShowCharacter(c);
        // The same scale as on the detail card: a design skill of 0.5 shows as 250 points.
        Required(skillOneText).set_Text(mrt::Str(std::to_string(StaticHelpers::FloorToInt(c->designSkill * 500.0))));
        Required(skillTwoText).set_Text(mrt::Str(std::to_string(StaticHelpers::FloorToInt(c->techSkill * 500.0))));
        Required(figureTag).Show(c);
    }

    // A load of 1 is full work, and more is allowed. The bar stops at full while the text goes on
    // counting: 1.25 fills the bar and passes 125 to the percent text.
    void StaffStatsCard::SetLoad(double load)
    {
        Required(loadGauge).set_fillAmount(VE::Mathf::Clamp01(static_cast<float>(load)));
        VE::TextMesh::RtlTextSetter::SetCanvasText(loadText, TextFormat::Percent(StaticHelpers::RoundToInt(load * 100.0)));
        // The colour starts to move only above 1 and arrives at 1.5: a load of 0.8 gives -0.4,
        // clamped to lowColour; 1.25 gives 0.5, halfway; 1.5 gives 1, highColour.
        loadGauge->set_color(VE::Color::Lerp(lowColour, highColour, VE::Mathf::Clamp01(static_cast<float>((load - 1.0) * 2.0))));
    }

    // The two gauge colours are registered along with the scene parts, while the director is left
    // to code or to its fallback.
    void StaffStatsCard::Bind(mrt::ClassBuilder<StaffStatsCard>& c)
    {
        c.Field("nameText", &StaffStatsCard::nameText);
        c.Field("portrait", &StaffStatsCard::portrait);
        c.Field("figureTag", &StaffStatsCard::figureTag);
        c.Field("skillOneText", &StaffStatsCard::skillOneText);
        c.Field("skillTwoText", &StaffStatsCard::skillTwoText);
        c.Field("loadText", &StaffStatsCard::loadText);
        c.Field("loadGauge", &StaffStatsCard::loadGauge);
        c.Field("lowColour", &StaffStatsCard::lowColour);
        c.Field("highColour", &StaffStatsCard::highColour);
        c.Field("face", &StaffStatsCard::face);
    }

    void RegisterStaffStatsCardClasses(mrt::Assembly& a)
    {
        a.Register<FaceCatalogue>("Game", "FaceCatalogue");
        a.Register<PortraitWidget>("Game", "PortraitWidget");
        a.Register<StaffFaceWidget>("Game", "StaffFaceWidget");
        a.Register<StaffStatsCard>("Game", "StaffStatsCard");
    }
}
