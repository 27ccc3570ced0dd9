/*
 * Passes the coefficients to the serializer as 27 separately named floats instead of one array, in
 * index order.
 */
#pragma once

// The stored form of second-order spherical harmonics: 27 floats whose
// one-digit names keep a space ("sh[ 9]", "sh[10]").

#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/serialize/SerializeTraits.h"

template<>
struct SerializeTraits<SphericalHarmonicsL2>
{
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr uint32_t kNodeMetaFlags = 0;
    template<class TransferFunction>
    static void Transfer(SphericalHarmonicsL2& value, TransferFunction& transfer)
    {
        // Name and coefficient share an index, so "sh[10]" goes with value.sh[10]. The space in
        // the one-digit names is part of the name, so tidying it away would change the stored
        // form.
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(value.sh[i], kNames[i]);
    }
};
