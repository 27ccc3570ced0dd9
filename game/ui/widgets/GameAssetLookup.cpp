/*
 * Makes the scene's sprites findable by id and by file name for the rest of the game. On waking,
 * the scene component indexes its sprites into a table and registers itself as the current lookup,
 * along with the source of the faces used for dragging. SceneSpriteLookup asks for the current
 * lookup on every call, so one instance stays valid across scene changes and answers null when
 * there is none.
 */
#include "game/ui/widgets/GameAssetLookup.h"

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GenericHelpers.h"
#include "game/model/staff/Character.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/DraggableFace.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    namespace
    {
        mrt::WeakRef<GameAssetLookup>& CurrentLookup()
        {
            // Held weakly, so registering never keeps a scene's lookup alive. Being local, it is
            // created on first use, whatever the order in which other statics are set up.
            static mrt::WeakRef<GameAssetLookup> s_Current;
            return s_Current;
        }

        // A member's face on the drag faces: the look's own, else the default look's.
        mrt::Ref<VezozEngine::Sprite> RunningFace(Character* member)
        {
            const mrt::Ref<ISpriteLookup> lookup = GameAssetLookup::Current();
            if (!lookup)
                return nullptr;
            // A member whose look has no sprite falls through to the default face, as does a call
            // without a member.
            if (member)
                if (const mrt::Ref<VezozEngine::Sprite> face = FaceCatalogue::FaceOf(lookup, mrt::Ref<Character>(member)))
                    return face;
            return mrt::As<VezozEngine::Sprite>(lookup->FindById(mrt::Str(std::string(FaceCatalogue::kFacePrefix) + "0")));
        }

        mrt::Ref<mrt::Object> FindIn(const mrt::Ref<SpriteTable::Index>& index, const mrt::Ref<mrt::String>& key)
        {
            mrt::Ref<VezozEngine::Sprite> sprite;
            // An entry can outlive its sprite. The engine's conversion is false for a destroyed
            // one, so callers get null instead of a dead object.
            if (index && !mrt::String::IsNullOrEmpty(key) && index->TryGetValue(key, sprite) && VezozEngine::Object::op_Implicit(sprite))
                return sprite;
            return nullptr;
        }
    }

    mrt::Ref<mrt::Object> SpriteTable::FindById(const mrt::Ref<mrt::String>& id) { return FindIn(byId, id); }

    mrt::Ref<mrt::Object> SpriteTable::FindByFileName(const mrt::Ref<mrt::String>& fileName) { return FindIn(byName, fileName); }

    GameAssetLookup::GameAssetLookup()
        : ids(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), sprites(mrt::New<mrt::List<mrt::Ref<VezozEngine::Sprite>>>())
    {
    }

    void GameAssetLookup::Awake()
    {
        // The table is built in full before the component registers itself below, so Current never
        // hands out a half-filled one.
        table = mrt::New<SpriteTable>();
        table->defaultA = defaultSpriteA;
        table->defaultB = defaultSpriteB;
        if (sprites)
        {
            GenericHelpers::IndexAssetsByName(sprites, table->byName, mrt::Str(kSpritesLabel), TallowinCommonCore::Logger::For<GameAssetLookup>());
            // Ids and sprites belong together by index, and the shorter list sets the end: with
            // three ids and two sprites the third id is skipped. Empty ids and missing sprites are
            // passed over without shifting the other pairs.
            if (ids)
                for (int32_t i = 0; i < ids->Count() && i < sprites->Count(); ++i)
                    if (!mrt::String::IsNullOrEmpty((*ids)[i]) && VezozEngine::Object::op_Implicit((*sprites)[i]))
                        table->byId->Set((*ids)[i], (*sprites)[i]);
        }
        // The lookup that woke last wins, so a new scene takes over even while the old one is
        // still loaded.
        CurrentLookup() = mrt::WeakRef<GameAssetLookup>(mrt::Ref<GameAssetLookup>(this));
        DraggableFace::SetFaceSpriteSource(&RunningFace);
    }

    void GameAssetLookup::OnDestroy()
    {
        // When scenes change, the new lookup can wake before the old one is destroyed. Without
        // this test the old one would clear its successor's registration and face source.
        if (CurrentLookup().Lock().Get() == this)
        {
            CurrentLookup() = mrt::WeakRef<GameAssetLookup>();
            DraggableFace::SetFaceSpriteSource(nullptr);
        }
    }

    mrt::Ref<ISpriteLookup> GameAssetLookup::Current()
    {
        const mrt::Ref<GameAssetLookup> lookup = CurrentLookup().Lock();
        // The reference may still lock after the engine has destroyed the component, so both are
        // tested before the table is handed out.
        return lookup && VezozEngine::Object::op_Implicit(lookup) ? mrt::Ref<ISpriteLookup>(lookup->table) : nullptr;
    }

    mrt::Ref<mrt::Object> SceneSpriteLookup::FindById(const mrt::Ref<mrt::String>& id)
    {
        const mrt::Ref<ISpriteLookup> scene = GameAssetLookup::Current();
        return scene ? scene->FindById(id) : nullptr;
    }

    // File names are the settings' to answer (normalised to their sprites'
    // names); the scene's table answers only while no settings woke.
    mrt::Ref<mrt::Object> SceneSpriteLookup::FindByFileName(const mrt::Ref<mrt::String>& fileName)
    {
        // Once settings exist their answer is final: a null from them is returned as it is,
        // without trying the scene's table.
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
            return settings->FindByFileName(fileName);
        const mrt::Ref<ISpriteLookup> scene = GameAssetLookup::Current();
        return scene ? scene->FindByFileName(fileName) : nullptr;
    }

    mrt::Ref<mrt::Object> SceneSpriteLookup::DefaultSpriteA()
    {
        const mrt::Ref<ISpriteLookup> scene = GameAssetLookup::Current();
        return scene ? scene->DefaultSpriteA() : nullptr;
    }

    mrt::Ref<mrt::Object> SceneSpriteLookup::DefaultSpriteB()
    {
        const mrt::Ref<ISpriteLookup> scene = GameAssetLookup::Current();
        return scene ? scene->DefaultSpriteB() : nullptr;
    }

    void GameAssetLookup::Bind(mrt::ClassBuilder<GameAssetLookup>& c)
    {
        // The two lists are matched by index in Awake, so an entry added to or removed from one
        // needs the same change in the other. The table is not bound, as Awake builds it anew.
        c.Field("ids", &GameAssetLookup::ids);
        c.Field("sprites", &GameAssetLookup::sprites);
        c.Field("defaultSpriteA", &GameAssetLookup::defaultSpriteA);
        c.Field("defaultSpriteB", &GameAssetLookup::defaultSpriteB);
        c.Method("Awake", &GameAssetLookup::Awake);
        c.Method("OnDestroy", &GameAssetLookup::OnDestroy);
    }

    void RegisterGameAssetLookupClasses(mrt::Assembly& assembly)
    {
        assembly.Register<SpriteTable>("Game", "SpriteTable");
        assembly.Register<SceneSpriteLookup>("Game", "SceneSpriteLookup");
        assembly.Register<GameAssetLookup>("Game", "GameAssetLookup");
    }
}
