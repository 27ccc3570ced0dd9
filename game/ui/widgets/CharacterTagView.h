#pragma once

// The name tag at a staff member's place in the office: the name, the icon
// of the current assignment's kind, and a second place while the member is
// busy. Seat views call it with their character, or with none to hide it.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/VectorImage.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class Character;
    class GameDataRegistry;

    class CharacterTagView : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(CharacterTagView, TallowinCommonCore::CommonBehaviour)
    public:
        CharacterTagView();

        mrt::Ref<GameDataRegistry> registry;
        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<VezozEngine::RectTransform> ownRect;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VectorImage> icon;
        mrt::Ref<VezozEngine::Transform> normalAnchor;
        mrt::Ref<VezozEngine::Transform> busyAnchor;
        mrt::Ref<VezozEngine::Transform> moved;

        void Awake();
        void Show(const mrt::Ref<Character>& character);
        void HideIcon();

        static void Bind(mrt::ClassBuilder<CharacterTagView>& c);
    };

    void RegisterCharacterTagViewClasses(mrt::Assembly& assembly);
}
