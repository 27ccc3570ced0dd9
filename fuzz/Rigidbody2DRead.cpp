// Reads arbitrary bytes as a stored 2D rigid body (the first byte: bit 0 the
// type tree, bit 1 with it the other byte order) and runs the consistency
// check a load runs. Whatever was read, the body's type, modes, mass, drags
// and gravity scale must come out inside the ranges the body is built from.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "fuzz/StoredObjectRead.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Within(float value, float low, float high) { return value >= low && value <= high; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    Rigidbody2D* body = CreateObjectOfType<Rigidbody2D>();
    body->Reset();
    ReadStoredObject(*body, data, size);
    body->CheckConsistency();
    const bool typeOk = body->GetBodyType() >= kRigidbodyDynamic && body->GetBodyType() <= kRigidbodyStatic;
    const bool modesOk = body->GetSleepMode() >= 0 && body->GetSleepMode() <= 2 && body->m_Interpolate >= 0 &&
                         body->m_Interpolate <= 2 && (body->GetCollisionDetection() == 0 || body->GetCollisionDetection() == 1);
    const bool valuesOk = Within(body->GetMass(), 0.0001f, 1000000.0f) && Within(body->m_LinearDrag, 0.0f, 1000000.0f) &&
                          Within(body->m_AngularDrag, 0.0f, 1000000.0f) &&
                          Within(body->GetGravityScale(), -1000000.0f, 1000000.0f);
    if (!typeOk || !modesOk || !valuesOk)
        std::abort();
    DestroySingleObject(body);
    return 0;
}
