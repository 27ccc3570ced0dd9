/*
 * Fills and queries the two tables that let a stored field reach a field of another type or name.
 * A conversion is looked up by its pair of type names and called with the destination and the
 * visitor; it reads the value at the visitor's current field, converts it and copies the bytes
 * out. Renames are looked up by class and current field name. The rename table fills itself during
 * static initialisation and is locked, whereas the conversion table takes no lock and stays empty
 * until RegisterAllowedTypeConversions or RegisterConversion has run.
 */
#include "Runtime/serialize/TypeConversions.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
typedef std::map<std::pair<std::string, std::string>, ConversionFunction> ConversionTable;
// The key holds the class and the current field name, and the set holds the former names, since
// one field can have had several.
typedef std::map<std::pair<std::string, std::string>, std::set<std::string> > RenameTable;

// The function-local static is built on first use, so code that registers from a static
// initialiser in another source file doesn't depend on initialisation order.
ConversionTable& Conversions()
{
    static ConversionTable table;
    return table;
}

RenameTable& Renames()
{
    static RenameTable table;
    return table;
}

// The engine's renames are registered at start-up; the former names of
// managed fields join when a reader first builds the commands of their class,
// which may happen on the loading thread while the main thread reads.
std::mutex& RenamesMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool g_ConversionsRegistered = false;

// Old field names are known before anything is read.
struct EngineRenamesAtStart
{
    EngineRenamesAtStart() { RegisterEngineFieldRenames(); }
} s_EngineRenamesAtStart;

// Stored value at the current field, its own width, swapped as stored.
template<class Stored>
Stored ReadStored(TypeTreeReadVisitor& visitor)
{
    Stored value{};
    visitor.ReadValueAt(visitor.GetCurrentPosition(), &value, sizeof(Stored));
    return value;
}

// Going through 64 bits lets one template serve all pairs: a stored SInt8 of -1 widens to -1 and
// becomes 65535 as UInt16, while a stored UInt8 of 255 stays 255. A narrower target keeps the low
// bits without a range check, so UInt16 300 becomes 44 as UInt8.
template<class Stored, class Requested>
bool ConvertInteger(void* destination, TypeTreeReadVisitor& visitor)
{
    // Extended by the stored type's own signedness, then truncated.
    const Stored stored = ReadStored<Stored>(visitor);
    const int64_t wide = std::is_signed_v<Stored> ? (int64_t)stored : (int64_t)(uint64_t)stored;
    Requested result;
    // bool is tested against zero instead of truncated: a stored 256 must give true, though its
    // low byte is 0.
    if constexpr (std::is_same_v<Requested, bool>)
        result = wide != 0;
    else
        result = (Requested)(uint64_t)wide;
    std::memcpy(destination, &result, sizeof(Requested));
    return true;
}

// Uses the plain C++ conversion, so precision can be lost: an int of 16777217 becomes 16777216 as
// float.
template<class Stored, class Requested>
bool ConvertFloat(void* destination, TypeTreeReadVisitor& visitor)
{
    const Requested result = (Requested)ReadStored<Stored>(visitor);
    std::memcpy(destination, &result, sizeof(Requested));
    return true;
}

// A stored persistent type id to its type record; -1 is none.
template<class Stored>
bool ConvertToType(void* destination, TypeTreeReadVisitor& visitor)
{
    const Stored stored = ReadStored<Stored>(visitor);
    const RuntimeTypeRecord* type = nullptr;
    // The cast gives the none value at the stored width: -1 for int16_t but 65535 for uint16_t, so
    // an unsigned 16-bit id of 65535 also yields a null type.
    if (stored != (Stored)-1)
        type = GetTypeRegistry().GetOrCreateByPersistentTypeID((int32_t)stored);
    std::memcpy(destination, &type, sizeof(type));
    return true;
}

// Stored must match the width and signedness that storedName has in the data, because it decides
// how many bytes are read and how they are extended.
template<class Stored>
void RegisterIntegerRow(const char* storedName)
{
    RegisterConversion(storedName, "UInt64", &ConvertInteger<Stored, uint64_t>);
    RegisterConversion(storedName, "SInt64", &ConvertInteger<Stored, int64_t>);
    RegisterConversion(storedName, "int", &ConvertInteger<Stored, int32_t>);
    RegisterConversion(storedName, "unsigned int", &ConvertInteger<Stored, uint32_t>);
    RegisterConversion(storedName, "UInt16", &ConvertInteger<Stored, uint16_t>);
    RegisterConversion(storedName, "SInt16", &ConvertInteger<Stored, int16_t>);
    RegisterConversion(storedName, "UInt8", &ConvertInteger<Stored, uint8_t>);
    RegisterConversion(storedName, "SInt8", &ConvertInteger<Stored, int8_t>);
    RegisterConversion(storedName, "bool", &ConvertInteger<Stored, bool>);
}
}

