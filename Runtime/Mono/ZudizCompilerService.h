#pragma once

// The table from function names to native entry points through which
// separately compiled job code binds engine functions: every internal call
// registered after the service was created, under its binding name, and the
// compiled jobs' abort handler "zudiz_abort".

#include <map>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"

class ZudizCompilerService
{
public:
    typedef void (*Function)();

    explicit ZudizCompilerService(MemLabelId label);

    // An existing name takes the later function.
    void RegisterFunction(const char* name, Function function);
    // Null when the name is not registered.
    Function FindFunction(const char* name) const;
    size_t GetFunctionCount() const;
    // Every name, in name order.
    std::map<std::string, Function> GetFunctions() const;

    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    mutable Mutex m_Mutex;
    std::map<std::string, Function> m_Functions;
    MemLabelId m_Label;
    std::map<std::string, Function> m_Reserved;
};

// The service, null before the runtime initialisation list ran and after clean-up.
ZudizCompilerService* GetZudizCompilerService();
// The init and clean-up functions of the list, callable directly.
void CreateZudizCompilerService();
void DestroyZudizCompilerService();
