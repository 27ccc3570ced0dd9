/*
 * The parts of Nullable that do not depend on T: the throw for an empty value and the class test.
 */
#include "Platform/ManagedRuntime/Nullable.h"

namespace mrt::detail {

void ThrowNoNullableValue() { Throw<InvalidOperationException>("Nullable object must have a value."); }

bool IsNullableClass(const ClassInfo* type)
{
    if (!type || !type->IsValueType())
        return false;
    // Comparing the generic definition matches whatever the type argument is.
    const ClassInfo* def = type->GenericDefinition();
    return def && def->Name() == "Nullable`1" && def->Namespace() == "System";
}

} // namespace mrt::detail
