#pragma once

// The two views of a genre: the genre picker's row, which keeps a genre the
// project already has from being picked twice, and the chip of a genre
// grade list, dimmed while it has no grade.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class CanvasGroup;
    class GameObject;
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
    class GameGenreType;
    class IGameSession;
    class ISpriteLookup;
    class IconWidget;
    class Topic;

    // The genre's and the topic's glyphs, the running settings' (by the
    // record's id), else the lookup's; none without either, a record or a glyph.
    mrt::Ref<VezozEngine::Sprite> GetGenreIcon(ISpriteLookup* assets, GameGenreType* genre);
    mrt::Ref<VezozEngine::Sprite> GetTopicIcon(ISpriteLookup* assets, Topic* topic);

    class GenreEntryView final : public SelectableListItem<GameGenreType>
    {
        MRT_CLASS(GenreEntryView, SelectableListItem<GameGenreType>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<IconWidget> icon;
        // Services.
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<IGameSession> director;

        void Clear();
        // The selection is whatever the picker holds (any object or none).
        void SetModel(const mrt::Ref<GameGenreType>& genre, const mrt::Ref<mrt::Object>& selection);
        // A blocked row shakes and refuses the pick.
        bool CanSelect() override;
        mrt::Ref<mrt::String> GetNameKey();

        static void Bind(mrt::ClassBuilder<GenreEntryView>& c);

    protected:
        // The builder's context is the picker's selection.
        void OnBind(const mrt::Ref<GameGenreType>& genre, const mrt::Ref<mrt::Object>& selection) override { SetModel(genre, selection); }
    };

    class GenreChip final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GenreChip, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr float kUngradedAlpha = 0.5f;

        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> gradeText;
        mrt::Ref<VezozEngine::GameObject> marker;
        mrt::Ref<VezozEngine::CanvasGroup> group;
        mrt::Ref<VezozEngine::UI::Image> icon;

        // A null grade is no grade; an empty one is a grade still.
        void Show(const mrt::Ref<GameGenreType>& genre, const mrt::Ref<mrt::String>& grade);

        static void Bind(mrt::ClassBuilder<GenreChip>& c);
    };

    void RegisterGenreViewClasses(mrt::Assembly& assembly);
}
