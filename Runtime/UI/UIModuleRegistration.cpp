/*
 * Registers the UI module's component requirements and its start and clean-up functions with the
 * engine. Initialize() sets the active flag before it prepares the batching ids and the renderer
 * pool, and Cleanup() clears the flag before it frees the default materials and the pool.
 */
#include "Runtime/UI/UIModuleRegistration.h"

#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    const ComponentRequirement s_Pairs[] = {
        {&UI::Canvas::s_TypeRecord, &UI::RectTransform::s_TypeRecord},
    };
    ModuleComponentRequirements s_Requirements = {nullptr, 0};

    void Initialize()
    {
        UIModuleActive = true;
        InitializeCanvasBatchingPropertyIds();
        CreateCanvasBatchRendererPool();
    }
    void Cleanup()
    {
        UIModuleActive = false;
        // The canvases' default materials are made on first use and are the
        // module's to free.
        UI::DestroyDefaultCanvasMaterials();
        DestroyCanvasBatchRendererPool();
    }
}

void RegisterUIModule()
{
    RegisterModuleLifecycle(UIModule::GetModuleComponentRequirements(), &UIModule::ModuleLifecycleNoOp, &Initialize, &Cleanup);
}

const ModuleComponentRequirements* UIModule::GetModuleComponentRequirements()
{
    // Both the pairs and the list are static, so the returned pointer stays valid, and filling it
    // again writes the same values.
    s_Requirements.requirements = s_Pairs;
    s_Requirements.count = sizeof(s_Pairs) / sizeof(s_Pairs[0]);
    return &s_Requirements;
}

void UIModule::ModuleLifecycleNoOp()
{
}
