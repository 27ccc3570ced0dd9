#include "game/foundation/ui/FrameworkComponents.h"

namespace Game
{
    void RegisterFrameworkComponentClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CanvasGroupFader>("Game", "CanvasGroupFader");
        assembly.Register<EffectItem>("Game", "EffectItem");
        assembly.Register<EffectPlayer>("Game", "EffectPlayer");
        assembly.Register<EmptyMarker>("Game", "EmptyMarker");
        assembly.Register<LocalizedUiText>("Game", "LocalizedUiText");
        assembly.Register<SceneStartup>("Game", "SceneStartup");
    }
}
