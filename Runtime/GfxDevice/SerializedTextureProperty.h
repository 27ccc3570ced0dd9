#pragma once

// The default-texture part of a serialized shader property: the name of
// the texture it falls back to and the dimension it accepts.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct SerializedTextureProperty
{
    core::string m_DefaultName;
    // 1: any dimension (0 none, 2 2D, 3 3D, 4 cubemap, 5 texture array, 6 cube array).
    int32_t m_TexDim;

    // Allocates nothing: an empty name under the "String" label.
    SerializedTextureProperty() : m_DefaultName(kMemString), m_TexDim(1) {}

    static const char* GetTypeString() { return "SerializedTextureProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_DefaultName);
        TRANSFER(m_TexDim);
    }
};
