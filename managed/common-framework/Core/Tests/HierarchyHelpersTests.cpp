/*
 * Checks the searches, walks, paths and bulk changes over a tree of game objects, and the scene
 * history's step back. The tests build small trees with Make, whose call order sets the order of
 * siblings that several expectations rest on. Results are compared as object references or as
 * names, and reported problems are counted in the captured log. The scene test changes state
 * shared by the whole program, the active scene and the time scale, and puts it back at its end.
 */
#include "Runtime/SceneManager/SceneManager.h"
#include "managed/common-framework/Core/HierarchyHelpers.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace HierarchyHelpersTestsFile
{

using TallowinCommonCore::HierarchyHelpers;
using TallowinCommonCore::SceneHistory;
using GO = VezozEngine::GameObject;
using TF = VezozEngine::Transform;

namespace
{
    class HierarchyTest : public CoreTest::Fixture
    {
    protected:
        // Without a parent the object stays at the top level. A later call with the same parent
        // makes a later sibling.
        mrt::Ref<GO> Make(const char* name, const mrt::Ref<GO>& parent = nullptr)
        {
            mrt::Ref<GO> go = NewGameObject(name);
            if (parent)
                go->get_transform()->SetParent(parent->get_transform(), false);
            return go;
        }
        static std::vector<std::string> Names(const mrt::Ref<mrt::List<mrt::Ref<GO>>>& list)
        {
            std::vector<std::string> out;
            for (int32_t i = 0; i < list->Count(); ++i)
                out.push_back((*list)[i]->get_name()->ToUtf8());
            return out;
        }
    };
}

TEST_F(HierarchyTest, FindChildrenLeavesOutTheRootUnlessAsked)
{
    mrt::Ref<GO> root = Make("X");
    // Bears the root's name too, so the flag alone decides whether one or two objects are found.
    mrt::Ref<GO> child = Make("X", root);
    mrt::Ref<mrt::List<mrt::Ref<GO>>> without = HierarchyHelpers::FindChildren(root, mrt::Str("X"), false);
    ASSERT_EQ(without->Count(), 1);
    EXPECT_EQ((*without)[0], child);
    mrt::Ref<mrt::List<mrt::Ref<GO>>> with = HierarchyHelpers::FindChildren(root, mrt::Str("X"), true);
    ASSERT_EQ(with->Count(), 2);
    EXPECT_EQ((*with)[0], root);
    // FindChild includes the root unless told otherwise, so the root itself is the first match.
    EXPECT_EQ(HierarchyHelpers::FindChild(root, mrt::Str("X")), root);
    EXPECT_EQ(HierarchyHelpers::FindChild(root, mrt::Str("X"), false), child);
    EXPECT_FALSE(HierarchyHelpers::FindChild(root, mrt::Str("Y")));
    EXPECT_EQ(HierarchyHelpers::FindChildren(nullptr, mrt::Str("X"), true)->Count(), 0);
    // The count covers the whole test, so it also shows that the search for the absent Y gave no
    // warning. The null root still yields an empty list, not a null one.
    EXPECT_EQ(Count(kLogTypeWarning), 1u) << "a null root is reported";
}

TEST_F(HierarchyTest, FindChildrenSearchesInactiveObjectsDepthFirstLastChildFirst)
{
    mrt::Ref<GO> root = Make("R");
    mrt::Ref<GO> a = Make("N", root);
    mrt::Ref<GO> b = Make("N", root);
    mrt::Ref<GO> deep = Make("N", a);
    // Neither the inactive object nor the child below it may drop out of the search.
    a->SetActive(false);
    mrt::Ref<mrt::List<mrt::Ref<GO>>> found = HierarchyHelpers::FindChildren(root, mrt::Str("N"), true);
    ASSERT_EQ(found->Count(), 3);
    // Of the two siblings the later one, b, comes first. Then follows a, and after it its own
    // child.
    EXPECT_EQ((*found)[0], b);
    EXPECT_EQ((*found)[1], a);
    EXPECT_EQ((*found)[2], deep);
}

TEST_F(HierarchyTest, DescendantsComeLevelByLevelWithTheRootLast)
{
    mrt::Ref<GO> a = Make("A");
    mrt::Ref<GO> b = Make("B", a);
    Make("C", a);
    Make("D", b);
    mrt::Ref<TallowinCommonCore::DescendantSequence> sequence = HierarchyHelpers::GetDescendants(a->get_transform(), true);
    // The second pass shows that the sequence can be walked again: GetEnumerator starts from the
    // beginning each time.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<std::string> names;
        mrt::Ref<mrt::IEnumerator> walk = sequence->GetEnumerator();
        while (walk->MoveNext())
            names.push_back(mrt::Cast<TF>(walk->get_Current())->get_name()->ToUtf8());
        // B and C are A's children, D is one level deeper, and the root A, asked for with true,
        // closes the list.
        EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "D", "A"})) << "pass " << pass;
    }
}

