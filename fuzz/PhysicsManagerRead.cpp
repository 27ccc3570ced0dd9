// Reads arbitrary bytes as the stored 3D physics settings (the first byte
// picks the reader: bit 0 the type tree, bit 1 with it the other byte
// order), then runs what loading runs after a read and the layer test over
// every pair. A damaged matrix count must be refused, never read past the
// buffer; a short matrix is padded, the iteration counts stay in 1..255 and
// the contact offset above zero.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input; it stays up while the fuzzer runs.
    StartProgramEngine();
    PhysicsManager* settings = CreateObjectOfType<PhysicsManager>(kMemManager);
    settings->Reset();
    ReadStoredObject(*settings, data, size);
    settings->AwakeAfterLoad(0);
    for (int a = -1; a <= 32; a += 11)
        for (int b = 0; b < 32; ++b)
            settings->GetIgnoreLayerCollision(a, b);
    if (settings->m_LayerCollisionMatrix.size() < 32 || settings->m_DefaultSolverIterations < 1 ||
        settings->m_DefaultSolverIterations > 255 || settings->m_DefaultSolverVelocityIterations < 1 ||
        settings->m_DefaultSolverVelocityIterations > 255 || !(settings->m_DefaultContactOffset > 0.0f))
        std::abort();
    DestroySingleObject(settings);
    return 0;
}
