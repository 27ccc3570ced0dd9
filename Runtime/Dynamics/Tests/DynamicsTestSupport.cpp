/*
 * Collects log lines for tests and restarts the physics module on the fixture's own kit. SetUp
 * only stops the module and swaps the kit, so a test can set refusals before it calls Start.
 */
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"

#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);
}

PhysicsLog::PhysicsLog()
{
    RegisterLogCallback(&PhysicsLog::Record, this);
}

PhysicsLog::~PhysicsLog()
{
    UnregisterLogCallback(&PhysicsLog::Record, this);
}

void PhysicsLog::Record(void* self, const LogEntry& entry, LogType, bool)
{
    auto* log = static_cast<PhysicsLog*>(self);
    // The lock keeps a line logged on another thread from colliding with a reader.
    std::lock_guard<std::mutex> lock(log->mutex);
    log->lines.push_back(PhysicsLogLine{entry.message ? entry.message : "", entry.file ? entry.file : "", entry.line, entry.mode});
}

std::vector<PhysicsLogLine> PhysicsLog::Lines()
{
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

size_t PhysicsLog::Count(const std::string& message)
{
    size_t count = 0;
    // Lines takes the lock and returns a copy; locking here as well would deadlock, because the
    // mutex is not recursive.
    for (const PhysicsLogLine& line : Lines())
        count += line.message == message ? 1 : 0;
    return count;
}

void PhysicsModuleTest::SetUp()
{
    // The module goes down before the kit changes, so its objects are released under the kit that
    // made them.
    PhysicsManager::CleanupClass();
    kit3d::SetActiveKit(&kit);
}

void PhysicsModuleTest::Start()
{
    PhysicsManager::InitializeClass();
    m_Started = true;
}

void PhysicsModuleTest::Stop()
{
    if (!m_Started)
        return;
    PhysicsManager::CleanupClass();
    m_Started = false;
    // A start whose physics object failed keeps its foundation.
    PhysicsSDKState& state = GetPhysicsSDKState();
    if (state.foundation != nullptr && state.physics == nullptr)
    {
        state.foundation->release();
        state.foundation = nullptr;
    }
}

void PhysicsModuleTest::TearDown()
{
    // The kit is a member of the fixture, so nothing may still use it once the test ends.
    Stop();
    kit3d::SetActiveKit(nullptr);
    PhysicsManager::InitializeClass();
}
