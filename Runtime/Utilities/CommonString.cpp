/*
 * Holds the table of common names and a hash index that turns any equal text into a pointer to the
 * table's own copy. A static object puts the index on the initialization list, whose callbacks
 * create and destroy it. Lookups load the index through an atomic pointer and fall back to a plain
 * address check while there is none.
 */
#include "Runtime/Utilities/CommonString.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

#include <atomic>
#include <cstring>
#include <new>

// The literal's own terminator is the final empty string.
const char CommonStringTable[kCommonStringTableSize] =
    "AABB\0" "AnimationClip\0" "AnimationCurve\0" "AnimationState\0" "Array\0" "Base\0" "BitField\0"
    "bitset\0" "bool\0" "char\0" "ColorRGBA\0" "Component\0" "data\0" "deque\0" "double\0" "dynamic_array\0"
    "FastPropertyName\0" "first\0" "float\0" "Font\0" "GameObject\0" "Generic Mono\0" "GradientNEW\0"
    "GUID\0" "GUIStyle\0" "int\0" "list\0" "long long\0" "map\0" "Matrix4x4f\0" "MdFour\0" "MonoBehaviour\0"
    "MonoScript\0" "m_ByteSize\0" "m_Curve\0" "m_EditorClassIdentifier\0" "m_EditorHideFlags\0" "m_Enabled\0"
    "m_ExtensionPtr\0" "m_GameObject\0" "m_Index\0" "m_IsArray\0" "m_IsStatic\0" "m_MetaFlag\0" "m_Name\0"
    "m_ObjectHideFlags\0" "m_PrefabInternal\0" "m_PrefabParentObject\0" "m_Script\0" "m_StaticEditorFlags\0"
    "m_Type\0" "m_Version\0" "Object\0" "pair\0" "PPtr<Component>\0" "PPtr<GameObject>\0" "PPtr<Material>\0"
    "PPtr<MonoBehaviour>\0" "PPtr<MonoScript>\0" "PPtr<Object>\0" "PPtr<Prefab>\0" "PPtr<Sprite>\0"
    "PPtr<TextAsset>\0" "PPtr<Texture>\0" "PPtr<Texture2D>\0" "PPtr<Transform>\0" "Prefab\0" "Quaternionf\0"
    "Rectf\0" "RectInt\0" "RectOffset\0" "second\0" "set\0" "short\0" "size\0" "SInt16\0" "SInt32\0"
    "SInt64\0" "SInt8\0" "staticvector\0" "string\0" "TextAsset\0" "TextMesh\0" "Texture\0" "Texture2D\0"
    "Transform\0" "TypelessData\0" "UInt16\0" "UInt32\0" "UInt64\0" "UInt8\0" "unsigned int\0"
    "unsigned long long\0" "unsigned short\0" "vector\0" "Vector2f\0" "Vector3f\0" "Vector4f\0"
    "m_ScriptingClassIdentifier\0" "Gradient\0" "Type*\0" "int2_storage\0" "int3_storage\0" "BoundsInt\0"
    "m_CorrespondingSourceObject\0" "m_PrefabInstance\0" "m_PrefabAsset\0";

uint32_t CommonStringHash(const char* text)
{
    // The bytes are taken as unsigned, so a character above 127 is not sign-extended into the
    // upper bits of the hash. An empty text gives this starting value.
    uint32_t hash = 0x811C9DC5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

CommonStringIndex::CommonStringIndex()
    : m_Label(kMemString)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(m_Label);
    const char* end = CommonStringTable + kCommonStringTableSize;
    // Steps over each text and its terminator: "AABB" takes 5 bytes, so the next name starts at
    // offset 5. The empty string at the last byte is indexed too, and stepping over it lands
    // exactly on end.
    for (const char* text = CommonStringTable; text < end; text += std::strlen(text) + 1)
    {
        const uint32_t hash = CommonStringHash(text);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
    }
    for (dynamic_array<Entry>& bucket : m_Buckets)
    {
        // Nothing is added after construction, so spare capacity can be given back.
        if (bucket.owns_data())
            bucket.shrink_to_fit();
    }
}

const char* CommonStringIndex::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    // Only the address is tested here: a pointer into the middle of a name comes back unchanged,
    // without a search.
    if (IsCommonString(text))
        return text;
    const uint32_t hash = CommonStringHash(text);
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
    {
        // The stored hash rules out most other names cheaply, but different texts can share a
        // hash, so strcmp decides.
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
            return entry.text;
    }
    return nullptr;
}

namespace
{
    std::atomic<CommonStringIndex*> s_CommonStringIndex{nullptr};
    InitCleanupNode s_CommonStringIndexNode;

    void InitCommonStringIndex(void*) { CreateCommonStringIndex(); }
    void CleanupCommonStringIndex(void*) { DestroyCommonStringIndex(); }

    // Declared after the node it registers, so it is destroyed first and the node still exists
    // when it is unregistered.
    struct CommonStringIndexRegistration
    {
        CommonStringIndexRegistration()
        {
            RegisterInitCleanupNode(&s_CommonStringIndexNode, InitCommonStringIndex, CleanupCommonStringIndex, kInitOrderSharedTable, nullptr);
        }
        ~CommonStringIndexRegistration() { UnregisterInitCleanupNode(&s_CommonStringIndexNode); }
    } s_CommonStringIndexRegistration;
}

CommonStringIndex* GetCommonStringIndex()
{
    return s_CommonStringIndex.load(std::memory_order_acquire);
}

void CreateCommonStringIndex()
{
    // A repeated call keeps the existing index, and with it the pointers already handed out.
    if (GetCommonStringIndex() != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(CommonStringIndex), kMemString, alignof(CommonStringIndex));
    // The release store comes after construction and pairs with the acquire load in
    // GetCommonStringIndex, so a thread that sees the pointer also sees filled buckets.
    s_CommonStringIndex.store(new (memory) CommonStringIndex(), std::memory_order_release);
}

void DestroyCommonStringIndex()
{
    // Taking the pointer out first makes later lookups find null, and a second call has nothing to
    // destroy.
    CommonStringIndex* index = s_CommonStringIndex.exchange(nullptr, std::memory_order_acq_rel);
    if (index == nullptr)
        return;
    // The index was built by placement new, so its destructor is run by hand before the memory
    // goes back under the label it was allocated with.
    index->~CommonStringIndex();
    FreeWithLabel(index, kMemString);
}

const char* FindCommonString(const char* text)
{
    const CommonStringIndex* index = GetCommonStringIndex();
    // Without the index, a text equal to a name but stored elsewhere gives null.
    if (index == nullptr)
        return IsCommonString(text) ? text : nullptr;
    return index->Find(text);
}
