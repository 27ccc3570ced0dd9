#pragma once

// Two entries of the result and statistics screens: an achievement with its
// icon in the unlocked or the locked material, and a number that counts up
// to its target and then shows two marks with a sound when asked to.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/FadingWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Material;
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
    class ISoundService;
    class ISpriteLookup;

    // What an achievement entry shows of a definition.
    class AchievementEntry final : public mrt::Object
    {
        MRT_CLASS(AchievementEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> iconId;
        mrt::Ref<mrt::String> nameKey;
        mrt::Ref<mrt::String> descriptionKey;
        static void Bind(mrt::ClassBuilder<AchievementEntry>& c);
    };

    class AchievementView final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(AchievementView, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> descriptionText;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<VezozEngine::Material> unlockedMaterial;
        mrt::Ref<VezozEngine::Material> lockedMaterial;

        void Show(const mrt::Ref<AchievementEntry>& definition);
        // The medal of an icon id, or null.
        mrt::Ref<VezozEngine::Sprite> FindMedal(const mrt::Ref<mrt::String>& iconId);
        void SetUnlocked(bool unlocked);

        static void Bind(mrt::ClassBuilder<AchievementView>& c);
    };

    class CountUpEntry final : public FadingWidget
    {
        MRT_CLASS(CountUpEntry, FadingWidget)
    public:
        using Easing = mrt::Function<float(float)>;
        static constexpr const char16_t* kMarksSound = u"result_marks";
        static constexpr double kMarksVolume = 0.7;

        // The root's sound when unset.
        mrt::Ref<ISoundService> sound;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> countText;
        mrt::Ref<VezozEngine::GameObject> markA;
        mrt::Ref<VezozEngine::GameObject> markB;
        mrt::Ref<VezozEngine::UI::Image> icon;
        bool showMarks = false;

        void SetCount(int32_t n);
        void SetMarksVisible(bool visible);
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        // A count already running goes on beside the new one. Without an easing the count is linear.
        void StartCountUp(double target, bool withMarks, Easing easing, float duration);
        void OnCountStep(float value);
        void OnCountDone();

        static void Bind(mrt::ClassBuilder<CountUpEntry>& c);
    };

    void RegisterAchievementViewClasses(mrt::Assembly& assembly);
}
