#pragma once

// Where the runtime keeps the engine's TLS function table for a managed TLS
// provider. The engine hands it over at start-up; the runtime only stores it.

namespace mrt {

void SetTlsInterface(const void* table);
const void* GetTlsInterface();

} // namespace mrt
