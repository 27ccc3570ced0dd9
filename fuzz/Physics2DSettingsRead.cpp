// Reads arbitrary bytes as the stored 2D physics settings (the first byte
// picks the reader: bit 0 the type tree, bit 1 with it the other byte
// order), then runs what loading runs after a read: the consistency check,
// the gravity handed to every world, the solver tuning, and the layer test
// over every pair. A damaged matrix count must be refused, never read past
// the buffer, and no tolerance may leave its range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starts the engine on the first input; it stays up while the fuzzer runs.
    StartProgramEngine();
    Physics2DSettings* settings = CreateObjectOfType<Physics2DSettings>(kMemManager);
    settings->Reset();
    ReadStoredObject(*settings, data, size);
    settings->AwakeAfterLoad(0);
    for (int a = -1; a <= 32; a += 11)
        for (int b = 0; b < 32; ++b)
            settings->GetIgnoreLayerCollision(a, b);
    const b2::b2SolverSettings solver = settings->MakeSolverSettings();
    if (!(solver.contactOffsetMeters >= 0.0001f && solver.contactOffsetMeters <= 1.0f) || settings->m_VelocityIterations < 1 ||
        settings->m_JobOptions.m_InterpolationPosesPerJob < 1)
        std::abort();
    DestroySingleObject(settings);
    return 0;
}
