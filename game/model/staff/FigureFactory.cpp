/*
 * Builds staff figures by joining a pose prefix with part texts, looking the resulting names up in
 * the asset registry and wrapping the assets in sprite views and activity figures.
 * CreateActivityFigure turns the key into a prefix, ComposeFigure picks and orders the parts, and
 * CreatePart adds them to the group. Figures are made in Wrap, which also hands them to the owner
 * it is given. The office and foreground variants need no names: they take registry entries by
 * position, chosen from the company's office level.
 */
#include "game/model/staff/FigureFactory.h"

#include "Platform/Injection/Container.h"
#include "game/model/staff/CharacterView.h"

#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterViewGroup.h"
#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    // ComposeFigure appends these texts to the pose prefix and picks the clothing by index, so the
    // order of the six entries matters.
    const FigureFactory::PartTexts& FigureFactory::NormalParts()
    {
        static const PartTexts s_Parts{u"_base", u"_body_a", u"_body_b",
                                       {u"_cloth_1", u"_cloth_2", u"_cloth_3", u"_cloth_4", u"_cloth_5", u"_cloth_6"},
                                       u"_n", u"_head", u"_detail"};
        return s_Parts;
    }

    // The layout's marker sits in the number text, so the head and detail suffixes equal the
    // normal ones: head 3 gives _side_n3_head here and _n3_head there.
    const FigureFactory::PartTexts& FigureFactory::AlternateParts()
    {
        static const PartTexts s_Parts{u"_side_base", u"_side_body_a", u"_side_body_b",
                                       {u"_side_cloth_1", u"_side_cloth_2", u"_side_cloth_3", u"_side_cloth_4", u"_side_cloth_5", u"_side_cloth_6"},
                                       u"_side_n", u"_head", u"_detail"};
        return s_Parts;
    }

    // Throws without a company, so both variant methods stop before they pick an asset;
    // GetOfficeVariantOffset accepts a null company instead.
    int32_t FigureFactory::OfficeLevel()
    {
        mrt::Ref<Company> company = director->GetCompany();
        if (!company)
            mrt::ThrowNullReference();
        return company->officeLevel;
    }

    mrt::Ref<CharacterViewBase> FigureFactory::CreateActivityFigure(IFigureOwner* owner, const mrt::Ref<mrt::String>& key, Character* character,
                                                                    double speed)
    {
        if (!character)
            mrt::ThrowNullReference();
        bool alternate = character->IsAlternateSeat();
        // Without a condition both numbers are 0, which ComposeFigure later writes as 1 in the
        // head and detail names.
        int32_t head = character->condition ? character->condition->appearanceA : 0;
        int32_t bodyType = character->condition ? character->condition->appearanceB : 0;
        if (!key)
            return nullptr;
        std::u16string_view k = key->View();
        mrt::Ref<CharacterViewGroup> group;
        // These two keys serve as name prefixes themselves; the next two poses use prefixes that
        // differ from their keys, so idle asks for stand_base.
        if (k == kKeyWork || k == kKeyBreak)
            group = ComposeFigure(owner, alternate, head, bodyType, key, speed);
        else if (k == kKeyWorkAlt)
            group = ComposeFigure(owner, alternate, head, bodyType, mrt::Str(std::u16string_view(kPrefixWorkAlt)), speed);
        else if (k == kKeyIdle)
            group = ComposeFigure(owner, alternate, head, bodyType, mrt::Str(std::u16string_view(kPrefixIdle)), speed);
        else if (k == kKeyOffice)
            return CreateOfficeVariant(owner, alternate, speed);
        else
            return nullptr;
        // Only the four composed poses get here: the office variant has already returned as a
        // single figure or null, with no group to set factors on.
        group->baseFactorA = 1;
        group->baseFactorB = 1;
        return group;
    }

    mrt::Ref<CharacterViewGroup> FigureFactory::ComposeFigure(IFigureOwner* owner, bool alternate, int32_t head, int32_t bodyType,
                                                              const mrt::Ref<mrt::String>& prefix, double speed)
    {
        const PartTexts& t = alternate ? AlternateParts() : NormalParts();
        mrt::Ref<CharacterViewGroup> group = mrt::New<CharacterViewGroup>();
        std::u16string p(mrt::ViewOf(prefix));
        int32_t made = 0;
        // Read before part raises the count: in the alternate layout base and body get 0, then
        // clothing, head and detail 2000, while the normal layout uses 4000 throughout. Reordering
        // the calls to part would change these values.
        auto order = [&]() { return alternate ? (made < 2 ? 0 : 2000) : 4000; };
        auto part = [&](const std::u16string& text) {
            mrt::Ref<ActivityFigure> f = CreatePart(owner, group.Get(), mrt::Str(std::u16string_view(p + text)), order(), speed);
            ++made;
            return f;
        };

        part(t.base);
        part(bodyType > 8 ? t.bodyA : t.bodyB);

        // Clothing: which text, and which tint (0 none, 1 colour A, 2 colour B).
        int32_t clothing = 5;
        int32_t tint = 0;
        // Types without a case, such as 0 or 6, keep index 5 and no tint. Type 10 in the normal
        // layout takes index 3 (_cloth_4) with colour B, but in the alternate one index 2
        // (_side_cloth_3) untinted; type 11 swaps the layouts and uses colour A.
        switch (bodyType)
        {
        case 4:
        case 7: clothing = 0; tint = alternate ? 2 : 1; break;
        case 5:
        case 8: clothing = 1; tint = alternate ? 1 : 2; break;
        case 9: clothing = 2; break;
        case 10:
            if (alternate)
                clothing = 2;
            else
            {
                clothing = 3;
                tint = 2;
            }
            break;
        case 11:
            if (alternate)
            {
                clothing = 3;
                tint = 1;
            }
            else
                clothing = 2;
            break;
        case 12: clothing = 4; tint = alternate ? 2 : 1; break;
        default: break;
        }
        mrt::Ref<ActivityFigure> cloth = part(t.clothing[clothing]);
        // Only the first pose takes the game's colours; the others keep the asset's.
        if (tint != 0 && p == kKeyWork)
        {
            const VezozEngine::Color& c = tint == 1 ? settings->TintColorA : settings->TintColorB;
            cloth->SetTint(c.r, c.g, c.b, c.a);
        }

        // Zero is written as 1: prefix work with head 0 and type 12 in the normal layout asks for
        // work_n1_head and work_n12_detail.
        std::u16string headNumber(mrt::Str(std::to_string(head == 0 ? 1 : head))->View());
        std::u16string typeNumber(mrt::Str(std::to_string(bodyType == 0 ? 1 : bodyType))->View());
        part(std::u16string(t.number) + headNumber + t.headSuffix);
        part(std::u16string(t.number) + typeNumber + t.detailSuffix);
        return group;
    }

    // The owner may be null; the figure is then only returned, and attaching it is left to the
    // caller.
    mrt::Ref<ActivityFigure> FigureFactory::Wrap(IFigureOwner* owner, const mrt::Ref<SpriteAnimationAsset>& asset, int32_t sortingOrder, double speed)
    {
        if (!requiredService)
            mrt::ThrowNullReference();
        mrt::Ref<ISpriteView> view = prefabFactory->Create(asset.Get(), sortingOrder);
        mrt::Ref<ActivityFigure> figure = figureFactory->Create(view, mrt::Nullable<double>(speed));
        if (owner)
            owner->AttachFigure(figure.Get());
        return figure;
    }

    mrt::Ref<ActivityFigure> FigureFactory::CreatePart(IFigureOwner* owner, CharacterViewGroup* group, const mrt::Ref<mrt::String>& partName,
                                                       int32_t sortingOrder, double speed)
    {
        mrt::Ref<ActivityFigure> figure = Wrap(owner, assets->FindById(partName), sortingOrder, speed);
        if (group)
            group->AddPart(figure);
        return figure;
    }

    mrt::Ref<ActivityFigure> FigureFactory::CreateOfficeVariant(IFigureOwner* owner, bool skip, double speed)
    {
        int32_t level = OfficeLevel();
        if (skip || level < 1 || level > 4)
            return nullptr;
        // Levels 1 to 4 map to consecutive entries, so level 3 reads the one two after the first.
        // No owner is passed, so that the figure already has its position when AttachFigure
        // receives it below.
        mrt::Ref<ActivityFigure> figure = Wrap(nullptr, assets->EntryAt(AssetRegistry::kOfficeVariantFirst + level - 1), 4000, speed);
        VezozEngine::Vector3 at = GetOfficeVariantOffset(director->GetCompany().Get());
        figure->SetPosition(at.x, at.y);
        if (owner)
            owner->AttachFigure(figure.Get());
        return figure;
    }

    mrt::Ref<ActivityFigure> FigureFactory::CreateForegroundVariant(IFigureOwner* owner, double speed)
    {
        // Unlike the office variant, this turns no level away: anything but 2 takes the default
        // entry.
        int32_t position = OfficeLevel() == 2 ? AssetRegistry::kForegroundVariantOffice2 : AssetRegistry::kForegroundVariantDefault;
        return Wrap(owner, assets->EntryAt(position), 4000, speed);
    }

    // A null company counts as level 0 and, like levels outside 1 to 4, gives a zero offset.
    VezozEngine::Vector3 FigureFactory::GetOfficeVariantOffset(Company* company)
    {
        int32_t level = company ? company->officeLevel : 0;
        if (level >= 1 && level <= 3)
            return VezozEngine::Vector3(-0.681f, 0.622f, 0.0f);
        if (level == 4)
            return VezozEngine::Vector3(-0.624f, 0.83f, 0.0f);
        return VezozEngine::Vector3(0.0f, 0.0f, 0.0f);
    }

    // Marks the six references for injection; they must be filled before a figure is requested, as
    // only requiredService is tested for null, in Wrap.
    void FigureFactory::Bind(mrt::ClassBuilder<FigureFactory>& c)
    {
        c.Field("director", &FigureFactory::director).Attr<injection::InjectAttribute>();
        c.Field("settings", &FigureFactory::settings).Attr<injection::InjectAttribute>();
        c.Field("requiredService", &FigureFactory::requiredService).Attr<injection::InjectAttribute>();
        c.Field("assets", &FigureFactory::assets).Attr<injection::InjectAttribute>();
        c.Field("prefabFactory", &FigureFactory::prefabFactory).Attr<injection::InjectAttribute>();
        c.Field("figureFactory", &FigureFactory::figureFactory).Attr<injection::InjectAttribute>();
    }

    void RegisterFigureFactoryClasses(mrt::Assembly& a) { a.Register<FigureFactory>("Game", "FigureFactory"); }

    void RegisterStaffFigureClasses(mrt::Assembly& a)
    {
        RegisterActivityFigureClasses(a);
        RegisterCharacterViewGroupClasses(a);
        RegisterFigureFactoryClasses(a);
        RegisterCharacterViewClasses(a);
    }
}
