/*
 * Checks delegates, events, coroutines, the per-frame task queue, delegates made from reflected
 * methods, and the stack. The small classes here record what was called: Counter and g_Static add
 * up arguments, Blinker supplies coroutines, and Scorer supplies methods of differing signatures.
 * Register enters the classes in the runtime's registry, and the fixture calls it before its first
 * test because several tests look methods up by name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

// This file's own names: its test program compiles as one unit.
namespace DelegateTestsFile
{

using namespace mrt;

namespace DelTest {
// Add and AddTwice share a signature but change total by different amounts, so the sum shows which
// of them ran and how often.
class Counter final : public Object
{
    MRT_CLASS(Counter, Object)
    int32_t total = 0;
    void Add(int32_t v) { total += v; }
    void AddTwice(int32_t v) { total += 2 * v; }
    int32_t Get() const { return total; }
};
// Shared by the whole program and not reset by StaticAdd, so a test that reads it must set it to
// zero first.
int32_t g_Static = 0;
void StaticAdd(int32_t v) { g_Static += v; }

class Blinker final : public Object
{
    MRT_CLASS(Blinker, Object)
    int32_t steps = 0;
    // Yields times + 1 items: Blink(2) gives 0, 1 and then null. The counter rises before each
    // numbered yield, so steps shows how far the body has run.
    Enumerator Blink(int32_t times)
    {
        for (int32_t i = 0; i < times; ++i)
        {
            ++steps;
            co_yield BoxValue(i);
        }
        co_yield nullptr;
    }
    // The first MoveNext stops at the yield; the second resumes after it and meets the exception.
    Enumerator Fails()
    {
        co_yield nullptr;
        Throw<InvalidOperationException>("inside the coroutine");
    }
    static void Bind(ClassBuilder<Blinker>& c) { c.Method("Blink", &Blinker::Blink); }
};

// Its methods cover the signatures that CreateDelegate must accept or refuse: instance and static,
// with and without a result, reference and value arguments, and one by-reference parameter.
class Scorer : public Object
{
    MRT_CLASS(Scorer, Object)
public:
    int32_t total = 0;
    void Add(int32_t v) { total += v; }
    int32_t Get() const { return total; }
    Ref<String> Named(Ref<String> s) { return s; }
    void Fail() { Throw<InvalidOperationException>("refused"); }
    // Serves only the refused by-reference case, so no test calls it.
    void Bump(int32_t& v) { ++v; }
    static int32_t Twice(int32_t v) { return 2 * v; }
    static void Bind(ClassBuilder<Scorer>& c)
    {
        c.Method("Add", &Scorer::Add);
        c.Method("Get", &Scorer::Get);
        c.Method("Named", &Scorer::Named);
        c.Method("Fail", &Scorer::Fail);
        c.Method("Bump", &Scorer::Bump);
        c.Method("Twice", &Scorer::Twice);
    }
};

void Register()
{
    // The suite's set-up can run more than once in a process, for example when tests are repeated;
    // the flag keeps the assembly from being added again.
    static bool done = false;
    if (done)
        return;
    done = true;
    Assembly& a = Registry::Get().AddAssembly("DelTest.dll");
    a.Register<Counter>("DelTest", "Counter");
    a.Register<Blinker>("DelTest", "Blinker");
    a.Register<Scorer>("DelTest", "Scorer");
}
} // namespace DelTest

using namespace DelTest;
using Handler = Action<int32_t>;

class DelegateTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Register(); }
};

TEST_F(DelegateTests, EqualityIsByTargetAndMethod)
{
    Ref<Counter> a = New<Counter>();
    Ref<Counter> b = New<Counter>();
    Ref<Handler> aAdd = Handler::Create(a, &Counter::Add);
    // Each unequal case changes one thing against aAdd: the target, the method, the lack of a
    // target, or the length of the invocation list.
    struct Case
    {
        Ref<Handler> other;
        bool equal;
    } cases[] = {
        {Handler::Create(a, &Counter::Add), true},
        {Handler::Create(b, &Counter::Add), false},
        {Handler::Create(a, &Counter::AddTwice), false},
        {Handler::Create(&StaticAdd), false},
        {Handler::Combine(aAdd, aAdd), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aAdd->Equals(c.other.Get()), c.equal);
    // With no target, the function alone decides, so two separately made delegates are equal.
    EXPECT_TRUE(Handler::Create(&StaticAdd)->Equals(Handler::Create(&StaticAdd).Get()));
    auto lambda = Handler::FromCallable([](int32_t) {});
    EXPECT_TRUE(lambda->Equals(lambda.Get()));
    // Two lambdas with the same text are still different callables, so a delegate made from one
    // equals itself but not the other.
    EXPECT_FALSE(lambda->Equals(Handler::FromCallable([](int32_t) {}).Get()));
    EXPECT_EQ(aAdd->Target(), a);
    EXPECT_TRUE(TypeOf<Handler>::Get()->IsSubclassOf(TypeOf<MulticastDelegate>::Get()));
}

TEST_F(DelegateTests, MulticastCombineAndRemove)
{
    Ref<Counter> a = New<Counter>();
    Ref<Handler> add = Handler::Create(a, &Counter::Add);
    Ref<Handler> twice = Handler::Create(a, &Counter::AddTwice);
    // The list is add, twice, add, so invoking with 1 gives 1 + 2 + 1 = 4.
    Ref<Handler> all = Handler::Combine(Handler::Combine(add, twice), add);
    all->Invoke(1);
    EXPECT_EQ(a->total, 4);
    // Removing takes the last occurrence, and a fresh but equal delegate works.
    Ref<Handler> less = Handler::Remove(all, Handler::Create(a, &Counter::Add));
    // What remains is add, twice. Had the first occurrence gone instead, the order would be twice,
    // add, which the next two lines would catch.
    ASSERT_EQ(less->InvocationList().size(), 2u);
    EXPECT_TRUE(less->InvocationList()[0].SameAs(add->InvocationList()[0]));
    EXPECT_TRUE(less->InvocationList()[1].SameAs(twice->InvocationList()[0]));
    // Taking away the only entry gives null, not an empty delegate. An entry that is not in the
    // list leaves the delegate as it was, and null combined with a delegate gives that delegate.
    EXPECT_EQ(Handler::Remove(add, add), nullptr);
    EXPECT_EQ(Handler::Remove(add, twice), add);
    EXPECT_EQ(Handler::Combine(nullptr, add), add);

    EXPECT_EQ(Delegate<int32_t()>::Create(a, &Counter::Get)->Invoke(), a->total) << "the last result is returned";
}

TEST_F(DelegateTests, AnArgumentOutlivesAnEntryThatDropsItsLastOtherHolder)
{
    // The entries share the invocation's own copy of each argument: an entry
    // that lets go of the only other reference leaves it alive for the rest,
    // and an entry taking it by value still gets a copy of its own.
    Ref<Counter> held = New<Counter>();
    held->total = 7;
    WeakRef<Counter> watch = held;
    std::vector<int32_t> seen;
    using Passed = Delegate<void(Ref<Counter>)>;
    // Takes its argument by reference and clears held before reading it, so the read works only if
    // the invocation keeps a reference of its own.
    Ref<Passed> drop = Passed::FromCallable([&](const Ref<Counter>& c) {
        held = nullptr;
        seen.push_back(c->total);
    });
    // Clears its own by-value copy; the second use of keep would fail if that reached the shared
    // argument.
    Ref<Passed> keep = Passed::FromCallable([&](Ref<Counter> c) {
        seen.push_back(c->total);
        c = nullptr;
    });
    // Passes held itself, the very variable that the first entry clears.
    Passed::Combine(Passed::Combine(drop, keep), keep)->Invoke(held);
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 7, 7}));
    EXPECT_FALSE(watch.Lock()) << "freed once the invocation ends";
}

TEST_F(DelegateTests, EventsAddRemoveAndRaise)
{
    Ref<Counter> a = New<Counter>();
    Event<void(int32_t)> changed;
    // An event tests false while it has no handler; the last line of the test finds it false again
    // after both are removed.
    EXPECT_FALSE(changed);
    changed.Invoke(5); // no handlers: nothing happens
    changed += Handler::Create(a, &Counter::Add);
    changed += Handler::Create(&StaticAdd);
    g_Static = 0;
    changed.Invoke(3);
    EXPECT_EQ(a->total, 3);
    EXPECT_EQ(g_Static, 3);
    // A new delegate that equals the added one is enough to remove it, so callers need not keep
    // the original.
    changed -= Handler::Create(a, &Counter::Add);
    changed.Invoke(3);
    EXPECT_EQ(a->total, 3);
    // Only the static handler was left for the second raise: 3 + 3 = 6, while the counter stays at
    // 3.
    EXPECT_EQ(g_Static, 6);
    changed -= Handler::Create(&StaticAdd);
    EXPECT_FALSE(changed);
}

TEST_F(DelegateTests, CoroutineStepsAsAnEnumerator)
{
    Ref<Blinker> b = New<Blinker>();
    Ref<IEnumerator> e = b->Blink(2);
    EXPECT_EQ(b->steps, 0) << "nothing runs before the first MoveNext";
    std::vector<std::string> seen;
    // A coroutine may yield null, so the current item is tested before ToString is called on it.
    while (e->MoveNext())
        seen.push_back(e->get_Current() ? ToUtf8(e->get_Current()->ToString()) : "null");
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "null"}));
    // A finished coroutine keeps answering false instead of starting over.
    EXPECT_FALSE(e->MoveNext());
    EXPECT_THROW(e->Reset(), NotSupportedException::Throwable);

    // Through reflection: the method returns an IEnumerator, stepped by name.
    MethodInfo* m = TypeOf<Blinker>::Get()->FindMethod("Blink", 1);
    // Blink is declared with the type Enumerator, but reflection reports the interface.
    EXPECT_EQ(m->ReturnType(), TypeOf<IEnumerator>::Get());
    int32_t times = 1;
    // Reflection takes the address of each argument's storage, not the value; times must therefore
    // live until the call is made.
    void* args[] = {&times};
    Ref<Exception> exc;
    Ref<Object> it = Invoke(m, b.Get(), args, &exc);
    // Stops the test here on failure, because the lines below call methods on this object.
    ASSERT_TRUE(it);
    MethodInfo* moveNext = TypeOf<IEnumerator>::Get()->FindMethod("MoveNext", 0);
    EXPECT_TRUE(Unbox<bool>(Invoke(moveNext, it.Get(), nullptr, &exc)));
    EXPECT_EQ(Unbox<int32_t>(Invoke(TypeOf<IEnumerator>::Get()->FindMethod("get_Current"), it.Get(), nullptr, &exc)), 0);
}

TEST_F(DelegateTests, CoroutineErrorsAndOwnerDeath)
{
    Ref<Blinker> b = New<Blinker>();
    Ref<IEnumerator> failing = b->Fails();
    EXPECT_TRUE(failing->MoveNext());
    EXPECT_THROW(failing->MoveNext(), InvalidOperationException::Throwable);
    // The exception ended the coroutine: a further step reports the end and does not throw again.
    EXPECT_FALSE(failing->MoveNext());

    Ref<IEnumerator> e = b->Blink(5);
    EXPECT_TRUE(e->MoveNext());
    // Weak, so that watching the object does not keep it alive. The enumerator e is still held
    // below, which makes the check about the coroutine's own hold on it.
    WeakRef<Blinker> watch = b;
    b = nullptr;
    failing = nullptr;
    EXPECT_FALSE(watch.IsAlive()) << "the coroutine does not keep its object alive";
    EXPECT_FALSE(e->MoveNext()) << "and ends instead of running on a dead object";
}

TEST_F(DelegateTests, SynchronizationContextRunsOncePerFrame)
{
    Ref<SynchronizationContext> ctx = New<SynchronizationContext>();
    std::vector<int32_t> order;
    std::vector<std::string> errors;
    ctx->SetExceptionHandler([&](const Ref<Exception>& e) { errors.push_back(ToUtf8(e->GetMessage())); });
    auto push = SendOrPostCallback::FromCallable([&](Ref<Object> state) { order.push_back(Unbox<int32_t>(state)); });
    // Posts from inside a running batch, so 99 must land in the next one.
    auto repost = SendOrPostCallback::FromCallable([&](Ref<Object>) { ctx->Post(push, BoxValue(int32_t(99))); });
    auto fail = SendOrPostCallback::FromCallable([&](Ref<Object>) { Throw<InvalidOperationException>("bad task"); });
    ctx->Post(push, BoxValue(int32_t(1)));
    ctx->Post(repost, nullptr);
    ctx->Post(fail, nullptr);
    ctx->Post(push, BoxValue(int32_t(2)));
    // The count includes the task that threw. The 2 queued after it still runs, so one failure
    // does not stop the batch.
    EXPECT_EQ(ctx->ExecuteTasks(), 4);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(errors, std::vector<std::string>{"bad task"});
    EXPECT_EQ(ctx->PendingCount(), 1) << "posted while running: next frame";
    EXPECT_EQ(ctx->ExecuteTasks(), 1);
    EXPECT_EQ(order.back(), 99);
    // Makes this thread the owner of ctx; without it, Send would only queue the 7.
    SynchronizationContext::SetCurrent(ctx);
    ctx->Send(push, BoxValue(int32_t(7)));
    EXPECT_EQ(order.back(), 7) << "Send on the owning thread runs at once";
    // The thread's reference would outlive the test and keep ctx, whose handler refers to local
    // variables here.
    SynchronizationContext::SetCurrent(nullptr);
}

TEST_F(DelegateTests, DelegatesFromReflectedMethods)
{
    ClassInfo* scorerClass = TypeOf<Scorer>::Get();
    Ref<Scorer> s = New<Scorer>();
    const MethodInfo* add = scorerClass->FindMethod("Add", 1);
    Ref<Handler> bound = CreateDelegate<Handler>(add, s);
    bound->Invoke(3);
    bound->Invoke(4);
    EXPECT_EQ(s->total, 7);
    // Delegates made from the same reflected method compare by target and method, just as those
    // made from member functions do.
    EXPECT_TRUE(bound->Equals(CreateDelegate<Handler>(add, s).Get())) << "same method, same target";
    EXPECT_FALSE(bound->Equals(CreateDelegate<Handler>(add, New<Scorer>()).Get()));
    EXPECT_EQ(GetMethodInfo(bound), add);

    // A static method is bound without a target.
    EXPECT_EQ((CreateDelegate<Delegate<int32_t(int32_t)>>(scorerClass->FindMethod("Twice", 1))->Invoke(21)), 42);
    // The result is 7 because the two calls above left 3 + 4 in the same object.
    EXPECT_EQ(CreateDelegate<Delegate<int32_t()>>(scorerClass->FindMethod("Get", 0), s)->Invoke(), 7);
    const MethodInfo* named = scorerClass->FindMethod("Named", 1);
    EXPECT_EQ(ToUtf8(CreateDelegate<Delegate<Ref<String>(Ref<String>)>>(named, s)->Invoke(Str("x"))), "x");
    // A reference result may be taken as its base class.
    EXPECT_TRUE((CreateDelegate<Delegate<Ref<Object>(Ref<String>)>>(named, s)->Invoke(Str("y"))));
    // The method's exception reaches the caller.
    EXPECT_THROW(CreateDelegate<Action<>>(scorerClass->FindMethod("Fail", 0), s)->Invoke(),
                 InvalidOperationException::Throwable);

    EXPECT_THROW(CreateDelegate<Handler>(nullptr, s), ArgumentNullException::Throwable);
    // Each entry must be refused while the delegate is being made, as none of them invokes it. The
    // lambdas capture nothing, which lets them be stored as plain function pointers. Value types
    // must match exactly: an int64_t parameter is refused for a method that takes int32_t, with no
    // conversion.
    struct Case
    {
        const char* what;
        void (*bind)(ClassInfo*, const Ref<Scorer>&);
    } refused[] = {
        {"instance method without target", [](ClassInfo* c, const Ref<Scorer>&) { CreateDelegate<Handler>(c->FindMethod("Add", 1)); }},
        {"target of another class",
         [](ClassInfo* c, const Ref<Scorer>&) { CreateDelegate<Handler>(c->FindMethod("Add", 1), Str("text")); }},
        {"static method with target",
         [](ClassInfo* c, const Ref<Scorer>& s) { CreateDelegate<Delegate<int32_t(int32_t)>>(c->FindMethod("Twice", 1), s); }},
        {"parameter count", [](ClassInfo* c, const Ref<Scorer>& s) { CreateDelegate<Action<>>(c->FindMethod("Add", 1), s); }},
        {"value of another type",
         [](ClassInfo* c, const Ref<Scorer>& s) { CreateDelegate<Action<int64_t>>(c->FindMethod("Add", 1), s); }},
        {"return type", [](ClassInfo* c, const Ref<Scorer>& s) { CreateDelegate<Handler>(c->FindMethod("Twice", 1), s); }},
        {"base class where the method wants a string",
         [](ClassInfo* c, const Ref<Scorer>& s) { CreateDelegate<Delegate<Ref<String>(Ref<Object>)>>(c->FindMethod("Named", 1), s); }},
        {"by-reference parameter",
         [](ClassInfo* c, const Ref<Scorer>& s) { CreateDelegate<Handler>(c->FindMethod("Bump", 1), s); }},
    };
    for (const Case& c : refused)
        EXPECT_THROW(c.bind(scorerClass, s), ArgumentException::Throwable) << c.what;
}

TEST_F(DelegateTests, MethodOfADelegate)
{
    Ref<Scorer> s = New<Scorer>();
    EXPECT_EQ(GetMethodInfo(Handler::Create(s, &Scorer::Add)), TypeOf<Scorer>::Get()->FindMethod("Add", 1))
        << "a member function finds its registration";
    EXPECT_EQ(GetMethodInfo(Delegate<int32_t()>::Create(s, &Scorer::Get)), TypeOf<Scorer>::Get()->FindMethod("Get", 0));
    // A lambda has no registered method, so the answer is null; asking about a null delegate
    // raises an exception instead.
    EXPECT_EQ(GetMethodInfo(Handler::FromCallable([](int32_t) {})), nullptr);
    EXPECT_THROW(GetMethodInfo(nullptr), NullReferenceException::Throwable);
}

TEST(StackTests, LastInFirstOut)
{
    Ref<Stack> stack = New<Stack>();
    EXPECT_THROW(stack->Pop(), InvalidOperationException::Throwable);
    EXPECT_THROW(stack->Peek(), InvalidOperationException::Throwable);
    stack->Push(BoxValue(int32_t(1)));
    // Null is an ordinary element: it counts towards Count and can be searched for.
    stack->Push(nullptr);
    stack->Push(BoxValue(int32_t(3)));
    EXPECT_EQ(stack->Count(), 3);
    // This is a newly boxed 1, a different object from the one pushed, so comparing by identity
    // would miss it.
    EXPECT_TRUE(stack->Contains(BoxValue(int32_t(1)))) << "compared by Equals";
    EXPECT_TRUE(stack->Contains(nullptr));
    EXPECT_FALSE(stack->Contains(BoxValue(int32_t(2))));
    EXPECT_EQ(Unbox<int32_t>(stack->Peek()), 3);
    EXPECT_EQ(Unbox<int32_t>(stack->Pop()), 3);
    // Null here is the stored element; an empty stack raises an exception, as above.
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(Unbox<int32_t>(stack->Pop()), 1);
    EXPECT_EQ(stack->Count(), 0);
    ClassInfo* klass = CoreLibrary().FindClass("System.Collections", "Stack");
    ASSERT_NE(klass, nullptr);
    EXPECT_FALSE(klass->IsSealed());
}

}  // namespace DelegateTestsFile
