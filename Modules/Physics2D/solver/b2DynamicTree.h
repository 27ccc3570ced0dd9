#pragma once

// A bounding-volume tree of fat boxes over one node pool, balanced by
// rotations, and the broad-phase that keeps the proxies that moved since the
// last pair search.

#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/b2Shapes.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace b2
{
inline constexpr float b2_aabbExtensionMeters = 0.1f;
inline constexpr float b2_aabbMultiplier = 2.0f;
inline constexpr int32_t b2_nullNode = -1;

struct b2TreeNode
{
    bool IsLeaf() const { return child1 == b2_nullNode; }

    b2AABB aabb;
    void* userData;
    int32_t parent; // the next free node while free
    int32_t child1;
    int32_t child2;
    int32_t height; // 0 leaf, -1 free
};

class b2DynamicTree
{
public:
    b2DynamicTree();
    ~b2DynamicTree();
    b2DynamicTree(const b2DynamicTree&) = delete;
    b2DynamicTree& operator=(const b2DynamicTree&) = delete;

    int32_t CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int32_t proxyId);
    // False, and nothing changes, while the fat box still holds aabb; else
    // the box is re-fattened, stretched by twice the displacement on the
    // moving side, and the leaf re-inserted.
    bool MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement);

    void* GetUserData(int32_t proxyId) const { return m_nodes[proxyId].userData; }
    const b2AABB& GetFatAABB(int32_t proxyId) const { return m_nodes[proxyId].aabb; }
    int32_t GetHeight() const { return m_root == b2_nullNode ? 0 : m_nodes[m_root].height; }
    int32_t GetNodeCapacity() const { return m_nodeCapacity; }
    int32_t GetNodeCount() const { return m_nodeCount; }
    // Every inner node's height and box agree with its children.
    bool Validate() const;

    // callback->QueryCallback(proxyId) -> bool; false stops the query.
    template<typename T>
    void Query(T* callback, const b2AABB& aabb) const;
    // callback->RayCastCallback(input, proxyId) -> float: 0 ends the cast, a
    // positive value becomes the new maximum fraction, a negative one
    // ignores the leaf.
    template<typename T>
    void RayCast(T* callback, const b2RayCastInput& input) const;

private:
    // Depth-first over the nodes whose box visit accepts; leaf returning
    // false ends the traversal.
    template<typename Visit, typename Leaf>
    void Traverse(Visit visit, Leaf leaf) const;

    int32_t AllocateNode();
    void FreeNode(int32_t node);
    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);
    int32_t Balance(int32_t index);
    bool ValidateNode(int32_t index) const;

    int32_t m_root;
    b2TreeNode* m_nodes;
    int32_t m_nodeCount;
    int32_t m_nodeCapacity;
    int32_t m_freeList;
};

template<typename Visit, typename Leaf>
void b2DynamicTree::Traverse(Visit visit, Leaf leaf) const
{
    b2GrowableStack stack;
    stack.Push(m_root);
    while (stack.GetCount() > 0)
    {
        const int32_t nodeId = stack.Pop();
        if (nodeId == b2_nullNode)
            continue;
        const b2TreeNode* node = m_nodes + nodeId;
        if (!visit(node->aabb))
            continue;
        if (node->IsLeaf())
        {
            if (!leaf(nodeId))
                return;
        }
        else
        {
            stack.Push(node->child1);
            stack.Push(node->child2);
        }
    }
}

template<typename T>
void b2DynamicTree::Query(T* callback, const b2AABB& aabb) const
{
    Traverse([&](const b2AABB& box) { return b2TestOverlap(box, aabb); },
             [&](int32_t nodeId) { return callback->QueryCallback(nodeId); });
}

template<typename T>
void b2DynamicTree::RayCast(T* callback, const b2RayCastInput& input) const
{
    const b2Vec2 p1 = input.p1;
    const b2Vec2 p2 = input.p2;
    b2Vec2 r = p2 - p1;
    r.Normalize();
    const b2Vec2 v = b2Cross(1.0f, r);
    const b2Vec2 absV = b2Abs(v);

    float maxFraction = input.maxFraction;
    b2AABB segmentAABB;
    auto clip = [&]() {
        const b2Vec2 t = p1 + maxFraction * (p2 - p1);
        segmentAABB.lowerBound = b2Min(p1, t);
        segmentAABB.upperBound = b2Max(p1, t);
    };
    clip();

    // Boxes off the segment's box or off its line are skipped.
    auto visit = [&](const b2AABB& box) {
        if (!b2TestOverlap(box, segmentAABB))
            return false;
        const b2Vec2 c = box.GetCenter();
        const b2Vec2 h = box.GetExtents();
        return !(std::fabs(b2Dot(v, p1 - c)) - b2Dot(absV, h) > 0.0f);
    };
    auto leaf = [&](int32_t nodeId) {
        b2RayCastInput subInput;
        subInput.p1 = input.p1;
        subInput.p2 = input.p2;
        subInput.maxFraction = maxFraction;
        const float value = callback->RayCastCallback(subInput, nodeId);
        if (value == 0.0f)
            return false;
        if (value > 0.0f)
        {
            maxFraction = value;
            clip();
        }
        return true;
    };
    Traverse(visit, leaf);
}

struct b2Pair
{
    int32_t proxyIdA;
    int32_t proxyIdB;
};

inline bool operator<(const b2Pair& a, const b2Pair& b)
{
    return a.proxyIdA < b.proxyIdA || (a.proxyIdA == b.proxyIdA && a.proxyIdB < b.proxyIdB);
}

class b2BroadPhase
{
public:
    b2BroadPhase();
    ~b2BroadPhase() = default;

    int32_t CreateProxy(const b2AABB& aabb, void* userData);
    void DestroyProxy(int32_t proxyId);
    void MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement);
    // Forces the proxy into the next pair search.
    void TouchProxy(int32_t proxyId) { BufferMove(proxyId); }

    void* GetUserData(int32_t proxyId) const { return m_tree.GetUserData(proxyId); }
    const b2AABB& GetFatAABB(int32_t proxyId) const { return m_tree.GetFatAABB(proxyId); }
    bool TestOverlap(int32_t proxyIdA, int32_t proxyIdB) const
    {
        return b2TestOverlap(m_tree.GetFatAABB(proxyIdA), m_tree.GetFatAABB(proxyIdB));
    }
    int32_t GetProxyCount() const { return m_proxyCount; }
    const b2DynamicTree& GetTree() const { return m_tree; }
    const dynamic_array<int32_t>& GetMoveBuffer() const { return m_moveBuffer; }
    // The job form of the pair search reads the buffer itself and empties it
    // after its serial pass.
    void ClearMoveBuffer() { m_moveBuffer.clear(); }

    // The candidate pairs of every moved proxy, sorted and without
    // duplicates; empties the move buffer.
    void FindPairs(dynamic_array<b2Pair>& pairs);

    template<typename T>
    void Query(T* callback, const b2AABB& aabb) const { m_tree.Query(callback, aabb); }
    template<typename T>
    void RayCast(T* callback, const b2RayCastInput& input) const { m_tree.RayCast(callback, input); }

    // The pair search's leaf visit.
    bool QueryCallback(int32_t proxyId);

private:
    void BufferMove(int32_t proxyId) { m_moveBuffer.push_back(proxyId); }
    void UnBufferMove(int32_t proxyId);

    b2DynamicTree m_tree;
    int32_t m_proxyCount = 0;
    dynamic_array<b2Pair> m_pairBuffer;
    dynamic_array<int32_t> m_moveBuffer;
    int32_t m_queryProxyId = b2_nullNode;
};
}
