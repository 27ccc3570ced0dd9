#pragma once

// The components that a module's component types cannot exist without, as
// each module hands them to the module lifecycle record when it registers;
// the required-component map is built from all of them.

#include <cstdint>

struct RuntimeTypeRecord;

struct ComponentRequirement
{
    // A game object with a component of this type (or a derived one)...
    const RuntimeTypeRecord* component;
    // ...needs one of this type.
    const RuntimeTypeRecord* required;
};

struct ModuleComponentRequirements
{
    // Null for an empty list.
    const ComponentRequirement* requirements;
    uint64_t count;
};