// A later registration for the same pair replaces the earlier one.
void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction function)
{
    Conversions()[std::make_pair(std::string(storedType), std::string(requestedType))] = function;
}

// Returns null for an unregistered pair; the names are compared as exact text.
ConversionFunction FindConversion(const char* storedType, const char* requestedType)
{
    const ConversionTable& table = Conversions();
    ConversionTable::const_iterator it = table.find(std::make_pair(std::string(storedType), std::string(requestedType)));
    return it == table.end() ? nullptr : it->second;
}

void RegisterAllowedTypeConversions()
{
    if (g_ConversionsRegistered)
        return;
    g_ConversionsRegistered = true;
    RegisterConversion("float", "double", &ConvertFloat<float, double>);
    RegisterConversion("double", "float", &ConvertFloat<double, float>);
    RegisterConversion("int", "float", &ConvertFloat<int32_t, float>);
    RegisterIntegerRow<uint64_t>("UInt64");
    RegisterIntegerRow<int32_t>("int");
    RegisterIntegerRow<uint32_t>("unsigned int");
    RegisterIntegerRow<uint16_t>("UInt16");
    RegisterIntegerRow<int16_t>("SInt16");
    RegisterIntegerRow<uint8_t>("UInt8");
    RegisterIntegerRow<int8_t>("SInt8");
    // A stored bool is read as a byte, so a value such as 2 is well defined: it gives true as bool
    // and 2 as int.
    RegisterIntegerRow<uint8_t>("bool");
    RegisterConversion("SInt16", "Type*", &ConvertToType<int16_t>);
    RegisterConversion("UInt16", "Type*", &ConvertToType<uint16_t>);
    RegisterConversion("int", "Type*", &ConvertToType<int32_t>);
    RegisterConversion("unsigned int", "Type*", &ConvertToType<uint32_t>);
    // Class references read as their stored persistent id.
    RegisterConversion("Type*", "int", &ConvertInteger<int32_t, int32_t>);
}

// The registered flag stays set, so after this FindConversion returns null for every pair until
// RegisterConversion adds it again directly.
void ClearAllowedTypeConversions()
{
    Conversions().clear();
}

// Takes the old name before the new one but files it under the new one, the name a reader asks
// for. The set ignores repeats, so registering the same rename twice does no harm.
void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName)
{
    std::lock_guard<std::mutex> lock(RenamesMutex());
    Renames()[std::make_pair(std::string(typeName), std::string(newName))].insert(oldName);
}

bool IsRenamedField(const char* typeName, const char* fieldName, const char* storedName)
{
    std::lock_guard<std::mutex> lock(RenamesMutex());
    const RenameTable& table = Renames();
    if (table.empty())
        return false;
    RenameTable::const_iterator it = table.find(std::make_pair(std::string(typeName), std::string(fieldName)));
    return it != table.end() && it->second.count(storedName) != 0;
}

const std::set<std::string>* FindFieldRenames(const char* typeName, const char* fieldName)
{
    // Nodes of the map and its sets stay where they are when others join, so
    // the set handed out stays valid after the lock.
    std::lock_guard<std::mutex> lock(RenamesMutex());
    const RenameTable& table = Renames();
    if (table.empty())
        return nullptr;
    RenameTable::const_iterator it = table.find(std::make_pair(std::string(typeName), std::string(fieldName)));
    return it != table.end() ? &it->second : nullptr;
}

void RegisterEngineFieldRenames()
{
    // Each row is class, old name, current name. Lookups go one step and don't follow chains, so a
    // field renamed more than once needs a row from each former name to the current one, as
    // m_DefaultSolverVelocityIterations has. A rename holds for the named class only, which is why
    // m_LodMesh is listed for both MeshFilter and SkinnedMeshRenderer.
    static const char* const kRenames[][3] = {
        {"StateConstant", "m_ID", "m_PathID"},
        {"StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
        {"StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"MeshFilter", "m_LodMesh", "m_Mesh"},
        {"ParticleSystem", "speed", "simulationSpeed"},
        {"RectTransform", "m_Position", "m_AnchoredPosition"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
        {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
        {"Light", "m_Color", "m_ColorFilter"},
        {"Camera", "is ortho graphic", "orthographic"},
        {"Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers"},
        {"Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders"},
        {"Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset"},
        {"PolygonCollider2D", "m_Poly", "m_Points"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
        {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
        {"PlayerSettings", "preloadShaders", "keepLoadedShadersAlive"},
        {"PlayerSettings", "Override IPod Music", "muteOtherAudioSources"},
        {"PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
        {"PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations"},
        {"PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations"},
        {"PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"CharacterInfo", "width", "advance"},
    };
    for (const auto& r : kRenames)
        RegisterFieldRename(r[0], r[1], r[2]);
}
