#include "Platform/ManagedRuntime/Function.h"

#include <functional>

namespace mrt::detail {

void ThrowBadFunctionCall() { throw std::bad_function_call(); }

} // namespace mrt::detail
