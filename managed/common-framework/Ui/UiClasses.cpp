/*
 * Registers the framework's UI component classes with a managed assembly, all under one namespace.
 * Registration is all or nothing and hinges on the UI package's Button class already being known
 * to the runtime, so that package has to be registered before this function is called.
 */
#include "managed/common-framework/Ui/UiClasses.h"

#include "managed/common-framework/Ui/EffectComponents.h"
#include "managed/common-framework/Ui/ListViewBuilder.h"
#include "managed/common-framework/Ui/UiComponents.h"
#include "managed/common-framework/Ui/Widgets.h"

namespace TallowinCommonCore
{
    void RegisterFrameworkUiClasses(mrt::Assembly& assembly)
    {
        // They derive from the UI package's classes: without the package
        // (programs that load only the framework) they are left out.
        if (mrt::ClassSlot<VezozEngine::UI::Button>::info.LoadAcquire() == nullptr)
            return;
        // One namespace string serves the whole list. The quoted class names are separate from the
        // C++ type names, so a rename has to touch both.
        const char* ns = "TallowinCommonCore";
        assembly.Register<ListViewItem>(ns, "ListViewItem");
        assembly.Register<ListViewBuilder>(ns, "ListViewBuilder");
        assembly.Register<ClickButton>(ns, "ClickButton");
        assembly.Register<CanvasGroupFader>(ns, "CanvasGroupFader");
        assembly.Register<GraphicControl>(ns, "GraphicControl");
        assembly.Register<RankingEntry>(ns, "RankingEntry");
        assembly.Register<RankingRow>(ns, "RankingRow");
        assembly.Register<IconLabel>(ns, "IconLabel");
        assembly.Register<ProgressBar>(ns, "ProgressBar");
        assembly.Register<ValueBar>(ns, "ValueBar");
        assembly.Register<PrefabSpawner>(ns, "PrefabSpawner");
        assembly.Register<FloatingText>(ns, "FloatingText");
        assembly.Register<FrameRateSetup>(ns, "FrameRateSetup");
        assembly.Register<EmptyMarker>(ns, "EmptyMarker");
    }
}
