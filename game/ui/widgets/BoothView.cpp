/*
 * Fills a booth layout from the company's current state and picks random places for its visitors.
 * Show reads the names through GetGameName and the sprites through GetIcon, and both rely on Game
 * to decide which project is the main one and which the second. Director, sprite lookup and
 * catalogue are resolved at each use, the view's own reference first and the running game's
 * otherwise. Missing data ends in an empty text or a disabled image. GetVisitorSpawn stands apart:
 * it needs only boothKind, the visitor area and the random source.
 */
#include "game/ui/widgets/BoothView.h"

#include <cmath>

#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/EngineRandom.h"
#include "game/ui/widgets/IconRegistry.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // The running game's generator is used when there is one, so these draws advance its
        // sequence; the engine's shared generator is the fallback.
        float Value()
        {
            const mrt::Ref<EngineRandom> random = RunningGame::Random();
            return random ? random->get_value() : VE::Random::get_value();
        }
        float Range(float min, float max)
        {
            const mrt::Ref<EngineRandom> random = RunningGame::Random();
            return random ? random->Range(min, max) : VE::Random::Range(min, max);
        }
        // An image without a sprite is disabled instead of being left on with nothing to show, and
        // is enabled again once a sprite arrives.
        void SetIcon(const mrt::Ref<VE::UI::Image>& image, const mrt::Ref<VE::Sprite>& sprite)
        {
            if (!image)
                return;
            image->set_sprite(sprite);
            image->set_enabled(sprite != nullptr);
        }
    }

    void BoothRecord::Bind(mrt::ClassBuilder<BoothRecord>& c) { c.Field("kind", &BoothRecord::kind); }

    bool BoothView::IsOnSale(const Platform* platform) { return platform && platform->isAvailable; }

    mrt::Ref<mrt::String> BoothView::GetCompanyName()
    {
        const mrt::Ref<IGameSession> d = director ? director : RunningGame::Director();
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        return company && company->name ? company->name : mrt::String::Empty();
    }

    // Counts steps back from the newest game, where 0 is the project in development. With a
    // current project, the main game is step 0 and the second is step 1, the last released.
    // Without one they are steps 1 and 2, so with five released games the indices are 4 and 3.
    mrt::Ref<GameProject> BoothView::Game(bool second)
    {
        const mrt::Ref<IGameSession> d = director ? director : RunningGame::Director();
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        if (!company)
            return nullptr;
        const int32_t released = company->releasedGames ? company->releasedGames->Count() : 0;
        // Counting back from the newest: the game in development comes first.
        const int32_t back = (company->currentProject ? 0 : 1) + (second ? 1 : 0);
        if (back == 0)
            return company->currentProject;
        // The bound also covers a missing list: released is then 0 while back is at least 1, so
        // the list is not touched.
        return back <= released ? (*company->releasedGames)[released - back] : nullptr;
    }

    mrt::Ref<mrt::String> BoothView::GetGameName(bool second)
    {
        const mrt::Ref<GameProject> game = Game(second);
        return game && game->name ? game->name : mrt::String::Empty();
    }

    // Only the first platform of the game decides the icon. The company's week goes into the
    // lookup, so the name is asked for as of now, not as of the game's release.
    mrt::Ref<mrt::String> BoothView::IconNameOf(GameProject* game)
    {
        const mrt::Ref<PlatformCatalog> c = catalog ? catalog : RunningGame::LoadedPlatforms();
        const mrt::Ref<IGameSession> d = director ? director : RunningGame::Director();
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        if (!game || !game->platforms || game->platforms->Count() == 0 || !c || !company)
            return mrt::String::Empty();
        return c->GetIconName((*game->platforms)[0].Get(), company->week);
    }

    // Works down a fixed priority: featured icon, then the company's own platform on sale, then
    // the games' platforms. The first source that applies decides the result, even if its sprite
    // can't be found, and the first two give the same icon for the main and the second place.
    mrt::Ref<VE::Sprite> BoothView::GetIcon(bool second)
    {
        const mrt::Ref<ISpriteLookup> lookup = sprites ? sprites : IconRegistry::GameAssets();
        const auto sprite = [&lookup](const mrt::Ref<mrt::String>& name) {
            return lookup && !mrt::String::IsNullOrEmpty(name) ? mrt::As<VE::Sprite>(lookup->FindByFileName(name)) : nullptr;
        };
        if (featuredIcon)
            if (const mrt::Ref<mrt::String> file = featuredIcon(); !mrt::String::IsNullOrEmpty(file))
                return sprite(file);
        const mrt::Ref<IGameSession> d = director ? director : RunningGame::Director();
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        if (company && company->ownPlatforms)
            for (const mrt::Ref<Platform>& p : *company->ownPlatforms)
                if (IsOnSale(p.Get()))
                    return sprite(p->IconName);
        const mrt::Ref<mrt::String> main = IconNameOf(Game(false).Get());
        if (!second)
            return sprite(main);
        // The first released game is never looked at.
        if (company && company->releasedGames)
            for (int32_t i = company->releasedGames->Count() - 1; i >= 1; --i)
            {
                const mrt::Ref<mrt::String> name = IconNameOf((*company->releasedGames)[i].Get());
                if (!mrt::String::Equals(name, main))
                    return sprite(name);
            }
        return sprite(main);
    }

    void BoothView::Show(const mrt::Ref<BoothRecord>&)
    {
        VE::TextMesh::RtlTextSetter::SetCanvasText(companyText, GetCompanyName());
        VE::TextMesh::RtlTextSetter::SetCanvasText(mainGameText, GetGameName(false));
        // Kinds 2 and 4 present two games with an icon each, kind 3 has one icon and a further
        // company text, and other kinds get by with the two texts above.
        if (boothKind == 2 || boothKind == 4)
        {
            VE::TextMesh::RtlTextSetter::SetCanvasText(secondGameText, GetGameName(true));
            SetIcon(mainIcon, GetIcon(false));
            SetIcon(secondIcon, GetIcon(true));
        }
        else if (boothKind == 3)
        {
            VE::TextMesh::RtlTextSetter::SetCanvasText(kindThreeCompanyText, GetCompanyName());
            SetIcon(mainIcon, GetIcon(false));
        }
    }

    // Coordinates are centred on the area: c and e are half its width and height, so x runs from
    // -c to c. Without an area the size is 0, and so is the threshold. A width of 200 gives a
    // threshold of 50.
    void BoothView::GetVisitorSpawn(VE::Vector2& position, float& scale, float& sideThreshold)
    {
        const VE::Rect rect = visitorArea ? visitorArea->get_rect() : VE::Rect(0, 0, 0, 0);
        const float w = rect.get_width();
        const float h = rect.get_height();
        const float c = w / 2;
        const float e = h / 2;
        // The x drawn here is kept only in the default case; kinds 1 to 3 replace both
        // coordinates.
        position = VE::Vector2(Range(-c, c), Range(-e, e));
        sideThreshold = w * 0.25f;
        switch (boothKind)
        {
        case 1:
        case 2:
            scale = boothKind == 1 ? 1.0f : 0.625f;
            position = VE::Vector2(Range(-c, c), Range(-e, e));
            break;
        case 3:
        {
            // One draw sets place and size together. The scale is smallest at m = 0.46 and grows
            // towards both sides. With c = 100, m = 0.96 gives x = 92, scale 0.075 * 3 = 0.225 and
            // y = 0.216.
            const float m = Value();
            position.x = 2 * c * m - c;
            scale = 0.075f * (std::fabs(0.46f - m) * 4 + 1);
            position.y = m * scale;
            break;
        }
        default:
        {
            // Size and height are tied to one draw, so larger figures have the lower y. u = 0
            // gives scale 0.15 at y = e, u = 0.5 gives 0.45 at y = 0, and values near 1 approach
            // 0.75 at y = -e.
            const float u = Value();
            scale = 0.15f * (u * 4 + 1);
            position.y = 2 * e * (1 - u) - e;
            break;
        }
        }
    }

    void BoothView::Bind(mrt::ClassBuilder<BoothView>& c)
    {
        c.Field("director", &BoothView::director);
        c.Field("sprites", &BoothView::sprites);
        c.Field("catalog", &BoothView::catalog);
        c.Field("boothKind", &BoothView::boothKind);
        c.Field("companyText", &BoothView::companyText);
        c.Field("kindThreeCompanyText", &BoothView::kindThreeCompanyText);
        c.Field("mainGameText", &BoothView::mainGameText);
        c.Field("secondGameText", &BoothView::secondGameText);
        c.Field("mainIcon", &BoothView::mainIcon);
        c.Field("secondIcon", &BoothView::secondIcon);
        c.Field("visitorArea", &BoothView::visitorArea);
        c.Method("Show", &BoothView::Show);
    }

    void RegisterBoothViewClasses(mrt::Assembly& a)
    {
        a.Register<BoothRecord>("Game", "BoothRecord");
        a.Register<BoothView>("Game", "BoothView");
    }
}
