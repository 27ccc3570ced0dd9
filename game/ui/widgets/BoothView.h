#pragma once

// One layout of the company's booth (kinds 1 to 4): the company's name,
// the games presented with their platforms' icons, and where and how large
// each new visitor figure stands in the visitor area.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/ModelRecords.h"
#include "game/rules/PlatformCatalog.h"
#include "game/ui/GameUiController.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class RectTransform;
    class Sprite;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class GameProject;

    // The booth the panel shows.
    class BoothRecord final : public mrt::Object
    {
        MRT_CLASS(BoothRecord, mrt::Object)
    public:
        int32_t kind = 1;
        static void Bind(mrt::ClassBuilder<BoothRecord>& c);
    };

    class BoothView : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(BoothView, TallowinCommonCore::CommonBehaviour)
    public:
        // The root's director, sprites and catalogue when not set.
        mrt::Ref<IGameSession> director;
        mrt::Ref<ISpriteLookup> sprites;
        mrt::Ref<PlatformCatalog> catalog;
        int32_t boothKind = 1;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> companyText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> kindThreeCompanyText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> mainGameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> secondGameText;
        mrt::Ref<VezozEngine::UI::Image> mainIcon;
        mrt::Ref<VezozEngine::UI::Image> secondIcon;
        mrt::Ref<VezozEngine::RectTransform> visitorArea;
        // The director's featured icon: its file name when its flag is set,
        // else none (no such record exists in this game yet).
        mrt::Function<mrt::Ref<mrt::String>()> featuredIcon;

        void Show(const mrt::Ref<BoothRecord>& booth);
        mrt::Ref<mrt::String> GetCompanyName();
        // With a game in development: it and the last released game; else
        // the last released game and the one before it. Empty when none.
        mrt::Ref<mrt::String> GetGameName(bool second);
        mrt::Ref<VezozEngine::Sprite> GetIcon(bool second);
        void GetVisitorSpawn(VezozEngine::Vector2& position, float& scale, float& sideThreshold);
        const mrt::Ref<VezozEngine::RectTransform>& get_VisitorArea() const { return visitorArea; }
        static bool IsOnSale(const Platform* platform);

        static void Bind(mrt::ClassBuilder<BoothView>& c);

    private:
        mrt::Ref<GameProject> Game(bool second);
        mrt::Ref<mrt::String> IconNameOf(GameProject* game);
    };

    void RegisterBoothViewClasses(mrt::Assembly& assembly);
}
