#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleTransferInstances.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : m_Mode(0), m_Curve(label)
{
    InheritVelocityModule::Reset();
}

void InheritVelocityModule::Reset()
{
    enabled = false;
    m_Mode = 0;
    m_Curve.Reset(MinMaxCurveMode::Constant, 0.0f);
}

template<class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    m_Mode = std::clamp(m_Mode, 0, 1);
    transfer.Transfer(m_Curve, "m_Curve");
    m_Curve.ClampScalarsSymmetric100000();
}

VZ_PARTICLE_TRANSFER_INSTANCES(InheritVelocityModule)
