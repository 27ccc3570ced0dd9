#include "game/foundation/ui/FrameworkComponents.h"

namespace Game
{
    void RegisterFrameworkComponentClasses(mrt::Assembly& assembly)
    {
        assembly.Register<EffectItem>("Game", "EffectItem");
        assembly.Register<EffectPlayer>("Game", "EffectPlayer");
        assembly.Register<LocalizedUiText>("Game", "LocalizedUiText");
        assembly.Register<SceneStartup>("Game", "SceneStartup");
        // The framework's UI components exist only with the UI package
        // (programs without it leave them out).
        if (mrt::ClassSlot<TallowinCommonCore::CanvasGroupFader>::info.LoadAcquire() == nullptr)
            return;
        assembly.Register<CanvasGroupFader>("Game", "CanvasGroupFader");
        assembly.Register<EmptyMarker>("Game", "EmptyMarker");
    }
}
