#pragma once

// The camera component that draws the scene's GUI elements over the
// camera's image, in ascending z of their local positions, and finds the
// element under a screen position. It holds no state of its own.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement;
struct GlobalShaderState;

class GUILayer : public Behaviour
{
    DECLARE_RUNTIME_TYPE(GUILayer, Behaviour)
public:
    explicit GUILayer(MemLabelId label) : Behaviour(label) {}
    ~GUILayer() override;

    // Every registered element whose game object's layer is in the mask.
    void DrawElements(uint32_t cullingMask, GlobalShaderState& context, const Rectf& cameraRect);
    // The element under the screen position (pixels of the screen), or null:
    // of the elements hit, the one with the greatest local z, the lower
    // instance id on equal z; layer 2 is never hit.
    GUIElement* HitTest(const Vector2f& screenPosition);

protected:
    void RegisterWithManagers() override {}
    void UnregisterFromManagers() override {}
};

void RegisterGUILayerType();
