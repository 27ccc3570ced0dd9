/*
 * Puts the camera found on the layer's own game object on the flare manager's list, or takes it
 * off. Both directions repeat the same lookup and do nothing while no manager exists.
 */
#include "Runtime/Camera/RenderLayers/FlareLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/FlareManager.h"

RUNTIME_TYPE_RECORD(FlareLayer, &Behaviour::s_TypeRecord, "FlareLayer", "", 124, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    Camera* CameraOf(const FlareLayer& layer)
    {
        // The object test comes first because the component query needs one.
        GameObject* go = layer.GetGameObjectPtr();
        return go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    }
}

void FlareLayer::AddToManager()
{
    if (FlareManager* flares = GetFlareManager())
        flares->AddCamera(CameraOf(*this));
}

void FlareLayer::RemoveFromManager()
{
    if (FlareManager* flares = GetFlareManager())
        flares->RemoveCamera(CameraOf(*this));
}

void RegisterFlareLayerType()
{
    RegisterTypeWithModule(FlareLayer::s_TypeRecord, "Core", ProduceHelper<FlareLayer>);
}
