/*
 * Enters the layout components, their nested enums and one coroutine routine into the class
 * registry of the given assembly, under a single namespace. Each entry ties a C++ type to a
 * registered name and, where needed, to the contracts by which component searches find it. Base
 * classes are entered ahead of the classes that derive from them, and nested types carry their
 * owner's name before a slash.
 */
#include "managed/ui/Layout/GridLayoutGroup.h"
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Layout/LayoutGroup.h"

namespace VezozEngine::UI
{
    void RegisterLayoutComponentClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        // The group contracts are declared on this base entry; the line and grid groups below add
        // none of their own.
        ui.Register<LayoutGroup>(kNamespace, "LayoutGroup").Implements<ILayoutElement>().Implements<ILayoutGroup>();
        // The registered name is that of a type nested in LayoutGroup, while the C++ class stands
        // on its own. It is an IEnumerator because LayoutGroup::SetDirty hands it to
        // StartCoroutine.
        ui.Register<LayoutGroupDelayedSetDirty>(kNamespace, "LayoutGroup/DelayedSetDirtyRoutine").Implements<mrt::IEnumerator>();
        ui.Register<HorizontalOrVerticalLayoutGroup>(kNamespace, "HorizontalOrVerticalLayoutGroup");
        ui.Register<HorizontalLayoutGroup>(kNamespace, "HorizontalLayoutGroup");
        ui.Register<VerticalLayoutGroup>(kNamespace, "VerticalLayoutGroup");
        ui.Register<GridLayoutGroup>(kNamespace, "GridLayoutGroup");
        // Value names are plain strings, so renaming or adding an enumerator in C++ does not
        // update them; both places have to change together.
        ui.Register<GridLayoutGroup::Corner>(kNamespace, "GridLayoutGroup/Corner")
            .Value("UpperLeft", GridLayoutGroup::Corner::UpperLeft)
            .Value("UpperRight", GridLayoutGroup::Corner::UpperRight)
            .Value("LowerLeft", GridLayoutGroup::Corner::LowerLeft)
            .Value("LowerRight", GridLayoutGroup::Corner::LowerRight);
        ui.Register<GridLayoutGroup::Axis>(kNamespace, "GridLayoutGroup/Axis")
            .Value("Horizontal", GridLayoutGroup::Axis::Horizontal)
            .Value("Vertical", GridLayoutGroup::Axis::Vertical);
        ui.Register<GridLayoutGroup::Constraint>(kNamespace, "GridLayoutGroup/Constraint")
            .Value("Flexible", GridLayoutGroup::Constraint::Flexible)
            .Value("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount)
            .Value("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);

        // Two contracts, two uses: one lets the element report sizes, the other lets a parent
        // group ask whether to leave the object out.
        ui.Register<LayoutElement>(kNamespace, "LayoutElement").Implements<ILayoutElement>().Implements<ILayoutIgnorer>();
        ui.Register<ContentSizeFitter>(kNamespace, "ContentSizeFitter").Implements<ILayoutSelfController>();
        ui.Register<ContentSizeFitter::FitMode>(kNamespace, "ContentSizeFitter/FitMode")
            .Value("Unconstrained", ContentSizeFitter::FitMode::Unconstrained)
            .Value("MinSize", ContentSizeFitter::FitMode::MinSize)
            .Value("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
        ui.Register<AspectRatioFitter>(kNamespace, "AspectRatioFitter").Implements<ILayoutSelfController>();
        ui.Register<AspectRatioFitter::AspectMode>(kNamespace, "AspectRatioFitter/AspectMode")
            .Value("None", AspectRatioFitter::AspectMode::None)
            .Value("WidthControlsHeight", AspectRatioFitter::AspectMode::WidthControlsHeight)
            .Value("HeightControlsWidth", AspectRatioFitter::AspectMode::HeightControlsWidth)
            .Value("FitInParent", AspectRatioFitter::AspectMode::FitInParent)
            .Value("EnvelopeParent", AspectRatioFitter::AspectMode::EnvelopeParent);
    }
}
