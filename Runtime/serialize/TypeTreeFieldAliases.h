#pragma once

// Former names of a field for the type-tree reader: the names the next
// field asked for of that reader may be stored under when its own name is
// not there. A null-terminated list (or null) that must outlive the read;
// the next field lookup of the reader takes it, found or not. Per thread,
// as a reader is.

class TypeTreeReadVisitor;

void SetTypeTreeReadFieldAliases(TypeTreeReadVisitor& reader, const char* const* aliases);
