// System.Reflection.TargetInvocationException: what a method invoked by
// reflection threw, as its inner exception.
#pragma once

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

class TargetInvocationException : public Exception { MRT_EXCEPTION(TargetInvocationException, Exception) };

} // namespace mrt
