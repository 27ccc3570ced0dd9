/*
 * Plays sprite animations inside a text by overwriting one character's quad in mesh buffers that
 * the layout has already filled. The component starts one coroutine per character and records it
 * in runningCharacters, while the routine keeps its own clock and a copy of the character's layout
 * record. When a frame is due, MoveNext calls ShowFrame and then Advance, and the changed mesh
 * goes back through the owning text. Since the copied record describes the layout at set-up time,
 * animations must be halted and started again once the text is laid out anew.
 */
#include "managed/text-mesh/components/SpriteFlipbook.h"

#include <cmath>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    MTX_SpriteFlipbook::MTX_SpriteFlipbook() : runningCharacters(mrt::New<RunningMap>()) {}

    void MTX_SpriteFlipbook::Awake() { ownerText = GetComponent<MTX_TextBase>(); }

    void MTX_SpriteFlipbook::HaltAllAnimations()
    {
        // Stopping the coroutines does not touch the map; without the Clear, StartAnimation would
        // still find the old entries and refuse to restart those characters.
        StopAllCoroutines();
        runningCharacters->Clear();
    }

    void MTX_SpriteFlipbook::StartAnimation(int32_t characterIndex, const mrt::Ref<MTX_SpriteAssetData>& sheet, int32_t startFrame,
                                            int32_t endFrame, int32_t frameRate)
    {
        if (runningCharacters->ContainsKey(characterIndex))
            return;
        mrt::Ref<MTX_FlipbookRoutine> routine = mrt::New<MTX_FlipbookRoutine>();
        routine->startFrame = startFrame;
        routine->endFrame = endFrame;
        routine->sheet = sheet;
        routine->characterIndex = characterIndex;
        routine->frameRate = frameRate;
        // Stored in a weak reference, so a running routine does not keep the component alive; each
        // resume has to lock it again.
        routine->owner = mrt::Ref<MTX_SpriteFlipbook>(this);
        StartCoroutine(mrt::Ref<mrt::IEnumerator>(routine));
        runningCharacters->Add(characterIndex, true);
    }

    bool MTX_FlipbookRoutine::MoveNext()
    {
        const mrt::Ref<MTX_SpriteFlipbook> animator = owner.Lock();
        switch (state)
        {
        case 0:
            if (!animator || !VezozEngine::Object::op_Implicit(animator->ownerText.Lock()))
            {
                state = -1;
                return false;
            }
            // Yields once before reading the layout, so character and mesh data are taken on the
            // next resume, not at the start call.
            state = 1;
            return true;
        case 1:
        {
            const mrt::Ref<MTX_TextBase> text = animator ? animator->ownerText.Lock() : nullptr;
            if (!text || !text->layoutInfo)
                mrt::ThrowNullReference();
            currentFrame = startFrame;
            // Clamps the range to the sheet: with 8 records, an endFrame of 20 becomes 7.
            const int32_t last = sheet->spriteRecords->Count() - 1;
            if (endFrame > last)
                endFrame = last;
            character = text->layoutInfo->characters.at(static_cast<size_t>(characterIndex));
            materialIndex = character.materialSlot;
            firstVertex = character.firstVertex;
            buffers = text->layoutInfo->meshes.at(static_cast<size_t>(materialIndex));
            elapsed = 0.0f;
            // The sign of frameRate gives the direction and is dropped here: 10 and -10 both give
            // 0.1 s. A rate of 0 gives an infinite frame time, so no frame is ever shown.
            frameTime = 1.0f / std::fabs(static_cast<float>(frameRate));
            break;
        }
        case 2:
            break;
        default:
            return false;
        }
        // The excess over frameTime is discarded, so frames last a whole number of resumes. At
        // rate 10 with steps of 0.04 s, elapsed is checked at 0.04, 0.08 and 0.12, and the frame
        // changes every 0.12 s.
        if (elapsed > frameTime)
        {
            elapsed = 0.0f;
            ShowFrame(currentFrame);
            Advance();
        }
        elapsed += Time::get_deltaTime();
        // If Dispose ran during this resume, state stays at -1 and the next MoveNext returns
        // false.
        if (!disposing)
            state = 2;
        return true;
    }

    void MTX_FlipbookRoutine::ShowFrame(int32_t recordIndex)
    {
        const mrt::Ref<MTX_SpriteRecord> record = (*sheet->spriteRecords)[recordIndex];
        const float originX = character.penX;
        const float originY = character.baselineY;
        // Fits the sprite to the character font's ascent: ascent 90, record height 45, record
        // scale 1 and glyph scale 0.5 give 90 / 45 * 1 * 0.5 = 1.
        const float scale = character.font->faceMetrics->ascent / record->height * record->scale * character.glyphScale;
        const float left = originX + record->bearingX * scale;
        const float right = originX + (record->bearingX + record->width) * scale;
        const float bottom = originY + (record->bearingY - record->height) * scale;
        const float top = originY + record->bearingY * scale;
        // Record order: top-left, bottom-left, top-right, bottom-right.
        const Vector3 corners[4] = {Vector3(left, top, 0.0f), Vector3(left, bottom, 0.0f), Vector3(right, top, 0.0f), Vector3(right, bottom, 0.0f)};
        const float width = static_cast<float>(sheet->spriteSheet->get_width());
        const float height = static_cast<float>(sheet->spriteSheet->get_height());
        const float u0 = record->atlasX / width;
        const float u1 = (record->atlasX + record->width) / width;
        const float v0 = record->atlasY / height;
        const float v1 = (record->atlasY + record->height) / height;
        // Must keep the same corner order as the positions above, or the image would be twisted on
        // its quad.
        const Vector2 uvs[4] = {Vector2(u0, v1), Vector2(u0, v0), Vector2(u1, v1), Vector2(u1, v0)};
        MTX_QuadOrder::WriteBufferOrder(*buffers.positions, firstVertex, corners);
        MTX_QuadOrder::WriteBufferOrder(*buffers.texCoords0, firstVertex, uvs);
        buffers.mesh->set_vertices(buffers.positions);
        buffers.mesh->set_uv(buffers.texCoords0);
        const mrt::Ref<MTX_SpriteFlipbook> animator = owner.Lock();
        if (const mrt::Ref<MTX_TextBase> text = animator ? animator->ownerText.Lock() : nullptr)
            text->PushSingleMesh(buffers.mesh, materialIndex);
    }

    void MTX_FlipbookRoutine::Advance()
    {
        // Wraps within startFrame to endFrame. Playback begins at startFrame in both directions:
        // range 2 to 5 runs 2, 3, 4, 5, 2 forwards and 2, 5, 4, 3, 2 backwards. A rate of 0 takes
        // the backward branch.
        if (frameRate > 0)
            currentFrame = currentFrame < endFrame ? currentFrame + 1 : startFrame;
        else
            currentFrame = currentFrame > startFrame ? currentFrame - 1 : endFrame;
    }

    void MTX_FlipbookRoutine::Reset() { mrt::Throw<mrt::NotSupportedException>(); }

    void MTX_FlipbookRoutine::Dispose()
    {
        disposing = true;
        state = -1;
    }

    void MTX_SpriteFlipbook::Bind(mrt::ClassBuilder<MTX_SpriteFlipbook>& c) { c.Method("Awake", &MTX_SpriteFlipbook::Awake); }

    void RegisterSpriteFlipbookClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_SpriteFlipbook>("VezozEngine.TextMesh", "MTX_SpriteFlipbook");
        textMesh.Register<MTX_FlipbookRoutine>("VezozEngine.TextMesh", "MTX_SpriteFlipbook/AnimationRoutine")
            .Implements<mrt::IEnumerator>()
            .Implements<mrt::IDisposable>();
    }
}
