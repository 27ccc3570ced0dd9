#pragma once

// What the external forces module needs of a force-field component: a
// behaviour on a game object, whose transform places the field and whose
// parameter record says what it does. No force-field component is part of
// this build; one derives from this class, registers its own type and
// lists itself in GetForceFieldList() while it exists.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/ParticleSystem/ParticleSystemForceFieldParameters.h"

class Matrix4x4f;

class ParticleSystemForceField : public Behaviour
{
public:
    explicit ParticleSystemForceField(MemLabelId label) : Behaviour(label) {}

    // The name the module's references are stored under.
    static const char* GetClassStringStatic() { return "ParticleSystemForceField"; }

    // The field's current record; the module takes its own reference.
    virtual ParticleSystemForceFieldParameters* GetParameters() const = 0;
    // The record as the field may change it: made unique first, since
    // updates in flight may still hold the old one.
    virtual ParticleSystemForceFieldParameters* GetUniqueParameters() = 0;
    // The local-to-world matrix of the field's transform.
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
};
