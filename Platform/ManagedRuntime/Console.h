// System.Console output through a hook, so the host decides where managed
// console text goes (stdout unless a hook is set).
#pragma once

#include <string_view>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

using ConsoleHook = Function<void(std::string_view utf8)>;

namespace Console {
// Replaces the hook; an empty hook restores stdout. Returns the old one.
ConsoleHook SetHook(ConsoleHook hook);
void Write(std::string_view utf8);
void Write(const Ref<String>& text);
void WriteLine(const Ref<String>& text);
void WriteLine(std::string_view utf8);
} // namespace Console

} // namespace mrt
