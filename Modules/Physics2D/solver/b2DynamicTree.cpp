/*
 * Stores fattened boxes as leaves of a height-balanced binary tree and derives candidate pairs
 * from the leaves that moved. Creating or moving a proxy goes through InsertLeaf, and destroying
 * or moving one through RemoveLeaf; both then walk up to the root, calling Balance and refitting
 * each ancestor from its children. All nodes share one pool addressed by index, so ids survive
 * when the pool is reallocated but pointers do not. The broad-phase records ids in its move
 * buffer, and FindPairs later queries the tree once per entry and empties the buffer.
 */
#include "Modules/Physics2D/solver/b2DynamicTree.h"

#include <algorithm>
#include <cstring>

namespace b2
{
namespace
{
// Chains nodes first to capacity - 1 through their parent field. Needs first < capacity, since the
// last node is written unconditionally to end the list.
void LinkFreeNodes(b2TreeNode* nodes, int32_t first, int32_t capacity)
{
    for (int32_t i = first; i < capacity - 1; ++i)
    {
        nodes[i].parent = i + 1;
        nodes[i].height = -1;
    }
    nodes[capacity - 1].parent = b2_nullNode;
    nodes[capacity - 1].height = -1;
}

b2AABB Union(const b2AABB& a, const b2AABB& b)
{
    b2AABB box;
    box.Combine(a, b);
    return box;
}
}

b2DynamicTree::b2DynamicTree() : m_root(b2_nullNode), m_nodeCount(0), m_nodeCapacity(16), m_freeList(0)
{
    m_nodes = static_cast<b2TreeNode*>(b2Alloc(m_nodeCapacity * static_cast<int32_t>(sizeof(b2TreeNode)), kMemPhysics2D));
    std::memset(static_cast<void*>(m_nodes), 0, static_cast<size_t>(m_nodeCapacity) * sizeof(b2TreeNode));
    LinkFreeNodes(m_nodes, 0, m_nodeCapacity);
}

b2DynamicTree::~b2DynamicTree() { b2Free(m_nodes, kMemPhysics2D); }

int32_t b2DynamicTree::AllocateNode()
{
    // An empty free list means every node is in use, so m_nodeCount equals the old capacity and
    // the copy covers the whole old pool. Growing from 16 gives 32, with nodes 16 to 31 forming
    // the new free list.
    if (m_freeList == b2_nullNode)
    {
        b2TreeNode* oldNodes = m_nodes;
        m_nodeCapacity *= 2;
        m_nodes = static_cast<b2TreeNode*>(b2Alloc(m_nodeCapacity * static_cast<int32_t>(sizeof(b2TreeNode)), kMemPhysics2D));
        std::memcpy(static_cast<void*>(m_nodes), oldNodes, static_cast<size_t>(m_nodeCount) * sizeof(b2TreeNode));
        b2Free(oldNodes, kMemPhysics2D);
        LinkFreeNodes(m_nodes, m_nodeCount, m_nodeCapacity);
        m_freeList = m_nodeCount;
    }
    const int32_t nodeId = m_freeList;
    // The box is not reset here; CreateProxy and InsertLeaf each write it after allocating.
    b2TreeNode& node = m_nodes[nodeId];
    m_freeList = node.parent;
    node.parent = b2_nullNode;
    node.child1 = b2_nullNode;
    node.child2 = b2_nullNode;
    node.height = 0;
    node.userData = nullptr;
    ++m_nodeCount;
    return nodeId;
}

// The node becomes the head of the free list, so its index is the next one handed out. Its parent
// link is overwritten, so callers must read it beforehand.
void b2DynamicTree::FreeNode(int32_t nodeId)
{
    m_nodes[nodeId].parent = m_freeList;
    m_nodes[nodeId].height = -1;
    m_freeList = nodeId;
    --m_nodeCount;
}

int32_t b2DynamicTree::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int32_t proxyId = AllocateNode();
    const b2Vec2 r(b2_aabbExtensionMeters, b2_aabbExtensionMeters);
    m_nodes[proxyId].aabb.lowerBound = aabb.lowerBound - r;
    m_nodes[proxyId].aabb.upperBound = aabb.upperBound + r;
    m_nodes[proxyId].userData = userData;
    m_nodes[proxyId].height = 0;
    InsertLeaf(proxyId);
    return proxyId;
}

