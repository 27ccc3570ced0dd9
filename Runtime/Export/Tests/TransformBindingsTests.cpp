/*
 * Calls the Transform bindings as managed code would, with receiver objects that carry a native
 * address and values passed as raw float arrays. PeerOf builds such a receiver for a native
 * object, and Raised turns a managed exception into text that can be compared. One test follows
 * values and parenting through the bindings; the other covers the calls that must refuse.
 */
#include "Runtime/Export/Transform/TransformBindings.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace TransformBindingsTestsFile
{

namespace
{
    // Stands in for a managed engine object: its first field is the native
    // object's address.
    class BindingPeer final : public mrt::Object
    {
        MRT_CLASS(BindingPeer, mrt::Object)
    public:
        void* m_CachedPtr = nullptr;
    };

    mrt::Ref<mrt::Object> PeerOf(Object* native)
    {
        // Registration has to come before the peer is created, since New needs the class to be
        // known.
        TestClasses::Register("TransformBindingsTest.dll", [](mrt::Assembly& a) { a.Register<BindingPeer>("Tests", "BindingPeer"); });
        mrt::Ref<BindingPeer> peer = mrt::New<BindingPeer>();
        // A null native object is accepted and yields a peer that looks like a destroyed object.
        ScriptingObjectSetCachedPtr(peer.Get(), native);
        return peer;
    }

    // The message of the managed exception the call raised.
    template<class F>
    std::string Raised(F call)
    {
        try
        {
            call();
        }
        catch (const mrt::Exception::Throwable& e)
        {
            mrt::Ref<mrt::String> m = e.Get()->GetMessage();
            return e.Get()->GetClass()->Name() + ":" + (m ? m->ToUtf8() : std::string());
        }
        return "<none>";
    }

    class TransformBindingsTest : public SceneTest
    {
    };
}

TEST_F(TransformBindingsTest, ValuesCrossInTheManagedLayouts)
{
    GameObject* parent = Root("P");
    GameObject* child = MakeObject("C", parent);
    mrt::Ref<mrt::Object> p = PeerOf(&TransformOf(parent));
    mrt::Ref<mrt::Object> c = PeerOf(&TransformOf(child));
    float position[3] = {1, 2, 3};
    TransformBindings::set_position_Injected(p.Get(), position);
    float local[3] = {0, 1, 0};
    TransformBindings::set_localPosition_Injected(c.Get(), local);
    float world[3] = {};
    TransformBindings::get_position_Injected(c.Get(), world);
    // The parent is at (1, 2, 3) and the child's local offset is (0, 1, 0), so the child's world
    // position is (1, 3, 3).
    EXPECT_EQ(world[0], 1.0f);
    EXPECT_EQ(world[1], 3.0f);
    EXPECT_EQ(world[2], 3.0f);
    float matrix[16] = {};
    TransformBindings::get_localToWorldMatrix_Injected(c.Get(), matrix);
    EXPECT_EQ(matrix[12], 1.0f); // column-major: translation in the last column
    EXPECT_EQ(TransformBindings::get_childCount(p.Get()), 1);
    EXPECT_TRUE(TransformBindings::IsChildOf(c.Get(), p.Get()));
    EXPECT_FALSE(TransformBindings::IsChildOf(p.Get(), c.Get()));
    TransformBindings::set_hasChanged(c.Get(), false);
    EXPECT_FALSE(TransformBindings::get_hasChanged(c.Get()));
    // A null parent detaches the child. With the last argument true it keeps its world position,
    // so (1, 3, 3) is still expected.
    TransformBindings::SetParent(c.Get(), nullptr, true);
    EXPECT_EQ(TransformOf(child).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(child).GetPosition(), Vector3f(1, 3, 3));
    // Once detached, the child can no longer be reached through P, so it joins the fixture's list
    // of roots.
    roots.push_back(child);
}

TEST_F(TransformBindingsTest, RefusalsRaiseManagedExceptions)
{
    GameObject* go = Root("G");
    mrt::Ref<mrt::Object> t = PeerOf(&TransformOf(go));
    EXPECT_EQ(Raised([&] { TransformBindings::GetChild(t.Get(), 0); }), "Exception:Transform child out of bounds");
    EXPECT_EQ(Raised([&] { TransformBindings::GetChild(t.Get(), -1); }), "Exception:Transform child out of bounds");
    // A result of 0 from rfind with start 0 means that the text begins with this prefix; the
    // message after it is left open.
    EXPECT_EQ(Raised([&] { TransformBindings::IsChildOf(t.Get(), nullptr); }).rfind("ArgumentNullException:", 0), 0u);
    mrt::Ref<mrt::Object> gone = PeerOf(nullptr);
    EXPECT_EQ(Raised([&] { TransformBindings::get_childCount(gone.Get()); }), "NullReferenceException:");
}

}  // namespace TransformBindingsTestsFile
