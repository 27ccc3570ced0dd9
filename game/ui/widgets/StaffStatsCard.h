#pragma once

// A staff member's statistics card: name, face with the specialty badge, the
// two skills as points, the figure's tag and the workload gauge (green up to
// 100 %, fully red at 150 %). The card keeps which member it shows by id and
// finds them among the running company's staff when it refreshes.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/ui/widgets/CharacterTagView.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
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
    class Character;
    class IGameSession;
    class ISpriteLookup;

    // The face sprite of a member: by the look record's face number, the
    // busy face while the member is busy.
    class FaceCatalogue final : public mrt::Object
    {
        MRT_CLASS(FaceCatalogue, mrt::Object)
    public:
        static constexpr const char* kFacePrefix = "face_";
        static constexpr const char* kBusyFacePrefix = "face_busy_";

        static mrt::Ref<VezozEngine::Sprite> FaceOf(const mrt::Ref<ISpriteLookup>& assets, const mrt::Ref<Character>& character);
    };

    class PortraitWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PortraitWidget, TallowinCommonCore::CommonBehaviour)
    public:
        // Unset: the application root's.
        mrt::Ref<IGameSession> director;

        void SetCharacter(const mrt::Ref<Character>& character);
        // That member among the running company's staff, or none.
        mrt::Ref<Character> FindCharacter();
        const mrt::Ref<mrt::String>& get_CharacterId() const { return characterId; }

        static void Bind(mrt::ClassBuilder<PortraitWidget>& c);

    private:
        mrt::Ref<mrt::String> characterId;
    };

    class StaffFaceWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StaffFaceWidget, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<VectorImage> specialtyIcon;
        mrt::Ref<VezozEngine::GameObject> specialtyBadge;
        mrt::Ref<VezozEngine::UI::Image> faceImage;

        void ShowCharacter(const mrt::Ref<Character>& character);

        static void Bind(mrt::ClassBuilder<StaffFaceWidget>& c);
    };

    class StaffStatsCard : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StaffStatsCard, TallowinCommonCore::CommonBehaviour)
    public:
        StaffStatsCard();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // Unset: the application root's.
        mrt::Ref<IGameSession> director;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<PortraitWidget> portrait;
        mrt::Ref<CharacterTagView> figureTag;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> skillOneText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> skillTwoText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> loadText;
        mrt::Ref<VezozEngine::UI::Image> loadGauge;
        VezozEngine::Color lowColour{0.0f, 1.0f, 0.0f, 1.0f};
        VezozEngine::Color highColour{1.0f, 0.0f, 0.0f, 1.0f};
        mrt::Ref<StaffFaceWidget> face;

        void Show(const mrt::Ref<Character>& character);
        void Refresh();
        void SetLoad(double load);
        mrt::Ref<PortraitWidget> get_Portrait() const { return portrait; }
        mrt::Ref<CharacterTagView> get_FigureTag() const { return figureTag; }

        static void Bind(mrt::ClassBuilder<StaffStatsCard>& c);

    private:
        mrt::Ref<IGameSession> Director() const;
    };

    void RegisterStaffStatsCardClasses(mrt::Assembly& assembly);
}
