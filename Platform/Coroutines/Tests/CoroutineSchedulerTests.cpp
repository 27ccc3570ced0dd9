/*
 * Drives the scheduler by hand with a clock the tests set themselves. Script plays a list of yield
 * functions and logs the clock at each step, so a test reads from steps and disposed when a
 * coroutine ran and whether it was stopped. Fixture owns a fresh Scheduler per test, and its Frame
 * moves the clock before it steps. The last test goes through the process-wide CoroutineScheduler
 * instead, so it attaches a Host and has to detach it again at the end.
 */
#include "Platform/Coroutines/CoroutineScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using corokit::CoroutineHandle;
using corokit::CoroutineScheduler;
using corokit::ICoroutine;
using corokit::Scheduler;

namespace
{
    // A coroutine that plays a list of yields, one per step, and records the
    // clock at each step it takes.
    class Script final : public ICoroutine
    {
    public:
        using Yield = std::function<float()>;
        explicit Script(std::vector<Yield> yields) : m_Yields(std::move(yields)) {}

        bool MoveNext() override
        {
            // The call that ends the script is not logged: a list of 3 yields gives 3 entries in
            // steps and ends on the fourth call.
            if (disposed || m_Next >= m_Yields.size())
                return false;
            // Logged before the yield runs, so a step that throws is counted as well.
            steps.push_back(clock ? *clock : 0.0);
            // The index moves on before the function is called, so a yield that throws is not
            // played again.
            m_Current = m_Yields[m_Next++]();
            return true;
        }
        float get_Current() override { return m_Current; }
        // A count rather than a flag, so that a second Dispose would show up in a test.
        void Dispose() override { ++disposed; }
        void Reset() override { throw std::logic_error("not supported"); }

        std::vector<double> steps;
        int disposed = 0;
        const double* clock = nullptr;

    private:
        std::vector<Yield> m_Yields;
        size_t m_Next = 0;
        float m_Current = 0;
    };

    struct Fixture : ::testing::Test
    {
        double now = 0;
        std::vector<std::string> errors;
        // Declared after now and errors because its two callbacks use them: members are destroyed
        // in reverse order, so the scheduler goes first.
        Scheduler kit{[this] { return now; },
                      [this](std::exception_ptr e) {
                          try
                          {
                              std::rethrow_exception(e);
                          }
                          catch (const std::exception& x)
                          {
                              errors.push_back(x.what());
                          }
                      }};

        std::shared_ptr<Script> Make(std::vector<Script::Yield> yields)
        {
            auto s = std::make_shared<Script>(std::move(yields));
            s->clock = &now;
            return s;
        }
        void Frame(double dt)
        {
            now += dt;
            kit.Step();
        }
        float OneFrame() const { return Scheduler::WaitForOneFrame; }
    };

    using CoroutineSchedulerTests = Fixture;
}

TEST_F(CoroutineSchedulerTests, RunTakesTheFirstStepAtOnceAndOneFrameResumesNextStep)
{
    // Steps fall at 5.0 in Run, then in the first and second frame; the third frame finds the list
    // played out and ends the coroutine.
    auto s = Make({[&] { return OneFrame(); }, [] { return 0.0f; }, [&] { return OneFrame(); }});
    now = 5;
    CoroutineHandle h = kit.Run(s);
    EXPECT_EQ(s->steps, (std::vector<double>{5.0})) << "the first step runs inside Run";
    EXPECT_TRUE(kit.IsRunning(h));

    Frame(0.1);
    Frame(0.1); // a yielded 0 lies in the past: next frame as well
    EXPECT_EQ(s->steps.size(), 3u);
    EXPECT_TRUE(kit.IsRunning(h));
    Frame(0.1);
    EXPECT_FALSE(kit.IsRunning(h)) << "the fourth step ends it";
    Frame(0.1);
    EXPECT_EQ(s->steps.size(), 3u);
    EXPECT_EQ(s->disposed, 0) << "an iterator that ends by itself is not disposed";
}

