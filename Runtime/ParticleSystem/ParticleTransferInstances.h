#pragma once

// The transfer of a particle type compiled once for each of the five
// visitors, in the type's own source file, so that its callers include no
// visitor.

#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

#define VZ_PARTICLE_TRANSFER_INSTANCES(Type)                     \
    template void Type::Transfer(BinaryReadVisitor&);            \
    template void Type::Transfer(BinaryWriteVisitor&);           \
    template void Type::Transfer(TypeTreeBuildVisitor&);         \
    template void Type::Transfer(TypeTreeReadVisitor&);          \
    template void Type::Transfer(PPtrRemapVisitor&);
