/*
 * Exercises RectOffset without the engine by registering small C++ functions under the internal
 * call names it uses. The global environment does this once, before the first test runs, so the
 * wrapper can create its block through Create and read it through the side functions. The wrapper
 * and these functions share a block of four ints, reached through m_Ptr, while two counters record
 * how often blocks are made and freed. The tests cover the field's position, the arithmetic, use
 * after destruction and blocks that belong to someone else.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "managed/engine/RectOffset.h"
#include "testing/TestClasses.h"

namespace VezozEngine
{
    // Lets a test release the block at a chosen moment, while the wrapper itself is still alive.
    struct RectOffsetTestAccess
    {
        static void Destroy(RectOffset& offset) { offset.Destroy(); }
    };
}

// This file's own names: its test program compiles as one unit.
namespace RectOffsetTestsFile
{

using VezozEngine::Rect;
using VezozEngine::RectOffset;

namespace
{
    // The engine's side, as a test double: four ints per record.
    int s_Created = 0;
    // Grows through the whole run and is never reset, so a test saves its value first and checks
    // the difference.
    int s_Destroyed = 0;
    void* Create()
    {
        ++s_Created;
        // The order is left, right, top, bottom. The functions below and the tests index the block
        // by it.
        return new int32_t[4]{0, 0, 0, 0};
    }
    void Destroy(void* p)
    {
        ++s_Destroyed;
        delete[] static_cast<int32_t*>(p);
    }
    // A null object and an object whose block is gone end the same way: the exception is raised
    // before anything is dereferenced.
    int32_t* Sides(mrt::Object* self)
    {
        void* p = self ? static_cast<RectOffset*>(self)->m_Ptr : nullptr;
        if (p == nullptr)
            mrt::Throw<mrt::ArgumentNullException>("_vezoz_self");
        return static_cast<int32_t*>(p);
    }
    int32_t Left(mrt::Object* self) { return Sides(self)[0]; }
    int32_t Right(mrt::Object* self) { return Sides(self)[1]; }
    int32_t Top(mrt::Object* self) { return Sides(self)[2]; }
    int32_t Bottom(mrt::Object* self) { return Sides(self)[3]; }
    int32_t Horizontal(mrt::Object* self) { return Sides(self)[0] + Sides(self)[1]; }
    int32_t Vertical(mrt::Object* self) { return Sides(self)[2] + Sides(self)[3]; }
    // Left and top move the origin, and right and bottom move the far edges. For (10, 20, 100, 50)
    // with sides 1, 2, 3, 4: x = 11, y = 23, width = (10 + 100 - 2) - 11 = 97, height = (20 + 50 -
    // 4) - 23 = 43.
    void Remove(mrt::Object* self, void* in, void* out)
    {
        const int32_t* s = Sides(self);
        Rect r;
        std::memcpy(&r, in, sizeof r);
        const float x = r.m_XMin + s[0], y = r.m_YMin + s[2];
        const Rect result(x, y, (r.m_XMin + r.m_Width - s[1]) - x, (r.m_YMin + r.m_Height - s[3]) - y);
        std::memcpy(out, &result, sizeof result);
    }

    class RectOffsetEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            TestClasses::Register("RectOffsetTests.dll", &VezozEngine::RegisterRectOffsetClasses);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::InternalCreate", &Create);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::InternalDestroy", &Destroy);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::get_left", &Left);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::get_right", &Right);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::get_top", &Top);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::get_bottom", &Bottom);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::get_horizontal", &Horizontal);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::get_vertical", &Vertical);
            mrt::RegisterInternalCall("VezozEngine.RectOffset::Remove_Injected", &Remove);
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new RectOffsetEnvironment);
}

TEST(RectOffset, BlockAddressIsTheFirstField)
{
    mrt::Ref<RectOffset> offset = mrt::New<RectOffset>();
    EXPECT_EQ(reinterpret_cast<char*>(&offset->m_Ptr) - reinterpret_cast<char*>(offset.Get()), 16);
}

TEST(RectOffset, NewOffsetReadsZeroAndRemoveShrinksTheRectangle)
{
    mrt::Ref<RectOffset> offset = mrt::New<RectOffset>();
    EXPECT_EQ(offset->get_left(), 0);
    EXPECT_EQ(offset->get_horizontal(), 0);
    EXPECT_EQ(offset->get_vertical(), 0);
    // Writes straight into the block that Create allocated, so the getters and Remove see the new
    // sides without any setter.
    int32_t* sides = static_cast<int32_t*>(offset->m_Ptr);
    sides[0] = 1;
    sides[1] = 2;
    sides[2] = 3;
    sides[3] = 4;
    EXPECT_TRUE(offset->Remove(Rect(10, 20, 100, 50)).Equals(Rect(11, 23, 97, 43)));
    EXPECT_EQ(offset->ToString()->ToUtf8(), "RectOffset (l:1 r:2 t:3 b:4)");
}

TEST(RectOffset, SideAfterDestroyRaisesForTheSelfParameterAndTheBlockIsFreedOnce)
{
    const int destroyedBefore = s_Destroyed;
    {
        mrt::Ref<RectOffset> offset = mrt::New<RectOffset>();
        VezozEngine::RectOffsetTestAccess::Destroy(*offset);
        EXPECT_EQ(offset->m_Ptr, nullptr);
        try
        {
            offset->get_top();
            FAIL() << "a destroyed offset answered";
        }
        catch (const mrt::ArgumentNullException::Throwable& e)
        {
            EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "_vezoz_self");
        }
        // By now m_Ptr is null, so this second call must not reach the internal call again.
        VezozEngine::RectOffsetTestAccess::Destroy(*offset);
    }
    // Read after the scope closes, so the count also covers whatever happens when the last
    // reference goes.
    EXPECT_EQ(s_Destroyed, destroyedBefore + 1);
}

TEST(RectOffset, BorrowingOffsetLeavesTheBlockToItsOwner)
{
    const int destroyedBefore = s_Destroyed;
    // This block lives on the stack, so a delete[] on it would be invalid. The unchanged counter
    // shows that the borrowing wrapper never asked for one.
    int32_t block[4] = {5, 6, 7, 8};
    {
        mrt::Ref<RectOffset> borrowed = mrt::New<RectOffset>(mrt::Ref<mrt::Object>(mrt::Str(u"style")), static_cast<void*>(block));
        EXPECT_EQ(borrowed->get_bottom(), 8);
    }
    EXPECT_EQ(s_Destroyed, destroyedBefore);
    EXPECT_EQ(block[0], 5);
}

}  // namespace RectOffsetTestsFile