TEST_F(CoroutineSchedulerTests, AnIteratorEndingInItsFirstStepGivesAFinishedHandle)
{
    // With no yields the first MoveNext returns false, so the entry is gone before Run returns.
    // The handle still carries its id, which is why it is valid but not running.
    auto s = Make({});
    CoroutineHandle h = kit.Run(s);
    EXPECT_TRUE(h.IsValid());
    EXPECT_FALSE(kit.IsRunning(h));
    EXPECT_EQ(kit.RunningCount(), 0);
    EXPECT_THROW(kit.Run(nullptr), std::invalid_argument);
}

TEST_F(CoroutineSchedulerTests, WaitForSecondsResumesOnceTheClockReachesTheTime)
{
    // The first wait resumes at 10 + 1 = 11. The frame steps 0.5 and 0.25 are exact in binary, so
    // the clock lands on 11 without rounding and the equality checks hold.
    now = 10;
    auto s = Make({[&] { return kit.WaitForSeconds(1.0f); }, [&] { return kit.WaitForSeconds(0.0f); }});
    kit.Run(s);
    Frame(0.5);
    Frame(0.25);
    EXPECT_EQ(s->steps.size(), 1u) << "10.75 is before 11";
    Frame(0.25);
    ASSERT_EQ(s->steps.size(), 2u);
    EXPECT_DOUBLE_EQ(s->steps[1], 11.0) << "resumes exactly at the time";
    // The zero wait yielded 11 and the clock still reads 11. A resume time equal to the clock is
    // due, so this step runs the script off its end.
    Frame(0.0);
    EXPECT_EQ(s->steps.size(), 2u) << "the run ended after the zero wait's next step";
    EXPECT_EQ(kit.RunningCount(), 0);
}

TEST_F(CoroutineSchedulerTests, TheClockStandsStillDuringAStep)
{
    // The waits of two coroutines started in one step are measured from the
    // same reading, even when the source moves in between.
    double calls = 0;
    // Each reading moves this clock by 1. Step takes one reading, 1, and both waits give 2; with
    // live readings they would give 3 and 4.
    Scheduler moving([&] { return calls += 1; });
    std::vector<float> yielded;
    struct Twice final : ICoroutine
    {
        Scheduler* k;
        std::vector<float>* out;
        int n = 0;
        bool MoveNext() override
        {
            // The first call happens inside Run, outside a step, where the clock is not held
            // still, so nothing is sampled yet.
            if (n++ == 0)
                return true;
            out->push_back(k->WaitForSeconds(1));
            out->push_back(k->WaitForSeconds(1));
            return n < 3;
        }
        float get_Current() override { return 0; }
        void Dispose() override {}
        void Reset() override {}
    };
    auto t = std::make_shared<Twice>();
    t->k = &moving;
    t->out = &yielded;
    moving.Run(t);
    moving.Step();
    ASSERT_EQ(yielded.size(), 2u);
    EXPECT_EQ(yielded[0], yielded[1]);
}

TEST_F(CoroutineSchedulerTests, WaitUntilDoneResumesTheStepAfterTheOtherEnds)
{
    CoroutineHandle inner;
    auto child = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    auto parent = Make({[&] {
                            inner = kit.Run(child);
                            // The nested Run has already stepped the child, and the scheduler has
                            // made the parent the stepping coroutine again, so the wait is
                            // attached to the parent.
                            return kit.WaitUntilDone(inner);
                        },
                        [&] { return OneFrame(); }});
    // The parent enters the list before its first step starts the child, so each frame checks the
    // parent first. The child steps at 0 and 1 and ends at 2, after the parent's check, which
    // leaves the parent to resume at 3.
    kit.Run(parent);
    ASSERT_TRUE(kit.IsRunning(inner));
    Frame(1); // child: second step
    Frame(1); // child ends; the parent was checked before it in this step
    EXPECT_FALSE(kit.IsRunning(inner));
    EXPECT_EQ(parent->steps.size(), 1u);
    Frame(1);
    EXPECT_EQ(parent->steps, (std::vector<double>{0.0, 3.0}));
}

