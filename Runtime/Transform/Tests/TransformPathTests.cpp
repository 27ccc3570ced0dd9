/*
 * Checks how slash-separated names are resolved to transforms and how such a path is written for a
 * given transform. Lookups run either from a starting transform or over the active objects, and
 * the two follow different rules for leading slashes and partial names. Each test builds a small
 * tree with duplicate or unusual names and compares the returned pointers, null standing for no
 * match.
 */
#include "Runtime/Transform/Tests/TransformTestSupport.h"

#include "Runtime/Transform/TransformPath.h"

class TransformPathTest : public SceneTest
{
};

TEST_F(TransformPathTest, RelativePaths)
{
    GameObject* a = Root("A");
    GameObject* first = MakeObject("X", a);
    GameObject* b = MakeObject("B", a);
    // Two siblings share the name X and the first has no children. For "X/B" the search therefore
    // has to go on to the next X after the first one fails, while plain "X" returns the first.
    GameObject* secondX = MakeObject("X", a);
    GameObject* deep = MakeObject("B", secondX);
    GameObject* dotted = MakeObject(".hidden", a);
    (void)first;
    Transform& t = TransformOf(first);

    // An empty path yields the start itself, and stepping above a root yields null. A leading dot
    // does not make ".hidden" a parent step, a trailing slash is ignored, and "BB" must not match
    // B by its beginning.
    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    } cases[] = {
        {&t, "", &t},
        {&t, "../B", &TransformOf(b)},
        {&t, "..", &TransformOf(a)},
        {&TransformOf(a), "..", nullptr},
        {&TransformOf(a), "../B", nullptr},
        {&TransformOf(a), "X/B", &TransformOf(deep)}, // the second X holds B
        {&TransformOf(a), "X", &t},
        {&TransformOf(a), ".hidden", &TransformOf(dotted)},
        {&TransformOf(a), "Nope", nullptr},
        {&TransformOf(a), "B/", &TransformOf(b)},
        {&TransformOf(a), "BB", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRelativeTransformWithPath(c.from, c.path, false), c.expected) << c.path;
}

TEST_F(TransformPathTest, ActiveOnlyAppliesToTheFirstLevel)
{
    GameObject* a = Root("A");
    GameObject* off = MakeObject("Off", a);
    GameObject* offChild = MakeObject("Deeper", off);
    GameObject* offGrandChild = MakeObject("Deepest", offChild);
    // Both objects are switched off individually, so Deeper stays off when Off is switched on
    // again further down.
    offChild->SetActive(false);
    off->SetActive(false);
    EXPECT_EQ(FindRelativeTransformWithPath(&TransformOf(a), "Off", true), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(&TransformOf(a), "Off", false), &TransformOf(off));
    EXPECT_EQ(FindRelativeTransformWithPath(&TransformOf(off), "Deeper/Deepest", true), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(&TransformOf(off), "Deeper/Deepest", false), &TransformOf(offGrandChild));
    off->SetActive(true);
    // Off is active again and passes the check. Deeper is still inactive but lies on the second
    // level, where activity is not tested, so the path resolves.
    EXPECT_EQ(FindRelativeTransformWithPath(&TransformOf(a), "Off/Deeper/Deepest", true), &TransformOf(offGrandChild));
}

TEST_F(TransformPathTest, FindFromTheActiveObjects)
{
    GameObject* root = Root("Root");
    GameObject* child = MakeObject("Child", root);
    GameObject* x = MakeObject("X", root);
    GameObject* nested = MakeObject("Root", child); // a non-root named Root
    GameObject* nestedChild = MakeObject("Child", nested);
    (void)nestedChild;

    EXPECT_EQ(FindGameObjectByPath("/Root/Child"), &TransformOf(child));
    EXPECT_EQ(FindGameObjectByPath("Root/Child"), &TransformOf(child));
    // Two objects are named Child. A name without a slash finds a non-root as well, and here the
    // one directly below the root is returned.
    EXPECT_EQ(FindGameObjectByPath("Child"), &TransformOf(child));
    EXPECT_EQ(FindGameObjectByPath("/"), nullptr);
    EXPECT_EQ(FindGameObjectByPath(""), nullptr);
    // Only a name's length is compared: "RootX" is the root "Root", then
    // its child "X"; a name the path does not continue finds nothing.
    EXPECT_EQ(FindGameObjectByPath("RootX"), &TransformOf(x));
    EXPECT_EQ(FindGameObjectByPath("RootY"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("Root/X"), &TransformOf(x));
    // The leading slash makes the path start at the roots, so the transform passed as the start
    // has no influence on the result.
    EXPECT_EQ(FindRelativeTransformWithPath(&TransformOf(x), "/Root/X", false), &TransformOf(x));
}

TEST_F(TransformPathTest, PathsBelowAnAncestor)
{
    GameObject* a = Root("A");
    GameObject* b = MakeObject("B", a);
    GameObject* c = MakeObject("C", b);
    // The ancestor's own name is left out. Without an ancestor the path begins with the root's
    // name.
    EXPECT_EQ(CalculateTransformPath(TransformOf(c), &TransformOf(a)), "B/C");
    EXPECT_EQ(CalculateTransformPath(TransformOf(c), nullptr), "A/B/C");
    EXPECT_EQ(CalculateTransformPath(TransformOf(c), &TransformOf(c)), "");
    EXPECT_EQ(CalculateTransformPath(TransformOf(b), &TransformOf(c)), "A/B"); // not an ancestor: up to the root
}
