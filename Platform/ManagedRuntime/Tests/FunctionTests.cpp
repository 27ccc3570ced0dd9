#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/ManagedRuntime/Function.h"

// This file's own names: its test program compiles as one unit.
namespace FunctionTestsFile
{

using mrt::Function;

int Twice(int x) { return 2 * x; }

TEST(Function, EmptyFromEveryKindOfNothing)
{
    int (*nullPointer)(int) = nullptr;
    std::function<int(int)> emptyStd;
    struct Case
    {
        const char* what;
        Function<int(int)> f;
    };
    const Case cases[] = {
        {"default", Function<int(int)>()},
        {"nullptr", Function<int(int)>(nullptr)},
        {"null function pointer", Function<int(int)>(nullPointer)},
        {"empty std::function", Function<int(int)>(emptyStd)},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.f) << c.what;
        EXPECT_TRUE(c.f == nullptr) << c.what;
        EXPECT_THROW(c.f(1), std::bad_function_call) << c.what;
    }
    EXPECT_EQ(Function<int(int)>(&Twice)(4), 8);
    EXPECT_EQ(Function<int(int)>(Twice)(3), 6) << "a function named by reference";
    EXPECT_EQ(Function<int(int)>(std::function<int(int)>(Twice))(5), 10);
}

TEST(Function, CopiesCopyTheCallableAndMovesEmptyTheSource)
{
    // A counter in the callable itself: a copy counts on its own, as
    // std::function's copies do.
    Function<int()> counter = [n = 0]() mutable { return ++n; };
    EXPECT_EQ(counter(), 1);
    Function<int()> copy = counter;
    EXPECT_EQ(copy(), 2);
    EXPECT_EQ(copy(), 3);
    EXPECT_EQ(counter(), 2);

    Function<int()> moved = std::move(counter);
    EXPECT_FALSE(counter);
    EXPECT_EQ(moved(), 3);

    moved = nullptr;
    EXPECT_FALSE(moved);
    moved = copy;
    EXPECT_EQ(moved(), 4);
    EXPECT_EQ(copy(), 4);
}

TEST(Function, ArgumentsAndResultsPassAsDeclared)
{
    // A void result discards the callable's; a reference argument is the caller's.
    int calls = 0;
    Function<void(int&)> bump = [&calls](int& x) { ++calls; return ++x; };
    int value = 1;
    bump(value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(calls, 1);

    // A move-only argument moves through.
    Function<size_t(std::string&&)> take = [](std::string&& s) { std::string mine = std::move(s); return mine.size(); };
    std::string text = "four";
    EXPECT_EQ(take(std::move(text)), 4u);

    // The result converts to the declared type.
    Function<double(int)> half = [](int x) { return x / 2; };
    EXPECT_EQ(half(5), 2.0);

    // A callable that throws lets the exception through.
    Function<void()> fails = [] { throw std::runtime_error("boom"); };
    EXPECT_THROW(fails(), std::runtime_error);
}

TEST(Function, DestroysItsCallableOnceWhenReplacedOrGone)
{
    struct Tracker
    {
        std::shared_ptr<int> alive;
        void operator()() const {}
    };
    auto token = std::make_shared<int>(0);
    {
        Function<void()> f = Tracker{token};
        Function<void()> g = f;
        EXPECT_EQ(token.use_count(), 3);
        g = [] {};
        EXPECT_EQ(token.use_count(), 2);
        // Self-assignment keeps the callable (through a second name, which
        // clang does not take for a mistake).
        Function<void()>& same = f;
        f = same;
        EXPECT_EQ(token.use_count(), 2);
        EXPECT_TRUE(f);
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace FunctionTestsFile
