#pragma once

// Components that rewrite a graphic's mesh after it was populated and before
// it reaches the canvas renderer. Implementing classes declare it in their
// Bind (`c.Implements<IMeshModifier>()`) so that the graphic finds them.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Mesh.h"

namespace VezozEngine::UI
{
    class VertexHelper;

    class IMeshModifier
    {
    public:
        virtual ~IMeshModifier() = default;
        // Only the legacy mesh path calls this form.
        virtual void ModifyMesh(const mrt::Ref<Mesh>& mesh) = 0;
        virtual void ModifyMesh(VertexHelper& verts) = 0;
    };
}
