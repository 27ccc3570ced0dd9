/*
 * Maps built-in shader parameter names to numbers and back, for four separate groups. The tables
 * below give each number its main name; aliases and array names add further spellings for the same
 * numbers. Initialize turns them into one registry, with a sorted list per group for binary
 * search, and publishes it through an atomic pointer. The lookup functions at the end read that
 * registry without a lock, building it first if needed; Cleanup takes it down again.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
    // Some of these names, such as vezoz_MatrixV, also occur in the matrix group under another
    // number: 2 here, 1 there. The groups are searched separately, so the two do not clash.
    const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
        "vezoz_ObjectToWorld", "vezoz_WorldToObject", "vezoz_MatrixV",
        "vezoz_MatrixInvV", "glstate_matrix_projection", "vezoz_MatrixVP",
    };

    // The order is the numbering. The alias and array tables below repeat these numbers as
    // literals, so inserting a name in the middle shifts every later one and those literals must
    // follow. Blocks such as the eight light colours must also stay contiguous, because an array
    // name covers its first number and the ones after it.
    const char* const kVectorNames[kShaderVecCount] = {
    "vezoz_LightColor0", "vezoz_LightColor1", "vezoz_LightColor2", "vezoz_LightColor3",
    "vezoz_LightColor4", "vezoz_LightColor5", "vezoz_LightColor6", "vezoz_LightColor7",
    "vezoz_LightPosition0", "vezoz_LightPosition1", "vezoz_LightPosition2", "vezoz_LightPosition3",
    "vezoz_LightPosition4", "vezoz_LightPosition5", "vezoz_LightPosition6", "vezoz_LightPosition7",
    "vezoz_SpotDirection0", "vezoz_SpotDirection1", "vezoz_SpotDirection2", "vezoz_SpotDirection3",
    "vezoz_SpotDirection4", "vezoz_SpotDirection5", "vezoz_SpotDirection6", "vezoz_SpotDirection7",
    "vezoz_LightAtten0", "vezoz_LightAtten1", "vezoz_LightAtten2", "vezoz_LightAtten3",
    "vezoz_LightAtten4", "vezoz_LightAtten5", "vezoz_LightAtten6", "vezoz_LightAtten7",
    "vezoz_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "vezoz_WorldTransformParams", "_ProjectionParams", "_ScreenParams",
    "_ZBufferParams", "vezoz_OrthoParams", "_LightPositionRange", "_LightProjectionParams",
    "vezoz_Ambient", "vezoz_LightmapFade", "vezoz_OcclusionMaskSelector", "vezoz_ProbesOcclusion",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData",
    "vezoz_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "vezoz_ShadowSplitSpheres0",
    "vezoz_ShadowSplitSpheres1", "vezoz_ShadowSplitSpheres2", "vezoz_ShadowSplitSpheres3",
    "vezoz_ShadowSplitSqRadii", "vezoz_ShadowCascadeScales", "vezoz_ShadowFadeCenterAndType",
    "vezoz_ShadowColor", "vezoz_LODFade", "vezoz_RenderingLayer", "vezoz_LightmapST",
    "vezoz_DynamicLightmapST", "vezoz_SHAr", "vezoz_SHAg", "vezoz_SHAb", "vezoz_SHBr", "vezoz_SHBg",
    "vezoz_SHBb", "vezoz_SHC", "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime",
    "vezoz_DeltaTime", "vezoz_4LightPosX0", "vezoz_4LightPosY0", "vezoz_4LightPosZ0",
    "vezoz_4LightAtten0", "vezoz_FogStart", "vezoz_FogEnd", "vezoz_FogDensity", "vezoz_FogColor",
    "vezoz_FogParams", "vezoz_CameraWorldClipPlanes0", "vezoz_CameraWorldClipPlanes1",
    "vezoz_CameraWorldClipPlanes2", "vezoz_CameraWorldClipPlanes3", "vezoz_CameraWorldClipPlanes4",
    "vezoz_CameraWorldClipPlanes5", "vezoz_AmbientSky", "vezoz_AmbientEquator", "vezoz_AmbientGround",
    "vezoz_IndirectSpecColor", "vezoz_SpecCube0_HDR", "vezoz_SpecCube0_BoxMax",
    "vezoz_SpecCube0_BoxMin", "vezoz_SpecCube0_ProbePosition", "vezoz_SpecCube1_HDR",
    "vezoz_SpecCube1_BoxMax", "vezoz_SpecCube1_BoxMin", "vezoz_SpecCube1_ProbePosition",
    "vezoz_BillboardNormal", "vezoz_BillboardTangent", "vezoz_BillboardCameraParams",
    "vezoz_ProbeVolumeMin", "vezoz_ProbeVolumeSizeInv", "vezoz_ProbeVolumeParams",
    "vezoz_StereoEyeIndex", "vezoz_LightIndicesOffsetAndCount", "vezoz_4LightIndices0",
    "vezoz_4LightIndices1", "vezoz_ReflectionProbeIndicesOffsetAndCount", "vezoz_MotionVectorsParams",
    "vezoz_HalfStereoSeparation",
    };

    // The four vezoz_WorldToShadow matrices occupy 6 to 9, which the aliases and the array entry
    // below depend on.
    const char* const kMatrixNames[kShaderMatCount] = {
        "glstate_matrix_projection", "vezoz_MatrixV", "vezoz_MatrixInvV", "vezoz_MatrixVP",
        "vezoz_WorldToCamera", "vezoz_CameraToWorld", "vezoz_WorldToShadow0", "vezoz_WorldToShadow1",
        "vezoz_WorldToShadow2", "vezoz_WorldToShadow3", "vezoz_LightmapMatrix", "vezoz_Projector",
        "vezoz_ProjectorDistance", "vezoz_ProjectorClip", "vezoz_GUIClipTextureMatrix", "vezoz_WorldToLight",
        "vezoz_CameraProjection", "vezoz_CameraInvProjection", "vezoz_ProbeVolumeWorldToObject",
        "vezoz_MatrixPreviousM", "vezoz_MatrixPreviousMI",
    };

    // Spelling variants such as gray and grey have numbers of their own (3 and 4) and are not
    // aliases of each other.
    const char* const kTextureNames[kShaderTexEnvNameCount] = {
        "white", "black", "red", "gray", "grey", "linearGray", "linearGrey", "grayscaleRamp",
        "greyscaleRamp", "bump", "blackCube", "lightmap", "vezoz_Lightmap", "vezoz_LightmapInd",
        "vezoz_ShadowMask", "vezoz_DynamicLightmap", "vezoz_DynamicDirectionality", "vezoz_DynamicNormal",
        "_DitherMaskLOD", "_DitherMaskLOD2D", "vezoz_RandomRotation16", "vezoz_NHxRoughness",
        "vezoz_SpecCube0", "vezoz_SpecCube1", "vezoz_ProbeVolumeSH",
    };

    // The name is borrowed, not copied. The tables here use string literals, which live as long as
    // the program.
    struct NamedNumber
    {
        const char* name;
        int32_t number;
    };

    // A name for an array maps to its first element and sets its size.
    struct ArrayName
    {
        const char* name;
        int32_t number;
        uint16_t size;
    };

    // An alias works in one direction: _Object2World finds 0, but asking for the name of 0 gives
    // vezoz_ObjectToWorld.
    const NamedNumber kInstanceMatrixAliases[] = {{"_Object2World", 0}, {"_World2Object", 1}};

    // Each number is the start of a block in kVectorNames plus the light's index: position of
    // light 2 is 8 + 2 = 10, attenuation 24 + 2 = 26, spot direction 16 + 2 = 18.
    const NamedNumber kVectorAliases[] = {
        {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2},
        {"glstate_light3_diffuse", 3}, {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
        {"glstate_light2_position", 10}, {"glstate_light3_position", 11}, {"glstate_light0_attenuation", 24},
        {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
        {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
        {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
    };
    // vezoz_LightColor finds the same number as vezoz_LightColor0. The last entry covers 90 to 95,
    // the six clip planes.
    const ArrayName kVectorArrays[] = {
        {"vezoz_LightColor", 0, 8}, {"vezoz_LightPosition", 8, 8}, {"vezoz_SpotDirection", 16, 8},
        {"vezoz_LightAtten", 24, 8}, {"_ShadowOffsets", 48, 4}, {"vezoz_ShadowSplitSpheres", 56, 4},
        {"vezoz_CameraWorldClipPlanes", 90, 6},
    };

    // The names without a digit, such as _World2Shadow, stand for the first matrix of the block,
    // number 6.
    const NamedNumber kMatrixAliases[] = {
        {"_World2Shadow", 6}, {"_World2Shadow0", 6}, {"_World2Shadow1", 7}, {"_World2Shadow2", 8},
        {"_World2Shadow3", 9}, {"vezoz_World2Shadow", 6}, {"vezoz_World2Shadow0", 6}, {"vezoz_World2Shadow1", 7},
        {"vezoz_World2Shadow2", 8}, {"vezoz_World2Shadow3", 9}, {"_WorldToCamera", 4}, {"_CameraToWorld", 5},
        {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15}, {"_Projector", 11}, {"_ProjectorDistance", 12},
        {"_ProjectorClip", 13},
    };
    const ArrayName kMatrixArrays[] = {{"vezoz_WorldToShadow", 6, 4}};

    // One group with its two directions of lookup: names is indexed by number, entries is sorted
    // by name. arraySizes is also indexed by number and stays empty for a group without sizes.
    struct Group
    {
        const char* const* names = nullptr;
        int32_t count = 0;
        dynamic_array<NamedNumber> entries{kMemDynamicArray};
        dynamic_array<uint16_t> arraySizes{kMemDynamicArray};

        // Meant to run once on a fresh group, since it appends to the entries. Passing arrays
        // requires withSizes, because their sizes are written into arraySizes, which is otherwise
        // empty.
        void Fill(const char* const* baseNames, int32_t baseCount, const NamedNumber* aliases, size_t aliasCount,
                  const ArrayName* arrays, size_t arrayCount, bool withSizes)
        {
            names = baseNames;
            count = baseCount;
            for (int32_t i = 0; i < baseCount; ++i)
                entries.push_back(NamedNumber{baseNames[i], i});
            // Every number starts as a plain parameter of size 1; the array entries then overwrite
            // their first element.
            if (withSizes)
                arraySizes.resize_initialized((size_t)baseCount, 1);
            for (size_t i = 0; i < aliasCount; ++i)
                entries.push_back(aliases[i]);
            for (size_t i = 0; i < arrayCount; ++i)
            {
                entries.push_back(NamedNumber{arrays[i].name, arrays[i].number});
                // The size belongs to the number, not to the name, so number 56 reports 4 whether
                // it was found as vezoz_ShadowSplitSpheres or vezoz_ShadowSplitSpheres0. Number 57
                // still reports 1.
                arraySizes[(size_t)arrays[i].number] = arrays[i].size;
            }
            // Find searches with the same strcmp order, so the two must change together. The sort
            // does not keep the order of equal names, so a name listed twice in one group could
            // resolve to either number.
            std::sort(entries.begin(), entries.end(), [](const NamedNumber& a, const NamedNumber& b) { return std::strcmp(a.name, b.name) < 0; });
        }

        bool Find(const char* name, int32_t* outNumber) const
        {
            // Gives the first entry not below the name, which may be a different, greater one. The
            // equality check after it turns that into a miss: a search for _World2Shadow9 lands on
            // a later name and fails.
            const NamedNumber* found = std::lower_bound(entries.begin(), entries.end(), name,
                [](const NamedNumber& entry, const char* key) { return std::strcmp(entry.name, key) < 0; });
            if (found == entries.end() || std::strcmp(found->name, name) != 0)
                return false;
            if (outNumber != nullptr)
                *outNumber = found->number;
            return true;
        }

        const char* Name(int32_t number) const
        {
            // The negative test has to come first in effect: a negative number would pass the
            // upper bound and index before the table.
            if (number < 0 || number >= count)
                return "<noninit>";
            return names[number];
        }

        uint16_t ArraySize(int32_t number) const
        {
            // Also covers the groups filled without sizes, where the array is empty and any number
            // gives 1.
            if (number < 0 || (size_t)number >= arraySizes.size())
                return 1;
            return arraySizes[(size_t)number];
        }
    };

    // The index is fixed by Initialize: 0 instance matrices, 1 vectors, 2 matrices, 3 textures.
    // The lookup functions at the end use the same literals.
    struct Registry
    {
        Group groups[4];
    };

    // Null until a registry is completely filled. Readers go through this pointer alone; the mutex
    // serialises only building and cleanup.
    std::atomic<Registry*> s_Registry{nullptr};
    std::mutex s_RegistryMutex;

    // Start-up builds the registry; a lookup before it builds it then.
    const Registry& GetRegistry()
    {
        // Pairs with the release store in Initialize: a thread that sees the pointer also sees the
        // filled groups behind it.
        Registry* registry = s_Registry.load(std::memory_order_acquire);
        if (registry == nullptr)
        {
            // Several threads may get here together. Initialize lets one of them build while the
            // others wait and then return, so the second load finds the registry.
            BuiltinShaderParamNames::Initialize();
            registry = s_Registry.load(std::memory_order_acquire);
        }
        return *registry;
    }

    // Takes the array by reference, so passing a pointer fails to compile instead of giving a
    // wrong count.
    template<typename T, size_t N>
    constexpr size_t CountOf(const T (&)[N]) { return N; }
}

namespace BuiltinShaderParamNames
{
    void Initialize()
    {
        std::lock_guard<std::mutex> lock(s_RegistryMutex);
        // Relaxed is enough here, since the mutex already orders this thread after whichever one
        // built or removed the registry.
        if (s_Registry.load(std::memory_order_relaxed) != nullptr)
            return;
        // Memory and object are created separately so that the allocation carries a label; Cleanup
        // has to undo both steps with the same label.
        void* memory = AllocateWithLabel(sizeof(Registry), kMemDynamicArray, alignof(Registry));
        Registry* registry = new (memory) Registry();
        registry->groups[0].Fill(kInstanceMatrixNames, kShaderInstanceMatCount, kInstanceMatrixAliases,
                                 CountOf(kInstanceMatrixAliases), nullptr, 0, false);
        registry->groups[1].Fill(kVectorNames, kShaderVecCount, kVectorAliases, CountOf(kVectorAliases), kVectorArrays,
                                 CountOf(kVectorArrays), true);
        registry->groups[2].Fill(kMatrixNames, kShaderMatCount, kMatrixAliases, CountOf(kMatrixAliases), kMatrixArrays,
                                 CountOf(kMatrixArrays), true);
        registry->groups[3].Fill(kTextureNames, kShaderTexEnvNameCount, nullptr, 0, nullptr, 0, false);
        // Must stay last. Readers take no lock, so an earlier store would let them search
        // half-filled, unsorted groups.
        s_Registry.store(registry, std::memory_order_release);
    }

    // Lookups hold a plain reference to the registry, so this has to run while none is in
    // progress. Names already returned stay valid, because they point to literals.
    void Cleanup()
    {
        std::lock_guard<std::mutex> lock(s_RegistryMutex);
        // Taking the pointer out first makes a second call find null and return. A later lookup or
        // Initialize builds a new registry.
        Registry* registry = s_Registry.exchange(nullptr, std::memory_order_acq_rel);
        if (registry == nullptr)
            return;
        // Runs the destructors of the groups' arrays, which freeing the block alone would skip.
        registry->~Registry();
        FreeWithLabel(registry, kMemDynamicArray);
    }
}

// An array name yields its first number: _ShadowOffsets in the vector group gives 48, and the
// array size of 48 is then 4.
bool FindBuiltinInstanceMatrixParam(const char* name, int32_t* outNumber) { return GetRegistry().groups[0].Find(name, outNumber); }
bool FindBuiltinVectorParam(const char* name, int32_t* outNumber) { return GetRegistry().groups[1].Find(name, outNumber); }
bool FindBuiltinMatrixParam(const char* name, int32_t* outNumber) { return GetRegistry().groups[2].Find(name, outNumber); }
bool FindBuiltinTextureParam(const char* name, int32_t* outNumber) { return GetRegistry().groups[3].Find(name, outNumber); }

// Returns the main name even if the number was found through an alias, so a name need not survive
// the round trip.
const char* GetBuiltinInstanceMatrixParamName(int32_t number) { return GetRegistry().groups[0].Name(number); }
const char* GetBuiltinVectorParamName(int32_t number) { return GetRegistry().groups[1].Name(number); }
const char* GetBuiltinMatrixParamName(int32_t number) { return GetRegistry().groups[2].Name(number); }
const char* GetBuiltinTextureParamName(int32_t number) { return GetRegistry().groups[3].Name(number); }

// Asking for an element inside an array gives 1: 90 reports 6, but 91 reports 1.
uint16_t GetBuiltinVectorParamArraySize(int32_t number) { return GetRegistry().groups[1].ArraySize(number); }
uint16_t GetBuiltinMatrixParamArraySize(int32_t number) { return GetRegistry().groups[2].ArraySize(number); }
