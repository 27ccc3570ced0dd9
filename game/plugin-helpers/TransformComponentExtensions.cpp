/*
 * Sets single components of a transform's vectors while the others keep their current values. Most
 * setters go through one template that reads the property, swaps in the given components and
 * writes the whole vector back. The lossy scale has its own route, since it is reached by solving
 * for the local scale under the parents. Each setter rejects a null transform before touching it
 * and returns the reference it was given.
 */
#include "game/plugin-helpers/TransformComponentExtensions.h"

namespace Game::PluginHelpers
{
    namespace VE = VezozEngine;

    namespace
    {
        // The flag decides, not the value, so an explicit 0 counts as given and overwrites the
        // current component.
        float Pick(const OptionalFloat& given, float current) { return given.hasValue ? given.value : current; }

        VE::Transform& Required(const TransformComponentExtensions::TransformRef& t)
        {
            if (!t)
                mrt::ThrowNullReference();
            return *t;
        }

        // Reads a vector property once, replaces the given components and
        // writes it back once.
        template <class Get, class Set>
        TransformComponentExtensions::TransformRef Replace(const TransformComponentExtensions::TransformRef& t, Get get, Set set,
                                                           OptionalFloat x, OptionalFloat y, OptionalFloat z)
        {
            // The null check comes before the getter and setter are called through their member
            // pointers, so a null reference raises the managed exception and not a crash.
            VE::Transform& transform = Required(t);
            (transform.*set)(TransformComponentExtensions::WithComponents((transform.*get)(), x, y, z));
            return t;
        }
    }

    VE::Vector2 TransformComponentExtensions::WithComponents(VE::Vector2 v, OptionalFloat x, OptionalFloat y)
    {
        return VE::Vector2(Pick(x, v.x), Pick(y, v.y));
    }

    // This is the overload the template resolves to for the transform properties, whose getters
    // yield three components.
    VE::Vector3 TransformComponentExtensions::WithComponents(VE::Vector3 v, OptionalFloat x, OptionalFloat y, OptionalFloat z)
    {
        return VE::Vector3(Pick(x, v.x), Pick(y, v.y), Pick(z, v.z));
    }

    VE::Vector4 TransformComponentExtensions::WithComponents(VE::Vector4 v, OptionalFloat x, OptionalFloat y, OptionalFloat z, OptionalFloat w)
    {
        return VE::Vector4(Pick(x, v.x), Pick(y, v.y), Pick(z, v.z), Pick(w, v.w));
    }

    TransformComponentExtensions::TransformRef TransformComponentExtensions::SetPositionComponents(const TransformRef& t, OptionalFloat x,
                                                                                                 OptionalFloat y, OptionalFloat z)
    {
        return Replace(t, &VE::Transform::get_position, &VE::Transform::set_position, x, y, z);
    }

    TransformComponentExtensions::TransformRef TransformComponentExtensions::SetLocalPositionComponents(const TransformRef& t, OptionalFloat x,
                                                                                                      OptionalFloat y, OptionalFloat z)
    {
        return Replace(t, &VE::Transform::get_localPosition, &VE::Transform::set_localPosition, x, y, z);
    }

    TransformComponentExtensions::TransformRef TransformComponentExtensions::SetLocalScaleComponents(const TransformRef& t, OptionalFloat x,
                                                                                                   OptionalFloat y, OptionalFloat z)
    {
        return Replace(t, &VE::Transform::get_localScale, &VE::Transform::set_localScale, x, y, z);
    }

    TransformComponentExtensions::TransformRef TransformComponentExtensions::SetLossyScaleComponents(const TransformRef& t, OptionalFloat x,
                                                                                                   OptionalFloat y, OptionalFloat z)
    {
        VE::Transform& transform = Required(t);
        // Must be read before the local scale is reset below; afterwards the components not given
        // would hold the parents' scale instead of the object's own.
        const VE::Vector3 target = WithComponents(transform.get_lossyScale(), x, y, z);
        // Overwrites the local scale for a moment, so that the next read shows the parents' share.
        transform.set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        // With a unit local scale the world scale is the parents' alone.
        const VE::Vector3 parents = transform.get_lossyScale();
        // With parents at 2 and a target of (1, 6, 6) this gives (0.5, 3, 3). A parent scale of 0
        // isn't caught: the component becomes infinite, or NaN when its target is 0 too.
        transform.set_localScale(VE::Vector3(target.x / parents.x, target.y / parents.y, target.z / parents.z));
        return t;
    }

    TransformComponentExtensions::TransformRef TransformComponentExtensions::SetEulerAnglesComponents(const TransformRef& t, OptionalFloat x,
                                                                                                    OptionalFloat y, OptionalFloat z)
    {
        // All three angles are written back together, so those not given are set to whatever the
        // getter reported for the current rotation.
        return Replace(t, &VE::Transform::get_eulerAngles, &VE::Transform::set_eulerAngles, x, y, z);
    }

    TransformComponentExtensions::TransformRef TransformComponentExtensions::SetLocalEulerAnglesComponents(const TransformRef& t,
                                                                                                         OptionalFloat x, OptionalFloat y,
                                                                                                         OptionalFloat z)
    {
        return Replace(t, &VE::Transform::get_localEulerAngles, &VE::Transform::set_localEulerAngles, x, y, z);
    }
}
