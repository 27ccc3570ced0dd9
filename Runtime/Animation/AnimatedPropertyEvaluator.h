#pragma once

// What drives public fields of a behaviour's managed object from a clip's
// float curves: a playable that has one calls it while preparing each frame
// with its managed object and its time. The animation module makes and
// destroys evaluators; the playable only holds one.

class IAnimatedPropertyEvaluator
{
public:
    virtual ~IAnimatedPropertyEvaluator() = default;
    // Samples every bound curve at time and writes it into the object.
    virtual void Evaluate(void* object, float time) = 0;
};
