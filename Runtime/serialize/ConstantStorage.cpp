/*
 * Keeps the logging call outside the NewRecords template, so ConstantStorage.h needs no logging
 * header.
 */
#include "Runtime/serialize/ConstantStorage.h"

#include "Runtime/Logging/LogAssert.h"

namespace constant_storage
{
    void ReportNoAllocator()
    {
        ErrorString("A constant cannot be read without an allocator for its parts.");
    }
}
