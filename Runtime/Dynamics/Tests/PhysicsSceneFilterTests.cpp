/*
 * Feeds the collision filter a table of shape pairs and checks whether each is kept and with which
 * report flags. The filter takes no manager, so a manager with one altered layer row is placed in
 * the manager slot for the duration.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"

namespace PhysicsSceneFilterTestsFile
{
// Sets just the two words that the cases vary.
kit3d::FilterData Words(uint32_t word0, uint32_t word2)
{
    kit3d::FilterData data;
    data.word0 = word0;
    data.word2 = word2;
    return data;
}

TEST(PhysicsSceneFilter, SuppressesOrKeepsPairsWithTheirReportFlags)
{
    PhysicsManager* manager = CreateObjectOfType<PhysicsManager>(kMemManager);
    manager->Reset();
    // Layers 3 and 5 do not touch.
    manager->m_LayerCollisionMatrix[3] = 0xFFFFFFDFu;
    SetManagerInSlot(kPhysicsManagerSlot, manager);

    struct Case
    {
        const char* name;
        uint32_t attributes0;
        kit3d::FilterData a;
        uint32_t attributes1;
        kit3d::FilterData b;
        uint32_t result;
        uint32_t flags;
    };
    // Only row 3 has bit 5 cleared, so 3 against 5 is suppressed while 5 against 3 is kept: the
    // first shape's layer picks the row. For asked reports, 0x1C00 >> 8 is 0x1C, and 0x401 | 0x1C
    // is 0x41D.
    const Case cases[] = {
        {"plain pair", 2, Words(0, 0), 1, Words(0, 0), kit3d::kFilterKeep, 0x401},
        {"first disabled", 2, Words(0, 0x10), 1, Words(0, 0), kit3d::kFilterSuppress, 0},
        {"second disabled", 2, Words(0, 0), 1, Words(0, 0x10), kit3d::kFilterSuppress, 0},
        {"both concave", 2, Words(0, 0x20), 1, Words(0, 0x20), kit3d::kFilterSuppress, 0},
        {"one concave", 2, Words(0, 0x20), 1, Words(0, 0), kit3d::kFilterKeep, 0x401},
        {"ignored layers", 2, Words(3, 0), 1, Words(5, 0), kit3d::kFilterSuppress, 0},
        {"the other row collides", 2, Words(5, 0), 1, Words(3, 0), kit3d::kFilterKeep, 0x401},
        {"trigger", 2 | kit3d::kFilterObjectTrigger, Words(0, 0), 1, Words(0, 0), kit3d::kFilterKeep, 0x414},
        {"asked reports", 2, Words(0x1C00, 0), 1, Words(0x0400, 0), kit3d::kFilterKeep, 0x41D},
        {"continuous on one side", 2, Words(0, 0x4), 2, Words(0, 0x1), kit3d::kFilterKeep, 0xC01},
        {"continuous mode without a partner", 2, Words(0, 0x4), 2, Words(0, 0), kit3d::kFilterKeep, 0x401},
    };
    for (const Case& c : cases)
    {
        uint32_t flags = 0;
        EXPECT_EQ(PhysicsSceneFilterShader(c.attributes0, c.a, c.attributes1, c.b, flags), c.result) << c.name;
        // For suppressed pairs the flags are not compared, so their 0 in the table promises
        // nothing.
        if (c.result == kit3d::kFilterKeep)
        {
            EXPECT_EQ(flags, c.flags) << c.name;
        }
    }
    // Emptied before the manager is destroyed, so the slot never points to a dead object.
    SetManagerInSlot(kPhysicsManagerSlot, nullptr);
    DestroySingleObject(manager);
}
}