TEST_F(CoroutineSchedulerTests, WaitUntilDoneOfAStoppedOrFinishedHandleGoesOn)
{
    // The long wait keeps the child from ending by itself, so only StopByTag can release the
    // waiter.
    auto child = Make({[&] { return kit.WaitForSeconds(100); }});
    CoroutineHandle c = kit.Run(child, "child");
    auto waiter = Make({[&] { return kit.WaitUntilDone(c); }, [&] { return kit.WaitUntilDone(CoroutineHandle{}); },
                        [&] { return OneFrame(); }});
    kit.Run(waiter);
    Frame(1);
    EXPECT_EQ(waiter->steps.size(), 1u);
    EXPECT_EQ(kit.StopByTag("child"), 1);
    Frame(1);
    EXPECT_EQ(waiter->steps.size(), 2u) << "a stopped coroutine counts as done";
    Frame(1);
    EXPECT_EQ(waiter->steps.size(), 3u) << "no handle: the next frame";
    // No coroutine is stepping here, so there is no entry to record the wait on and the one-frame
    // value comes back.
    EXPECT_EQ(kit.WaitUntilDone(c), OneFrame()) << "outside a step there is nobody to wait";
}

TEST_F(CoroutineSchedulerTests, StopByTagDisposesEveryCoroutineOfTheTagAndOnlyThose)
{
    auto a = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    auto b = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    auto other = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    auto untagged = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    CoroutineHandle ha = kit.Run(a, "settle");
    CoroutineHandle hb = kit.Run(b, "settle");
    CoroutineHandle ho = kit.Run(other, "scroll");
    kit.Run(untagged);

    EXPECT_EQ(kit.StopByTag("settle"), 2);
    EXPECT_EQ(a->disposed, 1);
    EXPECT_EQ(b->disposed, 1);
    EXPECT_FALSE(kit.IsRunning(ha));
    EXPECT_FALSE(kit.IsRunning(hb));
    EXPECT_TRUE(kit.IsRunning(ho));
    EXPECT_EQ(kit.StopByTag(""), 0) << "the empty tag is not the absence of a tag";

    Frame(1);
    EXPECT_EQ(a->steps.size(), 1u) << "a stopped coroutine takes no further step";
    EXPECT_EQ(other->steps.size(), 2u);
    EXPECT_EQ(untagged->steps.size(), 2u);
    // The stopped entries are no longer found, so the second call disposes nothing again.
    EXPECT_EQ(kit.StopByTag("settle"), 0);
}

TEST_F(CoroutineSchedulerTests, StopByTagFromInsideAStep)
{
    // One coroutine of the tag stops the whole tag, itself included, and a
    // new one is started under the tag in the same step.
    auto later = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    // Started after the stop, so sharing the tag does not get it stopped. The step began with two
    // entries, and this one comes third in the list, beyond the range being walked.
    auto fresh = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }});
    auto stopper = Make({[&] { return OneFrame(); },
                         [&] {
                             kit.StopByTag("fill");
                             kit.Run(fresh, "fill");
                             // This value is not used: the coroutine was stopped during its own
                             // step, so the scheduler does not ask for get_Current.
                             return OneFrame();
                         },
                         [&] { return OneFrame(); }});
    kit.Run(stopper, "fill");
    kit.Run(later, "fill");
    Frame(1);
    EXPECT_EQ(stopper->disposed, 1);
    EXPECT_EQ(later->disposed, 1);
    EXPECT_EQ(later->steps.size(), 1u) << "stopped before its turn in the step";
    EXPECT_EQ(fresh->steps.size(), 1u) << "started in the step: first step in Run, none more this frame";
    EXPECT_EQ(kit.RunningCount(), 1);
    Frame(1);
    // Still the two steps taken before it was stopped, while the new coroutine has moved on to its
    // second.
    EXPECT_EQ(stopper->steps.size(), 2u);
    EXPECT_EQ(fresh->steps.size(), 2u);
}

