#pragma once

// Raycasters for 3D and 2D colliders, seen through a camera on the same
// object (or the main camera). The physics queries are found at run time:
// a build without a physics module gets no hits and no error.

#include <cstdint>
#include <vector>

#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Physics/HitRecords.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"

namespace VezozEngine::UI
{
    class PhysicsRaycaster : public BaseRaycaster
    {
        MRT_CLASS(PhysicsRaycaster, BaseRaycaster)
    public:
        // The final event mask without a camera.
        static constexpr int32_t kNoEventMaskSet = -1;

        // The camera on this object, else the main camera.
        mrt::Ref<Camera> get_eventCamera() override;
        // The camera's depth, or 0xFFFFFF without a camera.
        virtual int32_t get_depth();
        // The camera's culling mask within the event mask; -1 without a camera.
        virtual int32_t get_finalEventMask();
        int32_t get_eventMask() const { return m_EventMask; }
        void set_eventMask(int32_t value) { m_EventMask = value; }
        int32_t get_maxRayIntersections() const { return m_MaxRayIntersections; }
        void set_maxRayIntersections(int32_t value) { m_MaxRayIntersections = value; }

        // False without a camera, for a pointer on another display or
        // outside the camera's pixel rectangle.
        bool ComputeRayAndDistance(const mrt::Ref<PointerEventData>& eventData, Ray& ray, int32_t& eventDisplayIndex, float& distanceToClipPlane);
        void Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;

        static void Bind(mrt::ClassBuilder<PhysicsRaycaster>& c);

    protected:
        // Grows or shrinks the hit buffer when the maximum changed since it
        // was made; the buffer is kept apart from the arrays that the
        // unbuffered queries return.
        template <class Hit> const mrt::Ref<mrt::Array<Hit>>& HitBuffer(mrt::Ref<mrt::Array<Hit>>& buffer)
        {
            if (m_LastMaxRayIntersections != m_MaxRayIntersections || buffer == nullptr)
            {
                buffer = mrt::Array<Hit>::New(m_MaxRayIntersections);
                m_LastMaxRayIntersections = m_MaxRayIntersections;
            }
            return buffer;
        }

        mrt::Ref<Camera> m_EventCamera;
        int32_t m_EventMask = kNoEventMaskSet;
        int32_t m_MaxRayIntersections = 0;
        int32_t m_LastMaxRayIntersections = 0;

    private:
        mrt::Ref<mrt::Array<RaycastHit>> m_Hits;
        mrt::Ref<mrt::Array<RaycastHit>> m_HitBuffer;
    };

    class Physics2DRaycaster : public PhysicsRaycaster
    {
        MRT_CLASS(Physics2DRaycaster, PhysicsRaycaster)
    public:
        void Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;

        static void Bind(mrt::ClassBuilder<Physics2DRaycaster>& c);

    private:
        mrt::Ref<mrt::Array<RaycastHit2D>> m_Hits;
        mrt::Ref<mrt::Array<RaycastHit2D>> m_HitBuffer;
    };
}
