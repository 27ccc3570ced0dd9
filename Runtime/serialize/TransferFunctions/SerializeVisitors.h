#pragma once

// The five visitors an object's transfer passes take: include this where
// IMPLEMENT_OBJECT_SERIALIZE instantiates a class's Transfer for them.

#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
