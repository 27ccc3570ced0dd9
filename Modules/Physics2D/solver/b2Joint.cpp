/*
 * Creates and destroys joints by their type number, in memory from a block allocator. Built-in
 * kinds go through switches that name their classes, while higher numbers go to a pair of
 * functions registered in a table shared by the whole program. A custom kind must therefore be
 * registered before the first joint of it is created, and its functions must stay in place until
 * the last one is destroyed.
 */
#include "Modules/Physics2D/solver/b2Joint.h"

#include <new>

#include "Modules/Physics2D/solver/b2JointTypes.h"
#include "Modules/Physics2D/solver/b2Memory.h"

namespace b2
{
namespace
{
struct JointType
{
    b2Joint::CreateFunction create = nullptr;
    b2Joint::DestroyFunction destroy = nullptr;
};

// Indexed directly by type number. The slots of the built-in kinds stay empty, since RegisterType
// refuses them.
JointType s_jointTypes[b2Joint::kTypeCount];
}

b2Joint::b2Joint(const b2JointDef* def)
    : m_type(def->type), m_bodyA(def->bodyA), m_bodyB(def->bodyB), m_collideConnected(def->collideConnected),
      m_userData(def->userData)
{
}

void b2Joint::RegisterType(int32_t type, CreateFunction create, DestroyFunction destroy)
{
    // With the built-in kinds ending at 11 and kTypeCount at 16, only 12 to 15 pass; other numbers
    // are ignored silently. Registering a number again replaces its functions.
    if (type <= e_motorJoint || type >= kTypeCount)
        return;
    s_jointTypes[type].create = create;
    s_jointTypes[type].destroy = destroy;
}

namespace
{
template<class Joint, class Def>
b2Joint* Make(const b2JointDef* def, b2BlockAllocator* allocator)
{
    // The cast relies on def->type matching the real definition struct. The size asked for here is
    // the one BuiltInSize must give back for the same kind, so a new kind needs a case in both
    // switches.
    return new (allocator->Allocate(static_cast<int32_t>(sizeof(Joint)))) Joint(static_cast<const Def*>(def));
}

// The block size of a built-in kind, 0 for a number that has none.
int32_t BuiltInSize(int32_t type)
{
    switch (type)
    {
        case e_revoluteJoint: return sizeof(b2RevoluteJoint);
        case e_prismaticJoint: return sizeof(b2PrismaticJoint);
        case e_distanceJoint: return sizeof(b2DistanceJoint);
        case e_pulleyJoint: return sizeof(b2PulleyJoint);
        case e_mouseJoint: return sizeof(b2MouseJoint);
        case e_wheelJoint: return sizeof(b2WheelJoint);
        case e_weldJoint: return sizeof(b2WeldJoint);
        case e_frictionJoint: return sizeof(b2FrictionJoint);
        case e_ropeJoint: return sizeof(b2RopeJoint);
        case e_motorJoint: return sizeof(b2MotorJoint);
        default: return 0;
    }
}
}

b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    switch (def->type)
    {
        case e_revoluteJoint: return Make<b2RevoluteJoint, b2RevoluteJointDef>(def, allocator);
        case e_prismaticJoint: return Make<b2PrismaticJoint, b2PrismaticJointDef>(def, allocator);
        case e_distanceJoint: return Make<b2DistanceJoint, b2DistanceJointDef>(def, allocator);
        case e_pulleyJoint: return Make<b2PulleyJoint, b2PulleyJointDef>(def, allocator);
        case e_mouseJoint: return Make<b2MouseJoint, b2MouseJointDef>(def, allocator);
        case e_wheelJoint: return Make<b2WheelJoint, b2WheelJointDef>(def, allocator);
        case e_weldJoint: return Make<b2WeldJoint, b2WeldJointDef>(def, allocator);
        case e_frictionJoint: return Make<b2FrictionJoint, b2FrictionJointDef>(def, allocator);
        case e_ropeJoint: return Make<b2RopeJoint, b2RopeJointDef>(def, allocator);
        case e_motorJoint: return Make<b2MotorJoint, b2MotorJointDef>(def, allocator);
        default: break;
    }
    // The range is tested before the table is read, so a number outside it never becomes an index.
    // The gear joint's 6 also ends here.
    if (def->type <= e_motorJoint || def->type >= kTypeCount || s_jointTypes[def->type].create == nullptr)
        return nullptr;
    return s_jointTypes[def->type].create(def, allocator);
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    // Copied first, because the joint's members are gone once its destructor has run and the size
    // is still needed to free the block.
    const int32_t type = joint->m_type;
    if (const int32_t size = BuiltInSize(type); size > 0)
    {
        // The destructor is virtual, so this runs the derived kind's own. The memory came from
        // placement new and is returned separately.
        joint->~b2Joint();
        allocator->Free(joint, size);
        return;
    }
    // A registered kind frees its own memory, as its create function chose how to allocate it.
    if (type > e_motorJoint && type < kTypeCount && s_jointTypes[type].destroy)
        s_jointTypes[type].destroy(joint, allocator);
}
}
