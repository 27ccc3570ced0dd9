#pragma once

// The base of the particle system's modules and main settings: a reset to
// defaults in the third virtual slot; a module adds its "enabled" flag,
// stored first and followed by alignment to 4 bytes.

class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    virtual void Reset() = 0;
};

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    bool enabled = false;

protected:
    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }
};
