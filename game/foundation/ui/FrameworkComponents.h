/*
 * Declares subclasses that give the framework's components a type of the game's own, and the
 * function that registers them. Each class has the same short name as its base, so the namespace
 * alone tells the two apart, and the base has to be written with its full qualification.
 */
#pragma once

// The framework's components under the game's own types, so that scenes and
// prefabs carry them as game components. Each adds nothing to its base.

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/common-framework/Flow/SceneStartup.h"
#include "managed/common-framework/Localization/LocalizedUiText.h"
#include "managed/common-framework/Ui/EffectComponents.h"
#include "managed/common-framework/Ui/UiComponents.h"

namespace Game
{
    class EmptyMarker final : public TallowinCommonCore::EmptyMarker
    {
        MRT_CLASS(EmptyMarker, TallowinCommonCore::EmptyMarker)
    };

    class CanvasGroupFader final : public TallowinCommonCore::CanvasGroupFader
    {
        MRT_CLASS(CanvasGroupFader, TallowinCommonCore::CanvasGroupFader)
    };

    class SceneStartup final : public TallowinCommonCore::SceneStartup
    {
        MRT_CLASS(SceneStartup, TallowinCommonCore::SceneStartup)
    };

    class EffectPlayer final : public TallowinCommonCore::EffectPlayer
    {
        MRT_CLASS(EffectPlayer, TallowinCommonCore::EffectPlayer)
    };

    class EffectItem final : public TallowinCommonCore::EffectItem
    {
        MRT_CLASS(EffectItem, TallowinCommonCore::EffectItem)
    };

    class LocalizedUiText final : public TallowinCommonCore::LocalizedUiText
    {
        MRT_CLASS(LocalizedUiText, TallowinCommonCore::LocalizedUiText)
    };

    // Call it after the framework's own classes are registered: it looks once at the class slot of
    // the framework's CanvasGroupFader, and while that is empty it skips CanvasGroupFader and
    // EmptyMarker but still registers the other four.
    void RegisterFrameworkComponentClasses(mrt::Assembly& assembly);
}
