#pragma once

// What the unused-object collector learns from an object: the instance ids
// it keeps alive. Id 0 (no object) is never reported.

#include "Runtime/BaseClasses/BaseObject.h"

class DependencyCollector
{
public:
    virtual ~DependencyCollector() = default;
    void ReportReferenced(InstanceID id)
    {
        if (id != 0)
            OnReferenced(id);
    }

protected:
    virtual void OnReferenced(InstanceID id) = 0;
};
