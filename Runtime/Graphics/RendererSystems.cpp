/*
 * Creates the renderer-wide systems and destroys them in reverse order, so each goes while those
 * created before it still exist. The identity transform and the per-camera intermediate renderers
 * have no creation step here but are released before the scene.
 */
#include "Runtime/Graphics/RendererSystems.h"

#include "Runtime/2D/Common/SortingGroupManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"

void CreateRendererSystems()
{
    CreateRendererTransformUpdateTable();
    CreateRendererScene();
    CreateLODGroupManager();
    SortingGroupManager::Create();
    InitializeRendererModule();
}

void DestroyRendererSystems()
{
    DestroyInternalIdentityTransform();
    CleanupRendererModule();
    GetPerCameraIntermediateRenderers().Destroy();
    SortingGroupManager::Destroy();
    DestroyLODGroupManager();
    DestroyRendererScene();
    DestroyRendererTransformUpdateTable();
}
