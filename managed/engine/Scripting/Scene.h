#pragma once

// VezozEngine.SceneManagement.Scene: the handle of a loaded scene. Its
// queries ask the engine on every call.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class GameObject;
}

namespace VezozEngine::SceneManagement
{
    // One 32-bit handle; 0 is no scene.
    struct Scene
    {
        int32_t m_Handle = 0;

        int32_t get_handle() const { return m_Handle; }
        bool IsValid() const;
        // Null for a handle of no loaded scene.
        mrt::Ref<mrt::String> get_name() const;
        bool get_isLoaded() const;
        int32_t get_rootCount() const;
        mrt::Ref<mrt::Array<mrt::Ref<GameObject>>> GetRootGameObjects() const;
        // Clears the list and fills it with the scene's roots in their order.
        void GetRootGameObjects(mrt::Ref<mrt::List<mrt::Ref<GameObject>>> rootGameObjects) const;

        static bool op_Equality(Scene lhs, Scene rhs) { return lhs.m_Handle == rhs.m_Handle; }
        static bool op_Inequality(Scene lhs, Scene rhs) { return lhs.m_Handle != rhs.m_Handle; }
        bool operator==(const Scene& other) const { return m_Handle == other.m_Handle; }
        int32_t GetHashCode() const { return m_Handle; }
        // False for null and for anything that is not a boxed Scene.
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        static void Bind(mrt::ClassBuilder<Scene>& c);
    };

}
