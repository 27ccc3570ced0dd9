#pragma once

// The UI package's run-long registries and caches, put back as at start
// between tests. Never called by the player.

#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/GraphicRegistry.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Utility/ReflectionMethodsCache.h"

namespace UiTest
{
    inline void ResetUiStatics()
    {
        VezozEngine::UI::ReflectionMethodsCache::ResetForTests();
        VezozEngine::UI::CanvasUpdateRegistry::ResetForTests();
        VezozEngine::UI::ClipperRegistry::ResetForTests();
        VezozEngine::UI::GraphicRegistry::ResetForTests();
        VezozEngine::UI::LayoutRebuilder::ResetForTests();
        // Programs that never registered the graphics have no shared
        // graphic state to put back (and could not make it).
        if (mrt::TypeOf<VezozEngine::UI::VertexHelper>::Find() != nullptr)
            VezozEngine::UI::Graphic::ResetStaticsForTests();
    }
}