TEST_F(CoroutineSchedulerTests, AThrowingStepEndsThatCoroutineAndIsReported)
{
    // Script calls its yield functions inside MoveNext, so this exception leaves MoveNext and not
    // get_Current.
    auto bad = Make({[&] { return OneFrame(); }, []() -> float { throw std::runtime_error("broken step"); }});
    auto good = Make({[&] { return OneFrame(); }, [&] { return OneFrame(); }, [&] { return OneFrame(); }});
    CoroutineHandle hb = kit.Run(bad);
    kit.Run(good);
    Frame(1);
    EXPECT_FALSE(kit.IsRunning(hb));
    EXPECT_EQ(errors, (std::vector<std::string>{"broken step"}));
    EXPECT_EQ(good->steps.size(), 2u) << "the others of the step still run";
    // Here the throw happens in the first step, inside Run. The caller sees no exception, only a
    // handle that is no longer running and one more reported error.
    auto badFirst = Make({[]() -> float { throw std::runtime_error("first"); }});
    EXPECT_FALSE(kit.IsRunning(kit.Run(badFirst)));
    EXPECT_EQ(errors.size(), 2u);
}

namespace
{
    struct Host final : corokit::ISchedulerHost
    {
        double now = 0;
        int ensured = 0;
        double Now() override { return now; }
        void EnsureStepping() override { ++ensured; }
        void ReportException(std::exception_ptr) override {}
    };

    // A stand-in for an intrusive reference: counts the holders.
    struct Counted
    {
        std::shared_ptr<Script> script;
        std::shared_ptr<int> holders;
        Counted() = default;
        // The count must not be null here, unlike in a default-made Counted, which holds nothing.
        Counted(std::shared_ptr<Script> s, std::shared_ptr<int> h) : script(std::move(s)), holders(std::move(h)) { ++*holders; }
        Counted(const Counted& o) : script(o.script), holders(o.holders)
        {
            if (holders)
                ++*holders;
        }
        // A move hands the hold over, so the count stays as it is and the source's destructor
        // finds nothing to release.
        Counted(Counted&& o) noexcept : script(std::move(o.script)), holders(std::move(o.holders)) {}
        // Hold's deleter assigns an empty reference through this operator, which is how the kit's
        // hold is given up.
        Counted& operator=(Counted&& o) noexcept
        {
            Release();
            script = std::move(o.script);
            holders = std::move(o.holders);
            return *this;
        }
        ~Counted() { Release(); }
        void Release()
        {
            if (holders)
                --*holders;
            holders.reset();
        }
        Script* Get() const { return script.get(); }
    };
}

TEST(CoroutineSchedulerFacade, RunsOnTheHostsClockAndKeepsTheReferenceWhileRunning)
{
    Host host;
    host.now = 2;
    // The scheduler behind the facade outlives this test while host is a local, hence the
    // SetHost(nullptr) further down.
    CoroutineScheduler::SetHost(&host);
    auto holders = std::make_shared<int>(0);
    CoroutineHandle h;
    {
        // The wait is measured from the host's clock: 2 + 1 = 3, so the step at 2.5 passes it over
        // and the one at 3 ends it.
        auto s = std::make_shared<Script>(std::vector<Script::Yield>{[] { return CoroutineScheduler::WaitForSeconds(1); }});
        s->clock = &host.now;
        h = CoroutineScheduler::Run(Counted(s, holders), "facade");
        EXPECT_EQ(s->steps, (std::vector<double>{2.0}));
    }
    EXPECT_EQ(host.ensured, 1);
    // The temporary Counted is gone by now; the one hold left sits in the deleter made by Hold.
    EXPECT_EQ(*holders, 1) << "the kit holds the reference";
    host.now = 2.5;
    CoroutineScheduler::Step();
    EXPECT_TRUE(CoroutineScheduler::IsRunning(h));
    host.now = 3;
    CoroutineScheduler::Step();
    EXPECT_FALSE(CoroutineScheduler::IsRunning(h));
    // Step drops ended entries when it finishes, which releases the last pointer and runs that
    // deleter.
    EXPECT_EQ(*holders, 0) << "and lets it go once the coroutine ended";
    CoroutineScheduler::SetHost(nullptr);
    EXPECT_EQ(CoroutineScheduler::Instance().LocalTime(), 0.0);
}
