/*
 * Builds figures from stacked sprite layers and plays frame animations on them. A sprite
 * definition is turned into named frame lists by Load, while the LayeredSpriteFigure constructor
 * makes one part for each layer that has a usable prefab. SetFrame then puts the same frame index
 * on the parts, which keeps the layers in step. FigureSpritePlayer creates its figure on first
 * need and turns elapsed time into SetFrame calls. SpriteSlot stands apart and wraps a single
 * sprite renderer. Several errors are logged only the first time, because the calls that meet them
 * can repeat each frame.
 */
#include "game/ui/office/LayeredSpriteFigure.h"

#include <string>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/office/SpriteDefinition.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // The frame range's frames: one value stands alone and is never
        // halved; otherwise first to second inclusive, counting down when
        // the second is lower, further values ignored.
        mrt::Ref<mrt::List<int32_t>> RangeFrames(const mrt::List<int32_t>& range, bool halve)
        {
            mrt::Ref<mrt::List<int32_t>> frames = mrt::New<mrt::List<int32_t>>();
            // The list must hold at least one value; Load skips empty ranges before calling. A
            // single 8 gives frame 8 even when halving is asked for.
            if (range.Count() == 1)
            {
                frames->Add(range[0]);
                return frames;
            }
            const int32_t a = range[0];
            const int32_t b = range[1];
            const int32_t step = b < a ? -1 : 1;
            // The test sits after the Add so that both ends are included: 6, 3 gives 6, 5, 4, 3,
            // and 5, 5 gives a single 5.
            for (int32_t f = a;; f += step)
            {
                // Integer division shows each halved frame twice, so the animation keeps its
                // number of steps: 4 to 9 becomes 2, 2, 3, 3, 4, 4.
                frames->Add(halve ? f / 2 : f);
                if (f == b)
                    break;
            }
            return frames;
        }

        mrt::Ref<mrt::String> Join(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& list)
        {
            std::vector<mrt::Ref<mrt::String>> parts;
            // A missing list is treated like an empty one and joins to an empty text.
            if (list)
                parts.assign(list->begin(), list->end());
            return mrt::String::Join(u", ", parts);
        }
    }

    // SheetAnimation

    SheetAnimation::SheetAnimation() : frames(mrt::New<mrt::List<int32_t>>()) {}

    mrt::Ref<mrt::String> SheetAnimation::ToString() const
    {
        // The placeholders are numbered by argument, not by place in the text: {2} is the name
        // although it is printed first. An unset speed prints as 0.
        return mrt::Format(u"Animation '{2}': {0} frames at speed {1}, then '{3}'", frames ? frames->Count() : 0,
                           speed.HasValue() ? speed.Value() : 0.0, name, next);
    }

    void SheetAnimation::Bind(mrt::ClassBuilder<SheetAnimation>& c)
    {
        c.Field("frames", &SheetAnimation::frames);
        c.Field("name", &SheetAnimation::name);
        c.Field("next", &SheetAnimation::next);
    }

    // SpriteAnimationSet

    SpriteAnimationSet::SpriteAnimationSet() : animations(mrt::New<AnimationMap>()) {}

    const mrt::Ref<TallowinCommonCore::Logger>& SpriteAnimationSet::Log()
    {
        static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<SpriteAnimationSet>();
        return s_Log;
    }

    // Returns a reference to one static flag, so clearing it silences the report for all animation
    // sets, not just the one that met it.
    bool& SpriteAnimationSet::MissingDefinitionUnreported()
    {
        static bool s_Unreported = true;
        return s_Unreported;
    }

    void SpriteAnimationSet::Load(SpriteDefinition* definition)
    {
        // A null definition is reported and leaves the set as it was.
        if (!definition)
        {
            UpdateFrameCount(nullptr);
            return;
        }
        startValue = definition->startValue.HasValue() ? definition->startValue.Value() : 0;
        if (definition->frames && definition->frames->Count() > 0)
        {
            // A list of its own, so later changes to the definition's list do not reach this set.
            // A definition without frames leaves the earlier records in place.
            frameRecords = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
            for (const mrt::Ref<mrt::String>& frame : *definition->frames)
                frameRecords->Add(frame);
        }
        if (const SpriteFrameSpec* spec = definition->frameSpec.Get())
        {
            // The order in this array is height, width, pivot x, pivot y; height comes before
            // width.
            frameSpec[0] = spec->height;
            frameSpec[1] = spec->width;
            frameSpec[2] = spec->pivotX;
            frameSpec[3] = spec->pivotY;
            frameCount = spec->count;
            // Overwrites the count just taken from the spec with the number of sprites in the
            // first layer. The spec's count survives only when the definition has no layers.
            UpdateFrameCount(definition);
        }
        const SpriteAnimationTable* table = definition->animations.Get();
        // Without a table the animations from before stay; with one, both collections are replaced
        // as a whole.
        if (!table)
            return;
        animationNames = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        animations = mrt::New<AnimationMap>();
        const std::pair<const char16_t*, const mrt::Ref<mrt::List<int32_t>>*> ranges[] = {
            {kIdle, &table->idle}, {kWork, &table->work}, {kWalk, &table->walk}, {kCheer, &table->cheer}};
        // Indices are halved unless the first image name is that of a full-resolution sheet, so a
        // definition without image names is halved too.
        halveFrameIndices = !(definition->imageNames && definition->imageNames->Count() > 0 &&
                              SpriteDefinition::IsFullResolutionSheet((*definition->imageNames)[0]));
        for (const auto& [key, range] : ranges)
        {
            // RangeFrames reads the first value unchecked, so missing and empty ranges have to be
            // left out here. Such an animation is then simply unknown to GetAnimation.
            if (!*range || (*range)->Count() == 0)
                continue;
            mrt::Ref<SheetAnimation> animation = mrt::New<SheetAnimation>();
            animation->name = mrt::Str(key);
            animation->frames = RangeFrames(**range, halveFrameIndices);
            // Two or more frames name themselves as the next animation and so loop. A single frame
            // gets null, which Advance takes as the sign to hold it.
            animation->next = animation->frames->Count() >= 2 ? animation->name : nullptr;
            animation->speed = 1.0;
            animationNames->Add(animation->name);
            animations->Set(animation->name, animation);
        }
    }

    mrt::Ref<SheetAnimation> SpriteAnimationSet::GetAnimation(const mrt::Ref<mrt::String>& name)
    {
        mrt::Ref<SheetAnimation> found;
        // An empty or unknown name gives null, which callers have to check for.
        if (mrt::String::IsNullOrEmpty(name) || !animations || !animations->TryGetValue(name, found))
            return nullptr;
        return found;
    }

    void SpriteAnimationSet::UpdateFrameCount(SpriteDefinition* definition)
    {
        if (!definition)
        {
            if (MissingDefinitionUnreported())
            {
                Log()->Error(mrt::Str(u"SpriteAnimationSet: a figure has no sprite definition."));
                MissingDefinitionUnreported() = false;
            }
            return;
        }
        if (definition->layers && definition->layers->Count() > 0)
        {
            // The first layer speaks for the whole figure; if it is null or has no sprite list,
            // the count is 0.
            const mrt::Ref<SpriteLayer>& first = (*definition->layers)[0];
            frameCount = first && first->sprites ? first->sprites->Count() : 0;
        }
        else
            Log()->Error(mrt::Format(u"SpriteAnimationSet: the sprite definition '{0}' has no layers.", definition->definitionName));
    }

    void SpriteAnimationSet::Bind(mrt::ClassBuilder<SpriteAnimationSet>& c)
    {
        c.Method("GetAnimation", &SpriteAnimationSet::GetAnimation);
    }

    // FigureLayerPart

    FigureLayerPart::FigureLayerPart() : sprites(mrt::New<mrt::List<mrt::Ref<VE::Sprite>>>()) {}

    void FigureLayerPart::Bind(mrt::ClassBuilder<FigureLayerPart>& c)
    {
        c.Field("renderer", &FigureLayerPart::renderer);
        c.Field("partBehaviour", &FigureLayerPart::partBehaviour);
        c.Field("baseSortingOrder", &FigureLayerPart::baseSortingOrder);
    }

    // LayeredSpriteFigure

    LayeredSpriteFigure::LayeredSpriteFigure(SpriteDefinition* source, int32_t sortingBase)
        : parts(mrt::New<mrt::List<mrt::Ref<FigureLayerPart>>>())
    {
        // The error does not stop construction: the result is a figure without parts, on which
        // SetFrame reports and returns.
        if (!source || !source->layers || source->layers->Count() == 0)
            Log()->Error(mrt::Format(u"LayeredSpriteFigure: the sprite definition '{0}' has no layers.",
                                     source ? source->definitionName : nullptr));
        if (source && source->layers)
        {
            const int32_t count = source->layers->Count();
            for (int32_t i = 0; i < count; ++i)
            {
                const mrt::Ref<SpriteLayer> layer = source->GetLayer((*source->layers)[i] ? (*source->layers)[i]->key : nullptr);
                // Layers without a prefab give no part, so an index into parts need not match the
                // index of the layer.
                if (VE::Object::op_Equality(layer->partPrefab, nullptr))
                    continue;
                const mrt::Ref<VE::GameObject> made = mrt::Cast<VE::GameObject>(VE::Object::Instantiate(layer->partPrefab));
                const mrt::Ref<FigureLayerPart> part = made ? made->GetComponent<FigureLayerPart>() : nullptr;
                if (VE::Object::op_Equality(part, nullptr))
                    continue;
                part->get_transform()->set_localScale(VE::Vector3(2, 2, 1));
                // The part refers to the layer's own sprite list, so figures made from one
                // definition share it.
                part->sprites = layer->sprites;
                parts->Add(part);
                if (VE::Object::op_Inequality(part->partBehaviour, nullptr))
                    part->partBehaviour->set_enabled(false);
                part->baseSortingOrder = sortingBase;
            }
        }
        if (source)
        {
            placementA = source->placementA;
            placementB = source->placementB;
        }
        definition = mrt::Ref<SpriteDefinition>(source);
        Load(source);
    }

    void LayeredSpriteFigure::SetAlpha(float a)
    {
        for (const mrt::Ref<FigureLayerPart>& part : *parts)
            if (VE::Object::op_Inequality(part->renderer, nullptr))
            {
                // The colour is read back first so that only alpha changes; SetColor replaces all
                // four channels.
                VE::Color c = part->renderer->get_color();
                c.a = a;
                part->renderer->set_color(c);
            }
    }

    void LayeredSpriteFigure::SetColor(float r, float g, float b, float a)
    {
        for (const mrt::Ref<FigureLayerPart>& part : *parts)
            if (VE::Object::op_Inequality(part->renderer, nullptr))
                part->renderer->set_color(VE::Color(r, g, b, a));
    }

    void LayeredSpriteFigure::SetParent(const mrt::Ref<VE::Transform>& parent)
    {
        // All parts are attached before the second loop reads their sibling indices. With a base
        // of 10, three parts under an empty parent get the orders 10, 11 and 12; under a parent
        // that already has two children they get 12, 13 and 14.
        for (const mrt::Ref<FigureLayerPart>& part : *parts)
            part->get_transform()->SetParent(parent, false);
        for (const mrt::Ref<FigureLayerPart>& part : *parts)
            if (VE::Object::op_Inequality(part->renderer, nullptr))
                part->renderer->set_sortingOrder(part->baseSortingOrder + part->get_transform()->GetSiblingIndex());
    }

    void LayeredSpriteFigure::MoveBy(float dx, float dy)
    {
        for (const mrt::Ref<FigureLayerPart>& part : *parts)
        {
            // The parts have no common root of their own, so each one is moved by the same offset.
            const mrt::Ref<VE::Transform> t = part->get_transform();
            t->set_localPosition(t->get_localPosition() + VE::Vector3(dx, dy, 0));
        }
    }

    void LayeredSpriteFigure::SetFrame(int32_t index)
    {
        if (parts->Count() == 0)
        {
            if (noPartsUnreported)
            {
                Log()->Error(mrt::Str(u"LayeredSpriteFigure: the figure has no parts to show a frame on."));
                noPartsUnreported = false;
            }
            return;
        }
        const mrt::Ref<FigureLayerPart>& first = (*parts)[0];
        // The first part decides whether the index is valid. With 8 sprites there, 7 is shown and
        // 8 is reported.
        if (index >= 0 && first->sprites && index < first->sprites->Count())
        {
            for (const mrt::Ref<FigureLayerPart>& part : *parts)
            {
                // A part without a renderer is passed over, so the others still change frame.
                if (VE::Object::op_Equality(part->renderer, nullptr))
                {
                    if (noRendererUnreported)
                    {
                        Log()->Error(mrt::Format(u"LayeredSpriteFigure: the part '{0}' has no sprite renderer.", part->get_name()));
                        noRendererUnreported = false;
                    }
                    continue;
                }
                // A part with fewer sprites than the first keeps the picture it had.
                if (part->sprites && index < part->sprites->Count())
                    part->renderer->set_sprite((*part->sprites)[index]);
            }
            return;
        }
        // An index of -1 is accepted silently and changes nothing; other bad indices are logged
        // the first time only.
        if (index == -1 || !badFrameUnreported)
            return;
        std::vector<mrt::Ref<mrt::String>> names;
        for (const mrt::Ref<FigureLayerPart>& part : *parts)
            names.push_back(part->get_name());
        Log()->Error(mrt::Format(u"LayeredSpriteFigure: there is no frame {0} in the parts {1}.", index, mrt::String::Join(u", ", names)));
        badFrameUnreported = false;
    }

    mrt::Ref<mrt::String> LayeredSpriteFigure::ToString() const
    {
        return mrt::Format(u"Layered figure at {0} with frames [{1}]", placementB, Join(definition ? definition->frames : nullptr));
    }

    void LayeredSpriteFigure::Bind(mrt::ClassBuilder<LayeredSpriteFigure>& c)
    {
        c.Method("SetFrame", &LayeredSpriteFigure::SetFrame);
    }

    // FigureSpritePlayer

    FigureSpritePlayer::FigureSpritePlayer() : animationName(mrt::Str(SpriteAnimationSet::kWork)) {}

    const mrt::Ref<LayeredSpriteFigure>& FigureSpritePlayer::Figure()
    {
        if (!figure && definition)
        {
            // The figure has to be assigned before Play is called, because Play calls back into
            // this method and would otherwise build another one.
            figure = mrt::New<LayeredSpriteFigure>(definition.Get(), sortingBase);
            // Without a separate layers transform the parts hang under the player's own.
            figure->SetParent(VE::Object::op_Inequality(layers, nullptr) ? layers : get_transform());
            Play(animationName);
        }
        return figure;
    }

    void FigureSpritePlayer::Play(const mrt::Ref<mrt::String>& name)
    {
        if (!Figure())
            return;
        const mrt::Ref<SheetAnimation> animation = figure->GetAnimation(name);
        // An unknown or empty animation leaves the current one running. This also guarantees
        // Advance a frame count above zero for its modulo.
        if (!animation || !animation->frames || animation->frames->Count() == 0)
            return;
        playing = animation;
        // Playing the same name again starts it over from its first frame.
        step = 0;
        elapsed = 0;
        figure->SetFrame((*playing->frames)[0]);
    }

    void FigureSpritePlayer::Advance(float seconds)
    {
        // A frame time of zero or less would keep the loop below from ending.
        if (!Figure() || !playing || frameSeconds <= 0)
            return;
        elapsed += seconds;
        const int32_t count = playing->frames->Count();
        int32_t next = step;
        // Catches up after a long step: at 0.25 s a frame, 0.6 s moves two frames and carries 0.1
        // s over. In a four-frame animation that leads from step 3 through 0 to 1, and only the
        // last one is drawn.
        while (elapsed >= frameSeconds)
        {
            elapsed -= frameSeconds;
            // One-frame animations hold their frame.
            if (playing->next)
                next = (next + 1) % count;
        }
        // Nothing is drawn when the step is unchanged, which includes having gone round exactly to
        // the same frame.
        if (next == step)
            return;
        step = next;
        figure->SetFrame((*playing->frames)[step]);
    }

    void FigureSpritePlayer::Update() { Advance(VE::Time::get_deltaTime()); }

    void FigureSpritePlayer::Bind(mrt::ClassBuilder<FigureSpritePlayer>& c)
    {
        c.Field("definition", &FigureSpritePlayer::definition);
        c.Field("layers", &FigureSpritePlayer::layers);
        c.Field("sortingBase", &FigureSpritePlayer::sortingBase);
        c.Field("animationName", &FigureSpritePlayer::animationName);
        c.Field("frameSeconds", &FigureSpritePlayer::frameSeconds);
        c.Method("Update", &FigureSpritePlayer::Update);
    }

    // SpriteSlot

    const mrt::Ref<TallowinCommonCore::Logger>& SpriteSlot::Log()
    {
        static const mrt::Ref<TallowinCommonCore::Logger> s_Log = TallowinCommonCore::Logger::For<SpriteSlot>();
        return s_Log;
    }

    // A slot without a renderer has no sprite either, since GetSprite then gives null.
    bool SpriteSlot::HasSprite() { return VE::Object::op_Inequality(GetSprite(), nullptr); }

    void SpriteSlot::SetSprite(const mrt::Ref<mrt::Object>& value)
    {
        // Without a renderer the sprite is dropped silently; Validate is what reports that state.
        if (VE::Object::op_Inequality(spriteRenderer, nullptr))
            spriteRenderer->set_sprite(mrt::Cast<VE::Sprite>(value));
    }

    void SpriteSlot::ClearSprite() { SetSprite(nullptr); }

    mrt::Ref<VE::Sprite> SpriteSlot::GetSprite()
    {
        return VE::Object::op_Equality(spriteRenderer, nullptr) ? nullptr : spriteRenderer->get_sprite();
    }

    // Looks only on the slot's own object and replaces the renderer set before, even if none is
    // found.
    void SpriteSlot::FindRenderer() { spriteRenderer = GetComponent<VE::SpriteRenderer>(); }

    void SpriteSlot::Validate()
    {
        // The two checks are independent, so a slot can log both errors; nothing is repaired.
        if (VE::Object::op_Equality(spriteRenderer, nullptr))
            Log()->Error(mrt::Format(u"SpriteSlot: '{0}' has no sprite renderer.", get_gameObject()->get_name()));
        if (mrt::String::IsNullOrEmpty(slotName))
            Log()->Error(mrt::Format(u"SpriteSlot: the slot on '{0}' has no name.", get_gameObject()->get_name()));
    }

    void SpriteSlot::Bind(mrt::ClassBuilder<SpriteSlot>& c)
    {
        c.Field("slotName", &SpriteSlot::slotName);
        c.Field("spriteRenderer", &SpriteSlot::spriteRenderer);
    }

    void RegisterLayeredSpriteFigureClasses(mrt::Assembly& a)
    {
        a.Register<SheetAnimation>("Game", "SheetAnimation");
        a.Register<SpriteAnimationSet>("Game", "SpriteAnimationSet");
        a.Register<FigureLayerPart>("Game", "FigureLayerPart");
        a.Register<LayeredSpriteFigure>("Game", "LayeredSpriteFigure");
        a.Register<FigureSpritePlayer>("Game", "FigureSpritePlayer");
        a.Register<SpriteSlot>("Game", "SpriteSlot");
    }
}
