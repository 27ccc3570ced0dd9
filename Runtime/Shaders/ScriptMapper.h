#pragma once

// The manager that resolves shader names to shader objects for the whole
// program (manager slot 4). Loaded from the global managers file; nothing
// adds entries at run time. Old names of built-in shaders are answered
// through a fixed table of replacement names.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/CoreString.h"

// Shader references by instance id, each with its name; the stored part is
// the object-to-name map, the name index is rebuilt after every read.
class NameToObjectMap
{
public:
    typedef std::map<InstanceID, core::string> ObjectToName;
    // Equal names keep insertion order (a multimap inserts after equal keys).
    typedef std::multimap<core::string, InstanceID> NameToObject;

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const { return m_NameToObject; }
    // An id already present keeps its first name.
    void Add(InstanceID shader, const core::string& name);
    void Clear();
    void RebuildNameMap();

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

// Hide flags given to hidden built-in objects.
inline constexpr uint32_t kHiddenBuiltinHideFlags = 61;

class ScriptMapper : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ScriptMapper(MemLabelId label);
    ~ScriptMapper() override;

    Shader* FindShader(const char* name) const;
    static Shader* FindShaderInMap(const NameToObjectMap& map, const char* name);

    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperIfLoaded();
// The new name of an old built-in shader name; null when it has none.
const char* GetReplacementShaderName(const char* name);
// The table's size, for checks.
int GetReplacementShaderNameCount();

void RegisterScriptMapperType();
