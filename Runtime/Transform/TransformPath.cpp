/*
 * Resolves slash-separated name paths to transforms and builds such paths from transforms.
 * Relative lookups descend one name per recursive call and hand paths with a leading slash to the
 * search over active game objects, which in turn uses the relative lookup for the rest of a path.
 * A shared depth counter bounds this mutual recursion.
 */
#include "Runtime/Transform/TransformPath.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // One counter for every nested call (main thread only).
    int s_Depth = 0;
    const int kMaxDepth = 2000;

    // Counts in the destructor so that each return path gives its level back.
    struct DepthGuard
    {
        DepthGuard() { ++s_Depth; }
        ~DepthGuard() { --s_Depth; }
    };

    // The name is a piece of a longer path and not zero-terminated, so the lengths are compared
    // before the bytes.
    bool NameEquals(const Transform* t, const char* name, size_t length)
    {
        const char* own = t->GetName();
        return std::strlen(own) == length && std::memcmp(own, name, length) == 0;
    }

    Transform* FindInList(List<GameObject>& list, const char* path, bool anchored)
    {
        for (ListNode<GameObject>* node = list.first(); node; node = list.nextOf(node))
        {
            GameObject* go = node->owner;
            const char* name = go->GetName();
            const size_t length = std::strlen(name);
            // Only the name's own length is compared: "RootX" is the root
            // "Root", then its child "X".
            if (std::strncmp(path, name, length) != 0)
                continue;
            Transform* t = go->QueryTransform();
            if (!t || (anchored && t->GetParent()))
                continue;
            const char* rest = path + length;
            if (*rest == '/')
                ++rest;
            Transform* found = *rest == '\0' ? t : FindRelativeTransformWithPath(t, rest, true);
            if (found)
                return found;
        }
        return nullptr;
    }
}

Transform* FindRelativeTransformWithPath(Transform* t, const char* path, bool activeOnly)
{
    DepthGuard guard;
    if (s_Depth > kMaxDepth || t == nullptr)
        return nullptr;
    if (*path == '\0')
        return t;
    // Only a whole ".." step means the parent; a name such as "..a" falls through to the child
    // search.
    if (path[0] == '.' && path[1] == '.' && (path[2] == '/' || path[2] == '\0'))
    {
        Transform* parent = t->GetParent();
        if (path[2] == '\0' || parent == nullptr)
            return parent;
        return FindRelativeTransformWithPath(parent, path + 3, false);
    }
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash ? (size_t)(slash - path) : std::strlen(path);
    for (size_t i = 0; i < t->GetChildrenCount(); ++i)
    {
        Transform* child = t->GetChild((int)i);
        if (activeOnly && !(child->GetGameObjectPtr() && child->GetGameObjectPtr()->IsActiveInHierarchy()))
            continue;
        if (!NameEquals(child, path, length))
            continue;
        if (!slash)
            return child;
        // A miss below one child doesn't end the search. For "A/B" with two children named "A",
        // the second is tried when the first has no "B".
        if (Transform* found = FindRelativeTransformWithPath(child, slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    bool anchored = false;
    if (*path == '/')
    {
        anchored = true;
        ++path;
    }
    if (*path == '\0')
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (!lists)
        return nullptr;
    // Tagged objects are searched first and win over untagged ones with the same path.
    if (Transform* found = FindInList(lists->tagged, path, anchored))
        return found;
    return FindInList(lists->untagged, path, anchored);
}

core::string CalculateTransformPath(const Transform& t, const Transform* stop)
{
    core::string result(kMemString);
    result.reserve(512);
    const Transform* chain[kMaxDepth + 1];
    int n = 0;
    // Collects from t upwards, then the loop below writes the names in reverse. The bound keeps n
    // within the array's kMaxDepth + 1 entries; a longer chain loses its topmost names. If stop is
    // not above t, the path starts at the root.
    for (const Transform* i = &t; i && i != stop && n <= kMaxDepth; i = i->GetParent())
        chain[n++] = i;
    for (int k = n - 1; k >= 0; --k)
    {
        result += chain[k]->GetName();
        if (k > 0)
            result += "/";
    }
    return result;
}
