// Reads arbitrary bytes as the stored settings of a slider, a scrollbar or a
// canvas scaler, with the binary reader or the type-tree reader under the
// class's own tree, then shows the value once (the control is enabled again)
// or scales the canvas once: no crash, no hang, no unbounded allocation,
// whatever values, steps, sizes and resolutions the bytes give.
//
// First byte: bits 0-1 the component (3 is the scaler too), bit 2 type-tree
// read. The rest is the stored component.

#include <cstddef>
#include <cstdint>

#include "fuzz/ManagedFieldsFuzz.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Layout/CanvasScaler.h"
#include "testing/ManagedUiProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    StartManagedUiProgram();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];

    // A control with a fill area and a handle area, each with a child.
    const mrt::Ref<VE::RectTransform> root = NewProgramRect("Control", nullptr, VE::Vector2(200.0f, 20.0f));
    const mrt::Ref<VE::RectTransform> fill = NewProgramRect("Fill", NewProgramRect("Fill Area", root, VE::Vector2(200.0f, 20.0f)),
                                                            VE::Vector2(0.0f, 0.0f));
    const mrt::Ref<VE::RectTransform> handle =
        NewProgramRect("Handle", NewProgramRect("Handle Area", root, VE::Vector2(200.0f, 20.0f)), VE::Vector2(10.0f, 0.0f));
    const mrt::Ref<VE::GameObject> go = root->get_gameObject();
    mrt::Ref<VUI::Selectable> control;
    mrt::Ref<VUI::CanvasScaler> scaler;
    switch (mode & 3)
    {
    case 0:
        control = go->AddComponent<VUI::Slider>();
        break;
    case 1:
        control = go->AddComponent<VUI::Scrollbar>();
        break;
    default:
        go->AddComponent<VE::Canvas>();
        scaler = go->AddComponent<VUI::CanvasScaler>();
        break;
    }
    mrt::Object* instance = control ? static_cast<mrt::Object*>(control.Get()) : scaler.Get();
    ManagedFieldsFuzz::Read(instance, {(mode & 4) != 0, false, 0}, data + 1, data + size);
    if (mrt::Ref<VUI::Slider> slider = mrt::As<VUI::Slider>(control))
    {
        // Stored references name nothing here.
        slider->set_fillRect(fill);
        slider->set_handleRect(handle);
    }
    else if (mrt::Ref<VUI::Scrollbar> scrollbar = mrt::As<VUI::Scrollbar>(control))
        scrollbar->set_handleRect(handle);
    if (control)
    {
        control->set_enabled(false);
        control->set_enabled(true);
    }
    else
        scaler->Handle();
    VE::Object::DestroyImmediate(go);
    return 0;
}