void b2DynamicTree::DestroyProxy(int32_t proxyId)
{
    RemoveLeaf(proxyId);
    FreeNode(proxyId);
}

bool b2DynamicTree::MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    if (m_nodes[proxyId].aabb.Contains(aabb))
        return false;

    // Only the leaf's inner parent is freed, not the leaf, so proxyId and userData stay valid. The
    // reinsertion takes that freed node back, so a move never grows the pool.
    RemoveLeaf(proxyId);

    b2AABB b = aabb;
    const b2Vec2 r(b2_aabbExtensionMeters, b2_aabbExtensionMeters);
    b.lowerBound = b.lowerBound - r;
    b.upperBound = b.upperBound + r;
    // With a box from 0 to 1 on both axes and displacement (0.5, -0.25), d is (1, -0.5): the upper
    // x goes from 1.1 to 2.1 and the lower y from -0.1 to -0.6.
    const b2Vec2 d = b2_aabbMultiplier * displacement;
    if (d.x < 0.0f)
        b.lowerBound.x += d.x;
    else
        b.upperBound.x += d.x;
    if (d.y < 0.0f)
        b.lowerBound.y += d.y;
    else
        b.upperBound.y += d.y;
    m_nodes[proxyId].aabb = b;

    InsertLeaf(proxyId);
    return true;
}

void b2DynamicTree::InsertLeaf(int32_t leaf)
{
    if (m_root == b2_nullNode)
    {
        m_root = leaf;
        m_nodes[m_root].parent = b2_nullNode;
        return;
    }

    // Copied by value because AllocateNode below may replace the pool.
    const b2AABB leafAABB = m_nodes[leaf].aabb;
    int32_t index = m_root;
    while (!m_nodes[index].IsLeaf())
    {
        const int32_t child1 = m_nodes[index].child1;
        const int32_t child2 = m_nodes[index].child2;

        const float area = m_nodes[index].aabb.GetPerimeter();
        const float combinedArea = Union(m_nodes[index].aabb, leafAABB).GetPerimeter();
        // Price of pairing the leaf with this whole subtree. Going deeper instead still enlarges
        // this node, which inheritanceCost charges to both children.
        const float cost = 2.0f * combinedArea;
        const float inheritanceCost = 2.0f * (combinedArea - area);

        // A leaf child would need a new parent, so it pays the full union; an inner child pays
        // only its growth. With node perimeter 12 and union 14, stopping costs 28 and inheritance
        // is 4; a leaf child with union 10 costs 14, an inner child growing from 8 to 10 costs 6,
        // so the descent takes the inner one.
        auto childCost = [&](int32_t child) {
            const float combined = Union(leafAABB, m_nodes[child].aabb).GetPerimeter();
            if (m_nodes[child].IsLeaf())
                return combined + inheritanceCost;
            return combined - m_nodes[child].aabb.GetPerimeter() + inheritanceCost;
        };
        const float cost1 = childCost(child1);
        const float cost2 = childCost(child2);

        if (cost < cost1 && cost < cost2)
            break;
        index = cost1 < cost2 ? child1 : child2;
    }

    const int32_t sibling = index;
    const int32_t oldParent = m_nodes[sibling].parent;
    const int32_t newParent = AllocateNode();
    m_nodes[newParent].parent = oldParent;
    m_nodes[newParent].userData = nullptr;
    m_nodes[newParent].aabb = Union(leafAABB, m_nodes[sibling].aabb);
    m_nodes[newParent].height = m_nodes[sibling].height + 1;

    if (oldParent != b2_nullNode)
    {
        if (m_nodes[oldParent].child1 == sibling)
            m_nodes[oldParent].child1 = newParent;
        else
            m_nodes[oldParent].child2 = newParent;
    }
    else
    {
        m_root = newParent;
    }
    m_nodes[newParent].child1 = sibling;
    m_nodes[newParent].child2 = leaf;
    m_nodes[sibling].parent = newParent;
    m_nodes[leaf].parent = newParent;

    // Refit from the new parent upwards. Balance may put another node in this place, so the walk
    // continues from the index it returns; children are already up to date when their parent is
    // reached.
    index = m_nodes[leaf].parent;
    while (index != b2_nullNode)
    {
        index = Balance(index);
        const int32_t child1 = m_nodes[index].child1;
        const int32_t child2 = m_nodes[index].child2;
        m_nodes[index].height = 1 + std::max(m_nodes[child1].height, m_nodes[child2].height);
        m_nodes[index].aabb = Union(m_nodes[child1].aabb, m_nodes[child2].aabb);
        index = m_nodes[index].parent;
    }
}

