// Moving the roots of 10,000-transform hierarchies and reading back every
// world matrix: the one-block depth-first storage against a plain tree of
// heap nodes linked by pointers, computed the same way (walk to the root).

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "testing/ProgramEngine.h"

namespace
{
    // Four trees of 10,000 make 40,000 matrices read in each timed pass.
    const int kHierarchies = 4;
    const int kBranches = 99; // 1 + 99 + 99 * 100 = 10,000 transforms a tree
    const int kLeaves = 100;

    // Each engine benchmark owns a separate EngineTrees, so this runs once per instance; the flag
    // keeps the second one from starting the engine again.
    void InitializeEngineTypes()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        StartProgramEngine();
    }

    // Both kinds of tree take their local values from here and from Turn, so they compute with the
    // same numbers. For i = 8 the result is (0.5, 0.75, 1).
    Vector3f Offset(int i) { return Vector3f((float)(i % 7) * 0.5f, (float)(i % 5) * 0.25f, 1.0f); }
    // Normalized because the raw four numbers do not have length 1, and a rotation needs a unit
    // quaternion.
    Quaternionf Turn(int i) { return Normalize(Quaternionf(0.0f, 0.1f * (float)(i % 3), 0.05f, 1.0f)); }

    // A null parent leaves the new transform as a root. The local values are written before
    // SetParent, and kLocalPositionStays keeps them as local values under the new parent.
    Transform* MakeTransform(Transform* parent, int i)
    {
        GameObject* go = CreateObjectOfType<GameObject>(kMemBaseObject);
        Transform* t = CreateObjectOfType<Transform>(kMemBaseObject);
        t->Reset();
        t->m_LocalPosition = Offset(i);
        t->m_LocalRotation = Turn(i);
        go->AddComponentInternal(t);
        if (parent)
            t->SetParent(parent, Transform::kLocalPositionStays);
        return t;
    }

    struct EngineTrees
    {
        std::vector<Transform*> roots;
        // Holds the transforms of all four trees, one tree after another, in the order the
        // storage's next links give.
        std::vector<Transform*> all;

        EngineTrees()
        {
            // Has to come before the first MakeTransform, which already creates engine objects.
            InitializeEngineTypes();
            for (int h = 0; h < kHierarchies; ++h)
            {
                Transform* root = MakeTransform(nullptr, 0);
                std::vector<Transform*> nodes{root};
                for (int b = 0; b < kBranches; ++b)
                {
                    // The branch stays a root until its 100 leaves are attached, then joins the
                    // tree as a whole subtree. Using b + 1 leaves index 0 to the root.
                    Transform* branch = MakeTransform(nullptr, b + 1);
                    for (int l = 0; l < kLeaves; ++l)
                        MakeTransform(branch, l);
                    branch->SetParent(root, Transform::kLocalPositionStays);
                }
                roots.push_back(root);
                // Fetched after the last SetParent, so that it is the storage of the finished
                // tree.
                TransformHierarchy& storage = *root->GetTransformAccess().hierarchy;
                // Here i only counts the nodes while e is the storage index, which follows the
                // next links from the root at entry 0. The count in deepChildCounts[0] includes
                // the root.
                for (uint32_t i = 0, e = 0; i < storage.deepChildCounts[0]; ++i, e = storage.next[e])
                    all.push_back(storage.transforms[e]);
            }
        }
    };

    // The reference: heap nodes with parent pointers and children vectors.
    struct Node
    {
        // Does not own: ownership runs downwards through children, so a parent outlives its
        // children's use of this pointer.
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node> > children;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale{1, 1, 1};

        // Starts from the node's own matrix and multiplies each ancestor's in from the left. A
        // leaf costs two products, a branch one, a root none. Nothing is cached, so a moved root
        // shows in the next call.
        Matrix4x4f LocalToWorld() const
        {
            Matrix4x4f m;
            m.SetTRS(position, rotation, scale);
            for (const Node* p = parent; p; p = p->parent)
            {
                Matrix4x4f trs, result;
                trs.SetTRS(p->position, p->rotation, p->scale);
                MultiplyMatrices3x4(trs, m, result);
                m = result;
            }
            return m;
        }
    };

    struct PointerTrees
    {
        std::vector<std::unique_ptr<Node> > roots;
        // These pointers stay valid while the owning vectors grow, because only the unique_ptrs
        // move, not the nodes.
        std::vector<Node*> all;

        Node* Add(Node* parent, int i)
        {
            std::unique_ptr<Node> node(new Node);
            node->position = Offset(i);
            node->rotation = Turn(i);
            node->parent = parent;
            // Taken before the move below, which leaves node empty.
            Node* raw = node.get();
            all.push_back(raw);
            if (parent)
                parent->children.push_back(std::move(node));
            else
                roots.push_back(std::move(node));
            return raw;
        }

        // Uses the same indices as EngineTrees: 0 for the root, b + 1 for a branch, l for a leaf.
        // Each parent is added before its children, so all is in depth-first order.
        PointerTrees()
        {
            for (int h = 0; h < kHierarchies; ++h)
            {
                Node* root = Add(nullptr, 0);
                for (int b = 0; b < kBranches; ++b)
                {
                    Node* branch = Add(root, b + 1);
                    for (int l = 0; l < kLeaves; ++l)
                        Add(branch, l);
                }
            }
        }
    };

    void BM_HierarchyMoveRootsAndReadMatrices(benchmark::State& state)
    {
        // Built on the first call and reused by later ones, outside the timed loop.
        static EngineTrees trees;
        float x = 0.0f;
        for (auto _ : state)
        {
            // A new x in each pass gives the roots a position that differs from the last one.
            x += 0.001f;
            for (Transform* root : trees.roots)
                root->SetLocalPositionNotify(Vector3f(x, 0.0f, 0.0f));
            float sum = 0.0f;
            Matrix4x4f m;
            for (Transform* t : trees.all)
            {
                t->GetLocalToWorldMatrix(m);
                // Element 12 is the x translation; summing it makes every matrix count towards a
                // result that is kept.
                sum += m.m_Data[12];
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)trees.all.size());
    }
    BENCHMARK(BM_HierarchyMoveRootsAndReadMatrices)->Unit(benchmark::kMicrosecond);

    // Reading through the storage directly, as jobs do with TransformAccess.
    void BM_HierarchyMoveRootsAndReadMatricesByAccess(benchmark::State& state)
    {
        static EngineTrees trees;
        float x = 0.0f;
        for (auto _ : state)
        {
            x += 0.001f;
            float sum = 0.0f;
            Matrix4x4f m;
            for (Transform* root : trees.roots)
            {
                root->SetLocalPositionNotify(Vector3f(x, 0.0f, 0.0f));
                TransformHierarchy& h = *root->GetTransformAccess().hierarchy;
                // Reads entries in index order instead of following next. This relies on the tree
                // filling entries 0 to deepChildCounts[0] - 1 of its storage.
                for (uint32_t i = 0; i < h.deepChildCounts[0]; ++i)
                {
                    h.GetLocalToWorldMatrix((int32_t)i, m);
                    sum += m.m_Data[12];
                }
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)trees.all.size());
    }
    BENCHMARK(BM_HierarchyMoveRootsAndReadMatricesByAccess)->Unit(benchmark::kMicrosecond);

    void BM_PointerTreeMoveRootsAndReadMatrices(benchmark::State& state)
    {
        static PointerTrees trees;
        float x = 0.0f;
        for (auto _ : state)
        {
            x += 0.001f;
            // A plain write is enough, since LocalToWorld reads the ancestors afresh on each call.
            for (auto& root : trees.roots)
                root->position = Vector3f(x, 0.0f, 0.0f);
            float sum = 0.0f;
            for (Node* node : trees.all)
                sum += node->LocalToWorld().m_Data[12];
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * (int64_t)trees.all.size());
    }
    BENCHMARK(BM_PointerTreeMoveRootsAndReadMatrices)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // Both engine variants are set against the same pointer tree. The strings have to match the
    // names of the registered functions.
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_HierarchyMoveRootsAndReadMatrices", "BM_PointerTreeMoveRootsAndReadMatrices");
        reporter.PrintRatio("BM_HierarchyMoveRootsAndReadMatricesByAccess", "BM_PointerTreeMoveRootsAndReadMatrices");
    });
}
