#include "Modules/Physics2D/solver/b2Joint.h"

namespace b2
{
namespace
{
struct JointType
{
    b2Joint::CreateFunction create = nullptr;
    b2Joint::DestroyFunction destroy = nullptr;
};

JointType s_jointTypes[b2Joint::kTypeCount];
}

b2Joint::b2Joint(const b2JointDef* def)
    : m_type(def->type), m_bodyA(def->bodyA), m_bodyB(def->bodyB), m_collideConnected(def->collideConnected),
      m_userData(def->userData)
{
}

void b2Joint::RegisterType(int32_t type, CreateFunction create, DestroyFunction destroy)
{
    if (type < 0 || type >= kTypeCount)
        return;
    s_jointTypes[type].create = create;
    s_jointTypes[type].destroy = destroy;
}

b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    if (def->type < 0 || def->type >= kTypeCount || s_jointTypes[def->type].create == nullptr)
        return nullptr;
    return s_jointTypes[def->type].create(def, allocator);
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    const int32_t type = joint->m_type;
    if (type >= 0 && type < kTypeCount && s_jointTypes[type].destroy)
        s_jointTypes[type].destroy(joint, allocator);
}
}
