#pragma once

// Staff and other actors of the office drawn as stacked sprite layers that
// all show the same frame number, so one frame index animates the figure.
// SpriteAnimationSet turns a sprite definition's four frame ranges into named
// animations; LayeredSpriteFigure adds the layers' parts.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace VezozEngine
{
    class Behaviour;
    class Sprite;
    class SpriteRenderer;
    class Transform;
}

namespace Game
{
    class SpriteDefinition;

    class SheetAnimation final : public mrt::Object
    {
        MRT_CLASS(SheetAnimation, mrt::Object)
    public:
        SheetAnimation();
        mrt::Ref<mrt::List<int32_t>> frames;
        mrt::Nullable<double> speed;
        mrt::Ref<mrt::String> name;
        // The animation itself for two frames or more; null for one frame.
        mrt::Ref<mrt::String> next;
        mrt::Ref<mrt::String> ToString() const;
        static void Bind(mrt::ClassBuilder<SheetAnimation>& c);
    };

    class SpriteAnimationSet : public mrt::Object
    {
        MRT_CLASS(SpriteAnimationSet, mrt::Object)
    public:
        using AnimationMap = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<SheetAnimation>>;

        static constexpr const char16_t* kIdle = u"idle";
        static constexpr const char16_t* kWork = u"work";
        static constexpr const char16_t* kWalk = u"walk";
        static constexpr const char16_t* kCheer = u"cheer";

        SpriteAnimationSet();

        mrt::Ref<AnimationMap> animations;
        int32_t startValue = 0;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> frameRecords;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> animationNames;
        int32_t frameCount = 0;
        // The frame layout for the animation player: height, width,
        // then the two pivot values.
        float frameSpec[4] = {0, 0, 0, 0};
        bool halveFrameIndices = false;

        void Load(SpriteDefinition* definition);
        mrt::Ref<SheetAnimation> GetAnimation(const mrt::Ref<mrt::String>& name);
        void UpdateFrameCount(SpriteDefinition* definition);

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        // The missing-definition error is written once per game.
        static bool& MissingDefinitionUnreported();
        static void Bind(mrt::ClassBuilder<SpriteAnimationSet>& c);
    };

    class FigureLayerPart final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FigureLayerPart, TallowinCommonCore::CommonBehaviour)
    public:
        FigureLayerPart();
        mrt::Ref<VezozEngine::SpriteRenderer> renderer;
        // Disabled by the figure that owns the part.
        mrt::Ref<VezozEngine::Behaviour> partBehaviour;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> sprites;
        int32_t baseSortingOrder = 0;
        static void Bind(mrt::ClassBuilder<FigureLayerPart>& c);
    };

    class LayeredSpriteFigure final : public SpriteAnimationSet
    {
        MRT_CLASS(LayeredSpriteFigure, SpriteAnimationSet)
    public:
        LayeredSpriteFigure(SpriteDefinition* definition, int32_t sortingBase);

        float placementA = 0;
        float placementB = 0;
        mrt::Ref<mrt::List<mrt::Ref<FigureLayerPart>>> parts;
        mrt::Ref<SpriteDefinition> definition;

        void SetAlpha(float a);
        void SetColor(float r, float g, float b, float a);
        // Each part under the parent with its local values; it draws at its
        // base order plus its place among the parent's children.
        void SetParent(const mrt::Ref<VezozEngine::Transform>& parent);
        void MoveBy(float dx, float dy);
        // -1 shows nothing new; each kind of frame error is logged once.
        void SetFrame(int32_t index);
        mrt::Ref<mrt::String> ToString() const;

        static void Bind(mrt::ClassBuilder<LayeredSpriteFigure>& c);

    private:
        bool noPartsUnreported = true;
        bool noRendererUnreported = true;
        bool badFrameUnreported = true;
    };

    // Plays a figure of the office on screen: on its first frame it makes
    // the layered figure of its definition under `layers` and then steps
    // through the named animation, `frameSeconds` a frame, looping.
    class FigureSpritePlayer final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FigureSpritePlayer, TallowinCommonCore::CommonBehaviour)
    public:
        FigureSpritePlayer();
        mrt::Ref<SpriteDefinition> definition;
        mrt::Ref<VezozEngine::Transform> layers;
        int32_t sortingBase = 0;
        mrt::Ref<mrt::String> animationName;
        float frameSeconds = 0.3f;

        mrt::Ref<LayeredSpriteFigure> figure;
        mrt::Ref<SheetAnimation> playing;
        int32_t step = 0;
        float elapsed = 0;

        // Null until the figure is made.
        const mrt::Ref<LayeredSpriteFigure>& Figure();
        // Starts the named animation from its first frame; an unknown name
        // keeps the frame shown.
        void Play(const mrt::Ref<mrt::String>& name);
        // Moves on by that many seconds.
        void Advance(float seconds);
        void Update();

        static void Bind(mrt::ClassBuilder<FigureSpritePlayer>& c);
    };

    // A slot a sprite is put into, by the name it keeps.
    class SpriteSlot final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SpriteSlot, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<mrt::String> slotName;
        mrt::Ref<VezozEngine::SpriteRenderer> spriteRenderer;

        bool HasSprite();
        // Anything but a sprite empties the slot.
        void SetSprite(const mrt::Ref<mrt::Object>& value);
        void ClearSprite();
        mrt::Ref<VezozEngine::Sprite> GetSprite();
        void FindRenderer();
        void Validate();

        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<SpriteSlot>& c);
    };

    void RegisterLayeredSpriteFigureClasses(mrt::Assembly& assembly);
}
