#pragma once

// The physics queries the UI may use, found at run time by name and exact
// parameter list: the UI does not depend on the physics modules, and a
// query whose module is absent stays null for the whole run (its users skip
// that physics step). Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Physics/HitRecords.h"

namespace VezozEngine::UI
{
    class ReflectionMethodsCache final
    {
    public:
        using Raycast3DCallback = mrt::Delegate<bool(Ray, RaycastHit&, float, int32_t)>;
        using RaycastAllCallback = mrt::Delegate<mrt::Ref<mrt::Array<RaycastHit>>(Ray, float, int32_t)>;
        using Raycast2DCallback = mrt::Delegate<RaycastHit2D(Vector2, Vector2, float, int32_t)>;
        using GetRayIntersectionAllCallback = mrt::Delegate<mrt::Ref<mrt::Array<RaycastHit2D>>(Ray, float, int32_t)>;
        using GetRayIntersectionAllNonAllocCallback = mrt::Delegate<int32_t(Ray, mrt::Ref<mrt::Array<RaycastHit2D>>, float, int32_t)>;
        using GetRaycastNonAllocCallback = mrt::Delegate<int32_t(Ray, mrt::Ref<mrt::Array<RaycastHit>>, float, int32_t)>;

        ReflectionMethodsCache();

        // Made on the first read and kept.
        static ReflectionMethodsCache& get_Singleton();
        // Tests only: the next read looks the queries up again.
        static void ResetForTests();

        mrt::Ref<Raycast3DCallback> raycast3D;
        mrt::Ref<RaycastAllCallback> raycast3DAll;
        mrt::Ref<Raycast2DCallback> raycast2D;
        mrt::Ref<GetRayIntersectionAllCallback> getRayIntersectionAll;
        mrt::Ref<GetRayIntersectionAllNonAllocCallback> getRayIntersectionAllNonAlloc;
        mrt::Ref<GetRaycastNonAllocCallback> getRaycastNonAlloc;
    };
}
