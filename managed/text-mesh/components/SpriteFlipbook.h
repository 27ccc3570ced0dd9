#pragma once

// Animates inline sprites of a text: each running animation cycles one
// character's quad through a range of a sheet's records at a frame rate,
// rewriting that quad's positions and texture coordinates in the text's
// mesh buffer and handing the mesh back to the text. Every mesh build of
// the text halts them all; the build starts them again.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "managed/text-mesh/assets/SpriteAsset.h"
#include "managed/text-mesh/components/LayoutRecords.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    class MTX_SpriteFlipbook final : public MonoBehaviour
    {
        MRT_CLASS(MTX_SpriteFlipbook, MonoBehaviour)
    public:
        using RunningMap = mrt::Dictionary<int32_t, bool>;

        MTX_SpriteFlipbook();

        mrt::Ref<RunningMap> runningCharacters;
        // The text on the same object (held weakly: the object holds both).
        mrt::WeakRef<MTX_TextBase> ownerText;

        void Awake();
        void HaltAllAnimations();
        // One animation per character: a second start does nothing.
        void StartAnimation(int32_t characterIndex, const mrt::Ref<MTX_SpriteAssetData>& sheet, int32_t startFrame, int32_t endFrame,
                            int32_t frameRate);

        static void Bind(mrt::ClassBuilder<MTX_SpriteFlipbook>& c);
    };

    // One running animation, resumed once per frame: state 0 checks the
    // text, state 1 sets up from the layout, state 2 steps the clock and
    // shows the next frame when its time has come. It never ends by itself.
    class MTX_FlipbookRoutine final : public mrt::Object, public mrt::IEnumerator, public mrt::IDisposable
    {
        MRT_CLASS(MTX_FlipbookRoutine, mrt::Object)
    public:
        int32_t startFrame = 0;
        int32_t currentFrame = 0;
        int32_t endFrame = 0;
        mrt::Ref<MTX_SpriteAssetData> sheet;
        int32_t characterIndex = 0;
        MTX_CharacterInfo character;
        int32_t materialIndex = 0;
        int32_t firstVertex = 0;
        MTX_MeshInfo buffers;
        float elapsed = 0.0f;
        int32_t frameRate = 0;
        float frameTime = 0.0f;
        mrt::WeakRef<MTX_SpriteFlipbook> owner;
        bool disposing = false;
        int32_t state = 0;

        bool MoveNext() override;
        mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
        // NotSupportedException.
        void Reset() override;
        void Dispose() override;

    private:
        void ShowFrame(int32_t recordIndex);
        void Advance();
    };

    void RegisterSpriteFlipbookClasses(mrt::Assembly& textMesh);
}