TEST_F(HierarchyTest, PathsStopBelowTheRoot)
{
    mrt::Ref<GO> a = Make("A");
    mrt::Ref<GO> b = Make("B", a);
    mrt::Ref<GO> d = Make("D", b);
    mrt::Ref<GO> other = Make("O");
    // The path is gathered upwards from D and leaves out the root it stops at. O is no ancestor of
    // D, so the second walk runs past A to the top and includes it.
    EXPECT_EQ(HierarchyHelpers::GetPath(a->get_transform(), d->get_transform())->ToUtf8(), "B/D");
    EXPECT_EQ(HierarchyHelpers::GetPath(other->get_transform(), d->get_transform())->ToUtf8(), "A/B/D") << "up to the top";
    EXPECT_EQ(HierarchyHelpers::FindChildOrLog(a->get_transform(), mrt::Str("B/D")), d->get_transform());
    EXPECT_FALSE(HierarchyHelpers::FindChildOrLog(a->get_transform(), mrt::Str("Z")));
    // A path that leads nowhere gives null and one error that quotes it. The successful lookup
    // above adds none.
    EXPECT_EQ(Count(kLogTypeError, "\"Z\""), 1u);
}

TEST_F(HierarchyTest, BulkOperationsReachEveryChild)
{
    mrt::Ref<GO> root = Make("R");
    mrt::Ref<GO> a = Make("A", root);
    mrt::Ref<GO> b = Make("B", root);
    mrt::Ref<GO> c = Make("C", a);
    HierarchyHelpers::SetLayerRecursively(root, 5);
    EXPECT_EQ(c->get_layer(), 5);
    EXPECT_EQ(b->get_layer(), 5);
    HierarchyHelpers::SetChildrenActive(root, false);
    EXPECT_FALSE(a->get_activeSelf());
    EXPECT_FALSE(b->get_activeSelf());
    // C's own flag is untouched, although its inactive parent A hides it in the hierarchy.
    EXPECT_TRUE(c->get_activeSelf()) << "direct children only";
    // Destruction is deferred: both children are still counted until the next frame has run. It
    // also reaches children that are inactive, as A and B are by now.
    HierarchyHelpers::DestroyChildren(root);
    EXPECT_EQ(root->get_transform()->get_childCount(), 2);
    Frame();
    EXPECT_EQ(root->get_transform()->get_childCount(), 0);
    EXPECT_FALSE(HierarchyHelpers::FindWithTag(root->get_transform(), mrt::Str("Player")));
}

TEST_F(HierarchyTest, SceneHistoryReturnsToTheSceneItReplaced)
{
    // The manager is shared by the program, so it is created only if nothing has done so before.
    if (GetSceneManagerPtr() == nullptr)
        CreateSceneManager();
    RuntimeScene* before = GetSceneManager().GetActiveScene();
    RuntimeScene* s1 = GetSceneManager().CreateScene("S1");
    RuntimeScene* s2 = GetSceneManager().CreateScene("S2");
    ASSERT_TRUE(GetSceneManager().SetActiveScene(s1));
    // The record of requested loads is shared as well; cleared, it holds only this test's two.
    CoreTest::SceneLoads().clear();
    VezozEngine::Time::set_timeScale(0.5f);
    // Takes the active scene's name, S1, as the previous one and sets the time scale from 0.5 back
    // to 1.
    SceneHistory::LoadScene(mrt::Str("S2"));
    EXPECT_EQ(SceneHistory::get_PreviousScene()->ToUtf8(), "S1");
    EXPECT_EQ(VezozEngine::Time::get_timeScale(), 1.0f);
    ASSERT_TRUE(GetSceneManager().SetActiveScene(s2)); // the load has happened
    VezozEngine::Time::set_timeScale(0.5f);
    SceneHistory::LoadPreviousScene();
    // Stepping back from S2 requests S1 and makes S2 the previous scene, so a further step back
    // would lead to S2 again.
    EXPECT_EQ(CoreTest::SceneLoads(), (std::vector<std::string>{"S2", "S1"}));
    EXPECT_EQ(SceneHistory::get_PreviousScene()->ToUtf8(), "S2");
    EXPECT_EQ(VezozEngine::Time::get_timeScale(), 0.5f) << "a step back keeps the time scale";
    // S2 is still the active scene here, so the earlier one is made active, if there was one,
    // before both are destroyed. The time scale would otherwise carry over into later tests.
    VezozEngine::Time::set_timeScale(1.0f);
    if (before != nullptr)
        GetSceneManager().SetActiveScene(before);
    GetSceneManager().DestroyScene(s1);
    GetSceneManager().DestroyScene(s2);
}

}  // namespace HierarchyHelpersTestsFile
