/*
 * Makes the core UI types known to the scripting assembly under a single namespace string, each by
 * the name given beside it. The interfaces, classes and the stage enum are passed one after
 * another to the assembly, and just two entries chain further details onto their registration.
 */
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/GraphicRegistry.h"
#include "managed/ui/Core/IMeshModifier.h"
#include "managed/ui/Core/VertexHelper.h"

namespace VezozEngine::UI
{
    void RegisterUiCoreClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        // Each stage is bound by name to its C++ value. PreRender is 3 and LatePreRender is 4, so
        // MaxUpdateValue, at 5, is one past the last stage.
        ui.Register<CanvasUpdate>(kNamespace, "CanvasUpdate")
            .Value("Prelayout", CanvasUpdate::Prelayout)
            .Value("Layout", CanvasUpdate::Layout)
            .Value("PostLayout", CanvasUpdate::PostLayout)
            .Value("PreRender", CanvasUpdate::PreRender)
            .Value("LatePreRender", CanvasUpdate::LatePreRender)
            .Value("MaxUpdateValue", CanvasUpdate::MaxUpdateValue);
        ui.Register<ICanvasElement>(kNamespace, "ICanvasElement");
        ui.Register<CanvasUpdateRegistry>(kNamespace, "CanvasUpdateRegistry");
        ui.Register<IClipper>(kNamespace, "IClipper");
        ui.Register<ClipperRegistry>(kNamespace, "ClipperRegistry");
        ui.Register<VertexHelper>(kNamespace, "VertexHelper");
        ui.Register<IMaterialModifier>(kNamespace, "IMaterialModifier");
        // ModifyMesh is overloaded, so the cast picks the version that takes a Mesh. The obsolete
        // mark belongs to that version, and its text points callers to the VertexHelper one.
        ui.Register<IMeshModifier>(kNamespace, "IMeshModifier")
            .Method("ModifyMesh", static_cast<void (IMeshModifier::*)(const mrt::Ref<Mesh>&)>(&IMeshModifier::ModifyMesh))
            .Attr<mrt::ObsoleteAttribute>("use IMeshModifier.ModifyMesh (VertexHelper verts) instead");
        ui.Register<Graphic>(kNamespace, "Graphic");
        ui.Register<GraphicRegistry>(kNamespace, "GraphicRegistry");
    }
}
