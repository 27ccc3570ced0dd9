#pragma once

// Composes the figure of a staff member for one activity from its parts
// (base, body, clothing, numbered head and detail), tints the clothing with
// the game's colours and builds the office-specific variants. Every figure
// made is handed to its owner before it is returned.

#include "Platform/ManagedRuntime/Nullable.h"
#include "game/model/staff/ActivityFigure.h"
#include "game/foundation/office/AssetRegistry.h"
#include "managed/engine/Math/Vector.h"
#include "game/foundation/office/SpriteViews.h"

namespace Game
{
    class Character;
    class CharacterViewGroup;
    class Company;
    class GameConfig;
    class IGameSession;

    // Receives the figures made for it, in the order they are made.
    class IFigureOwner
    {
    public:
        virtual ~IFigureOwner() = default;
        virtual void AttachFigure(CharacterViewBase* figure) = 0;
    };

    class FigureFactory final : public mrt::Object
    {
        MRT_CLASS(FigureFactory, mrt::Object)
    public:
        // The activity keys: the first four are staff poses, the fifth the
        // office-specific variant.
        static constexpr const char16_t* kKeyWork = u"work";
        static constexpr const char16_t* kKeyBreak = u"break";
        static constexpr const char16_t* kKeyWorkAlt = u"work_alt";
        static constexpr const char16_t* kKeyIdle = u"idle";
        static constexpr const char16_t* kKeyOffice = u"office";
        // Name prefixes of the third and fourth poses.
        static constexpr const char16_t* kPrefixWorkAlt = u"alt";
        static constexpr const char16_t* kPrefixIdle = u"stand";

        // The part texts of one seat layout.
        struct PartTexts
        {
            const char16_t* base;
            const char16_t* bodyA;
            const char16_t* bodyB;
            const char16_t* clothing[6];
            const char16_t* number;
            const char16_t* headSuffix;
            const char16_t* detailSuffix;
        };
        static const PartTexts& NormalParts();
        static const PartTexts& AlternateParts();

        // Injected.
        mrt::Ref<IGameSession> director;
        mrt::Ref<GameConfig> settings;
        mrt::Ref<IOfficeLayout> requiredService;
        mrt::Ref<AssetRegistry> assets;
        mrt::Ref<ISpriteViewFactory> prefabFactory;
        mrt::Ref<ActivityFigure::Factory> figureFactory;

        // Null for a key that is none of the five.
        mrt::Ref<CharacterViewBase> CreateActivityFigure(IFigureOwner* owner, const mrt::Ref<mrt::String>& key, Character* character, double speed);
        mrt::Ref<CharacterViewGroup> ComposeFigure(IFigureOwner* owner, bool alternate, int32_t head, int32_t bodyType,
                                                   const mrt::Ref<mrt::String>& prefix, double speed);
        mrt::Ref<ActivityFigure> CreatePart(IFigureOwner* owner, CharacterViewGroup* group, const mrt::Ref<mrt::String>& partName,
                                            int32_t sortingOrder, double speed);
        mrt::Ref<ActivityFigure> CreateOfficeVariant(IFigureOwner* owner, bool skip, double speed);
        mrt::Ref<ActivityFigure> CreateForegroundVariant(IFigureOwner* owner, double speed);
        static VezozEngine::Vector3 GetOfficeVariantOffset(Company* company);

        static void Bind(mrt::ClassBuilder<FigureFactory>& c);

    private:
        mrt::Ref<ActivityFigure> Wrap(IFigureOwner* owner, const mrt::Ref<SpriteAnimationAsset>& asset, int32_t sortingOrder, double speed);
        int32_t OfficeLevel();
    };

    void RegisterFigureFactoryClasses(mrt::Assembly& assembly);

    // The staff's figures: the activity figure, the figure group, this
    // factory and the staff views.
    void RegisterStaffFigureClasses(mrt::Assembly& assembly);
}
