#pragma once

// Components scenes use directly: ScreenWidthScaler scales its object to a
// share of the screen width; PlayModeObjectSwitcher shows one set of objects
// while a scene is edited and another while it runs (in a player it removes
// itself after switching); WhiteSpriteProvider hands out one 1 x 1 white
// sprite.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game::PluginHelpers
{
    class ScreenWidthScaler final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(ScreenWidthScaler, VezozEngine::MonoBehaviour)
    public:
        // The wanted width in percent of the screen width.
        float share = 10.0f;
        // An object already narrower than wanted is left alone.
        bool onlyShrink = false;
        // Applied at start only.
        bool once = false;

        void Start() { Apply(); }
        void Update();
        // An object whose screen rectangle has no width (no renderer, or
        // behind the camera) keeps its scale: the quotient has no value.
        void Apply();
        static void Bind(mrt::ClassBuilder<ScreenWidthScaler>& c);
    };

    class PlayModeObjectSwitcher final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PlayModeObjectSwitcher, VezozEngine::MonoBehaviour)
    public:
        using Objects = mrt::List<mrt::Ref<VezozEngine::GameObject>>;
        using Table = mrt::Dictionary<mrt::Ref<VezozEngine::GameObject>, VezozEngine::Vector4>;

        // Made editable again when the switcher goes away in the editor.
        mrt::Ref<Objects> editable = mrt::New<Objects>();
        // Active while not playing, inactive while playing.
        mrt::Ref<Objects> editTime = mrt::New<Objects>();
        // Inactive while not playing, active while playing.
        mrt::Ref<Objects> playTime = mrt::New<Objects>();
        // Kept and cleaned of destroyed entries; nothing reads it.
        mrt::Ref<Objects> others = mrt::New<Objects>();
        // Rebuilt from the two lists below, its stored form; the value per
        // object is kept and otherwise unread.
        mrt::Ref<Table> table = mrt::New<Table>();
        mrt::Ref<Objects> keys = mrt::New<Objects>();
        mrt::Ref<mrt::List<VezozEngine::Vector4>> values = mrt::New<mrt::List<VezozEngine::Vector4>>();

        // The switchers alive in the editor.
        static mrt::Ref<mrt::List<mrt::Ref<PlayModeObjectSwitcher>>>& Registry();
        // Whether the program is the editor, and whether the editor plays;
        // the player is no editor, so these are only set by tests of the
        // editor's branch.
        static bool s_RunsInEditor;
        static bool s_EditorPlaying;

        void Awake() { Switch(); }
        void OnDestroy();
        void Switch();
        void Restore();
        static void Register(const mrt::Ref<PlayModeObjectSwitcher>& switcher);
        void MergeFrom(const mrt::Ref<PlayModeObjectSwitcher>& other);
        void StoreTable();
        // A key present twice raises ArgumentException.
        void LoadTable();
        static void Bind(mrt::ClassBuilder<PlayModeObjectSwitcher>& c);

    private:
        static bool Playing();
        void Clean();
    };

    struct WhiteSpriteProvider
    {
        // Made again once the cached one is destroyed.
        static mrt::Ref<VezozEngine::Sprite> Get();
    };

    // The screen-rectangle entry point's stand-in (NativeEntryPoints.h).
    nativeservices::ScreenRect ScreenRectOfObject(void* gameObject);
}
