#pragma once

// The game's sprite lookup: sprites by id (a table the scene sets, ids and
// sprites paired by position), by their object names, and the two default
// sprites. The scene's lookup wakes with the screens and answers for the
// running game until the UI controller is given one of its own.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/ui/GameUiController.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Graphics/Sprite.h"

namespace Game
{
    // The answers of one lookup: filled once, read by the rows and panels.
    class SpriteTable final : public ISpriteLookup
    {
        MRT_CLASS(SpriteTable, ISpriteLookup)
    public:
        using Index = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<VezozEngine::Sprite>>;

        mrt::Ref<Index> byId = mrt::New<Index>();
        mrt::Ref<Index> byName = mrt::New<Index>();
        mrt::Ref<VezozEngine::Sprite> defaultA;
        mrt::Ref<VezozEngine::Sprite> defaultB;

        // Null for an id or name the table does not hold.
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>& id) override;
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& fileName) override;
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return defaultA; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return defaultB; }

        static void Bind(mrt::ClassBuilder<SpriteTable>&) {}
    };

    // The running game's lookup: it answers through the scene's lookup that
    // woke last and still lives (the screens' scene may wake after the
    // services are made, and may be loaded again), null while there is none;
    // file names through the running settings' file sprites.
    class SceneSpriteLookup final : public ISpriteLookup
    {
        MRT_CLASS(SceneSpriteLookup, ISpriteLookup)
    public:
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>& id) override;
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& fileName) override;
        mrt::Ref<mrt::Object> DefaultSpriteA() override;
        mrt::Ref<mrt::Object> DefaultSpriteB() override;

        static void Bind(mrt::ClassBuilder<SceneSpriteLookup>&) {}
    };

    class GameAssetLookup final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GameAssetLookup, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char16_t* kSpritesLabel = u"sprites";

        // Set in the scene: ids and sprites pair by position.
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> ids;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> sprites;
        mrt::Ref<VezozEngine::Sprite> defaultSpriteA;
        mrt::Ref<VezozEngine::Sprite> defaultSpriteB;

        GameAssetLookup();
        // Indexes the sprites and becomes the lookup of the running screens;
        // the drag faces then show their members' faces from it.
        void Awake();
        void OnDestroy();
        const mrt::Ref<SpriteTable>& get_Table() const { return table; }

        // The lookup of the scene that woke last and still lives, or null.
        static mrt::Ref<ISpriteLookup> Current();

        static void Bind(mrt::ClassBuilder<GameAssetLookup>& c);

    private:
        mrt::Ref<SpriteTable> table;
    };

    void RegisterGameAssetLookupClasses(mrt::Assembly& assembly);
}