void b2DynamicTree::RemoveLeaf(int32_t leaf)
{
    // A sole leaf has no parent to free, so the tree just becomes empty.
    if (leaf == m_root)
    {
        m_root = b2_nullNode;
        return;
    }

    const int32_t parent = m_nodes[leaf].parent;
    const int32_t grandParent = m_nodes[parent].parent;
    const int32_t sibling = m_nodes[parent].child1 == leaf ? m_nodes[parent].child2 : m_nodes[parent].child1;

    if (grandParent == b2_nullNode)
    {
        m_root = sibling;
        m_nodes[sibling].parent = b2_nullNode;
        FreeNode(parent);
        return;
    }

    // The sibling takes the parent's place, which keeps every inner node at exactly two children.
    if (m_nodes[grandParent].child1 == parent)
        m_nodes[grandParent].child1 = sibling;
    else
        m_nodes[grandParent].child2 = sibling;
    m_nodes[sibling].parent = grandParent;
    FreeNode(parent);

    int32_t index = grandParent;
    while (index != b2_nullNode)
    {
        index = Balance(index);
        const int32_t child1 = m_nodes[index].child1;
        const int32_t child2 = m_nodes[index].child2;
        m_nodes[index].aabb = Union(m_nodes[child1].aabb, m_nodes[child2].aabb);
        m_nodes[index].height = 1 + std::max(m_nodes[child1].height, m_nodes[child2].height);
        index = m_nodes[index].parent;
    }
}

// Returns the index now at the top of this subtree. It compares the children's stored heights, so
// those must be current. A difference of one is tolerated; beyond that the taller child has height
// 2 or more and therefore has children to hand over.
int32_t b2DynamicTree::Balance(int32_t iA)
{
    b2TreeNode* A = m_nodes + iA;
    if (A->IsLeaf() || A->height < 2)
        return iA;

    const int32_t iB = A->child1;
    const int32_t iC = A->child2;
    b2TreeNode* B = m_nodes + iB;
    b2TreeNode* C = m_nodes + iC;
    const int32_t balance = C->height - B->height;

    // The taller child rises into A's place; A keeps the other child and the
    // lower of the risen node's children.
    auto rotate = [&](int32_t iUp, b2TreeNode* up, int32_t iStay, b2TreeNode* stay, bool upWasChild2) {
        const int32_t iF = up->child1;
        const int32_t iG = up->child2;
        b2TreeNode* F = m_nodes + iF;
        b2TreeNode* G = m_nodes + iG;

        up->child1 = iA;
        // The old parent must be taken from A before A is linked under the risen node.
        up->parent = A->parent;
        A->parent = iUp;
        if (up->parent != b2_nullNode)
        {
            if (m_nodes[up->parent].child1 == iA)
                m_nodes[up->parent].child1 = iUp;
            else
                m_nodes[up->parent].child2 = iUp;
        }
        else
        {
            m_root = iUp;
        }

        // Keeping the taller grandchild high lowers the subtree. If B has height 0 and C height 2
        // with children of heights 1 and 0, A takes the 0 and ends at height 1, C at 2, where A
        // stood at 3. The high node already has the right parent, so only low is relinked.
        const bool fTaller = F->height > G->height;
        const int32_t iHigh = fTaller ? iF : iG;
        const int32_t iLow = fTaller ? iG : iF;
        b2TreeNode* high = m_nodes + iHigh;
        b2TreeNode* low = m_nodes + iLow;
        up->child2 = iHigh;
        if (upWasChild2)
            A->child2 = iLow;
        else
            A->child1 = iLow;
        low->parent = iA;
        // A is refitted first because the risen node's box and height are built from it.
        A->aabb = Union(stay->aabb, low->aabb);
        up->aabb = Union(A->aabb, high->aabb);
        A->height = 1 + std::max(stay->height, low->height);
        up->height = 1 + std::max(A->height, high->height);
        (void)iStay;
    };

    if (balance > 1)
    {
        rotate(iC, C, iB, B, true);
        return iC;
    }
    if (balance < -1)
    {
        rotate(iB, B, iC, C, false);
        return iB;
    }
    return iA;
}

