#pragma once

// Shader property ids: every shader property, global shader value and built-in
// engine parameter is known at run time by one 32-bit id. Ordinary names are
// numbered in registration order; built-in parameters keep fixed ids whose top
// two bits give the kind (01 vector, 10 matrix, 11 texture) and whose low 30
// bits index the device's built-in values directly.

#include <cstdint>

enum : uint32_t
{
    kShaderPropBuiltinVectorMask = 0x40000000u,
    kShaderPropBuiltinMatrixMask = 0x80000000u,
    kShaderPropBuiltinTextureMask = 0xC0000000u,
    kShaderPropBuiltinKindMask = 0xC0000000u,
    kShaderPropBuiltinIndexMask = 0x3FFFFFFFu,
};

// Registrations that arrive before the name table exists wait in a queue of
// this many entries; later ones are refused with a logged error.
enum { kFastPropertyNameEarlyQueueSize = 500 };

struct FastPropertyName
{
    int32_t index = -1;

    FastPropertyName() = default;
    explicit FastPropertyName(int32_t id) : index(id) {}

    // Registers the name when needed and writes its id into the variable.
    // Before the table exists the request is queued and nothing is written;
    // the variable then receives its id when the table is built.
    static void Init(int32_t& variable, const char* name);
    static const char* GetName(int32_t id);
    // Writes -1, then the id of every registered name whose 28-bit hash is
    // the given one, in ascending name order: the last match wins.
    static void FindByNameHash(int32_t& variable, uint32_t hash);

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return IsBuiltinId(index); }
    static bool IsBuiltinId(int32_t id)
    {
        return id != -1 && ((uint32_t)id & kShaderPropBuiltinKindMask) != 0;
    }
    // 0 ordinary (or -1), 1 vector, 2 matrix, 3 texture.
    static int32_t BuiltinKind(int32_t id) { return id == -1 ? 0 : (int32_t)((uint32_t)id >> 30); }
    static int32_t BuiltinIndex(int32_t id) { return (int32_t)((uint32_t)id & kShaderPropBuiltinIndexMask); }

    friend bool operator==(FastPropertyName a, FastPropertyName b) { return a.index == b.index; }
    friend bool operator!=(FastPropertyName a, FastPropertyName b) { return a.index != b.index; }
};

// The id of a name (registering it when needed).
int32_t GetPropertyNameId(const char* name);
// CRC-32 of the name's bytes, low 28 bits.
uint32_t ComputePropertyNameHash(const char* name);

namespace FastPropertyNameTable
{
    // Start-up and clean-up of the process-wide table (an init/clean-up node
    // of order 0 runs them; tests may run them again).
    void Initialize();
    void Cleanup();
    bool Exists();
    // Ordinary names registered so far (the empty name included).
    int32_t GetOrdinaryCount();
}