bool b2DynamicTree::ValidateNode(int32_t index) const
{
    if (index == b2_nullNode)
        return true;
    const b2TreeNode& node = m_nodes[index];
    if (node.IsLeaf())
        return node.height == 0;
    const b2TreeNode& c1 = m_nodes[node.child1];
    const b2TreeNode& c2 = m_nodes[node.child2];
    if (c1.parent != index || c2.parent != index)
        return false;
    if (node.height != 1 + std::max(c1.height, c2.height))
        return false;
    const b2AABB box = Union(c1.aabb, c2.aabb);
    // Compared exactly, without tolerance, because stored inner boxes come from the same Union of
    // two children.
    if (!(box.lowerBound == node.aabb.lowerBound) || !(box.upperBound == node.aabb.upperBound))
        return false;
    return ValidateNode(node.child1) && ValidateNode(node.child2);
}

bool b2DynamicTree::Validate() const
{
    if (m_root != b2_nullNode && m_nodes[m_root].parent != b2_nullNode)
        return false;
    return ValidateNode(m_root);
}

b2BroadPhase::b2BroadPhase() : m_pairBuffer(kMemPhysics2D), m_moveBuffer(kMemPhysics2D)
{
    m_pairBuffer.reserve(256);
    m_moveBuffer.reserve(128);
}

int32_t b2BroadPhase::CreateProxy(const b2AABB& aabb, void* userData)
{
    const int32_t proxyId = m_tree.CreateProxy(aabb, userData);
    ++m_proxyCount;
    BufferMove(proxyId);
    return proxyId;
}

void b2BroadPhase::DestroyProxy(int32_t proxyId)
{
    // Must precede the tree's removal: a freed id left in the buffer would make FindPairs query a
    // dead node or a later proxy that reuses the id.
    UnBufferMove(proxyId);
    --m_proxyCount;
    m_tree.DestroyProxy(proxyId);
}

void b2BroadPhase::MoveProxy(int32_t proxyId, const b2AABB& aabb, const b2Vec2& displacement)
{
    if (m_tree.MoveProxy(proxyId, aabb, displacement))
        BufferMove(proxyId);
}

// Removes every occurrence, as BufferMove does not check for duplicates. The last entry fills the
// gap and i stays put so that it is tested too: removing 4 from [4, 7, 4] gives [4, 7], then [7].
void b2BroadPhase::UnBufferMove(int32_t proxyId)
{
    size_t i = 0;
    while (i < m_moveBuffer.size())
    {
        if (m_moveBuffer[i] == proxyId)
        {
            m_moveBuffer[i] = m_moveBuffer[m_moveBuffer.size() - 1];
            m_moveBuffer.pop_back();
        }
        else
        {
            ++i;
        }
    }
}

bool b2BroadPhase::QueryCallback(int32_t proxyId)
{
    // A moved proxy's query also reaches its own leaf.
    if (proxyId == m_queryProxyId)
        return true;
    b2Pair pair;
    // Smaller id first, so a pair found from either side compares equal.
    pair.proxyIdA = std::min(proxyId, m_queryProxyId);
    pair.proxyIdB = std::max(proxyId, m_queryProxyId);
    m_pairBuffer.push_back(pair);
    return true;
}

void b2BroadPhase::FindPairs(dynamic_array<b2Pair>& pairs)
{
    m_pairBuffer.clear();
    for (size_t i = 0; i < m_moveBuffer.size(); ++i)
    {
        m_queryProxyId = m_moveBuffer[i];
        m_tree.Query(this, m_tree.GetFatAABB(m_queryProxyId));
    }
    m_moveBuffer.clear();
    // Sorting brings duplicates together. If 3 and 5 both moved and overlap, each query adds (3,
    // 5), and the loop below keeps the first. The output order then depends on ids alone, not on
    // tree shape or move order.
    std::sort(m_pairBuffer.begin(), m_pairBuffer.end());

    pairs.clear();
    for (size_t i = 0; i < m_pairBuffer.size(); ++i)
    {
        if (i > 0 && m_pairBuffer[i].proxyIdA == m_pairBuffer[i - 1].proxyIdA &&
            m_pairBuffer[i].proxyIdB == m_pairBuffer[i - 1].proxyIdB)
            continue;
        pairs.push_back(m_pairBuffer[i]);
    }
}
}
