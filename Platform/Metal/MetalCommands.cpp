// The stand-in's command objects, in this order:
//   helpers: the clock and the recorded-call storage reused between command buffers
//   the GPU timeline
//   queues and command buffers: creation, encoders, enqueue and commit, handlers, recorded calls
//   encoders: the common encoder, render (state, buffers, textures, scissor, depth bias,
//     store actions, draws, patches), compute (buffers, samplers, dispatches) and blit
//   drawables: the layer and its drawables

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalValidation.h"

namespace mtl
{
    namespace
    {
        // Both overloads turn an argument into the 64-bit word that a RecordedCall holds. A
        // pointer is recorded as its address, which identifies the object but does not keep it
        // alive.
        uint64_t Word(const void* p) { return reinterpret_cast<uintptr_t>(p); }
        // Copies the bits of the double instead of converting its value, so 0.5 is recorded as
        // 0x3FE0000000000000 and not as 0. A reader of the recorded call has to copy the word back
        // into a double.
        uint64_t Word(double d)
        {
            uint64_t w;
            std::memcpy(&w, &d, sizeof(w));
            return w;
        }

        // Seconds on the steady clock, which does not jump when the system time is changed, so the
        // end time of a command buffer cannot come before its start. The values are useful as
        // differences, not as dates.
        double Now()
        {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        }
    }

    namespace
    {
        // Recorded-call lists keep their memory from one command buffer to the
        // next, so that steady recording neither grows nor faults in pages.
        struct CallStorage
        {
            std::mutex mutex;
            std::vector<std::vector<RecordedCall>> free;
        };

        CallStorage& GetCallStorage()
        {
            // Allocated once and not destroyed, because command buffers can still be released
            // while static objects are torn down: ~TimelineWorker releases the buffers left in its
            // queue, and their destructors come back here through GiveCallStorage.
            static CallStorage* storage = new CallStorage();
            return *storage;
        }

        // Hands out the list that was returned last. It has no elements but keeps the capacity it
        // grew to earlier. When none is stored the caller gets a new vector, which starts to
        // allocate with its first recorded call.
        std::vector<RecordedCall> TakeCallStorage()
        {
            CallStorage& s = GetCallStorage();
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.free.empty())
                return std::vector<RecordedCall>();
            std::vector<RecordedCall> v = std::move(s.free.back());
            s.free.pop_back();
            return v;
        }

        void GiveCallStorage(std::vector<RecordedCall>& v)
        {
            // A vector without memory is not worth keeping. This also makes a second return
            // harmless: after endEncoding the encoder holds a fresh vector, and its destructor
            // passes that one here again.
            if (v.capacity() == 0)
                return;
            v.clear();
            CallStorage& s = GetCallStorage();
            std::lock_guard<std::mutex> lock(s.mutex);
            // At most eight lists are kept. With eight already stored, v is not moved from; it
            // stays with the caller, empty but with its memory, and frees that when it is
            // destroyed or replaced.
            if (s.free.size() < 8)
                s.free.push_back(std::move(v));
        }
    }

    // ----- The GPU timeline -----

    struct TimelineWorker
    {
        // Guards the queue, the hold state, the running count and the thread's id. Run drops it
        // while a buffer executes, so that handlers can commit further buffers from the timeline
        // thread.
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        // Committed buffers in the order of their commits. Each pointer owns the reference that
        // commit() took, and whoever removes or abandons the entry has to release it.
        std::deque<CommandBuffer*> queue;
        bool held = false;
        // How many buffers may still run while the timeline is held. Run takes one off for each
        // buffer it starts in that state; while the timeline is not held the number has no effect.
        int allowance = 0;
        bool stopping = false;
        // Buffers taken off the queue but not yet finished. It is 0 or 1, since a single thread
        // runs them, and it keeps such a buffer visible to Pending and WaitUntilIdle.
        int running = 0;
        std::thread thread;
        std::thread::id threadId;

        // Stops the thread before touching the queue. A buffer that is already executing is
        // finished first, because join waits for Run to return. The queue can then be read without
        // the mutex, as no other timeline code is using it.
        ~TimelineWorker()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stopping = true;
            }
            wake.notify_all();
            if (thread.joinable())
                thread.join();
            // Whatever the test left held never runs.
            for (CommandBuffer* b : queue)
                b->release();
        }

        // Must be called with the mutex held. An empty queue means no work even when some
        // allowance is left over.
        bool MayRun() const { return !queue.empty() && (!held || allowance > 0); }

        // Takes over the reference that the caller holds for the timeline. The thread is started
        // by the first buffer, so a process that commits nothing has no timeline thread.
        void Submit(CommandBuffer* buffer)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(buffer);
                if (!thread.joinable())
                {
                    // The mutex is still held here, so the new thread blocks at the top of Run
                    // until threadId is stored. A handler that asks OnTimelineThread therefore
                    // finds the right id even for the very first buffer.
                    thread = std::thread([this] { Run(); });
                    threadId = thread.get_id();
                }
            }
            wake.notify_all();
        }

        // The timeline's loop: takes one buffer at a time in commit order, executes and completes
        // it, and drops the timeline's reference. Buffers thus do not overlap, and the effects of
        // one are finished before the next starts.
        void Run()
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;)
            {
                wake.wait(lock, [this] { return stopping || MayRun(); });
                // Stopping is tested before the queue is looked at, so buffers still waiting at
                // shutdown are left for the destructor to release, even if they were free to run.
                if (stopping)
                    return;
                CommandBuffer* buffer = queue.front();
                queue.pop_front();
                if (held)
                    --allowance;
                ++running;
                // Executing without the mutex is needed because handlers run inside Execute and
                // Complete. A handler that commits another buffer reaches Submit, which locks this
                // same mutex and would otherwise block forever.
                lock.unlock();
                buffer->Execute();
                buffer->Complete();
                buffer->release();
                lock.lock();
                // Counted down after the release, so once WaitUntilIdle returns the timeline has
                // also given up its reference to the buffer, which may by then be destroyed.
                --running;
                idle.notify_all();
            }
        }

    };

    namespace
    {
        TimelineWorker& Worker()
        {
            // Created on first use and destroyed at process exit, where its destructor joins the
            // thread.
            static TimelineWorker worker;
            return worker;
        }
    }

    namespace timeline
    {
        // Holds or frees the timeline. A buffer that is already running is not interrupted; the
        // hold affects the next one. The allowance is reset in both directions, so permits left
        // from an earlier hold do not carry over into a new one.
        void SetHeld(bool held)
        {
            TimelineWorker& w = Worker();
            {
                std::lock_guard<std::mutex> lock(w.mutex);
                w.held = held;
                w.allowance = 0;
            }
            w.wake.notify_all();
        }

        // Lets `count` more buffers run while the timeline is held; a negative count stands for as
        // many as are queued at this moment. With three queued, Release(2) runs two and leaves the
        // third waiting, while Release(-1) runs all three. Grants add up across calls.
        void Release(int count)
        {
            TimelineWorker& w = Worker();
            {
                std::lock_guard<std::mutex> lock(w.mutex);
                w.allowance += count < 0 ? int(w.queue.size()) : count;
            }
            w.wake.notify_all();
        }

        // Waits until nothing is running and nothing may run. Buffers kept back by a hold do not
        // count as work, so this can return while Pending() is above zero. It must not be called
        // from a handler: the handler's own buffer is still counted as running.
        void WaitUntilIdle()
        {
            TimelineWorker& w = Worker();
            std::unique_lock<std::mutex> lock(w.mutex);
            w.idle.wait(lock, [&w] { return w.running == 0 && !w.MayRun(); });
        }

        // Counts the buffers waiting, held back or not, and the one being executed. The sum is
        // taken under the mutex, so a buffer moving from the queue to execution is counted exactly
        // once.
        int Pending()
        {
            TimelineWorker& w = Worker();
            std::lock_guard<std::mutex> lock(w.mutex);
            return int(w.queue.size()) + w.running;
        }

        // The waits of CommandBuffer use this to refuse blocking the thread that would have to
        // wake them. Before the first commit there is no thread, and the answer is false for every
        // caller.
        bool OnTimelineThread()
        {
            TimelineWorker& w = Worker();
            std::lock_guard<std::mutex> lock(w.mutex);
            return w.thread.joinable() && std::this_thread::get_id() == w.threadId;
        }
    }

    // ----- Queues and command buffers -----

    CommandQueue::CommandQueue(Device* device) : Object("CommandQueue"), m_Device(device)
    {
        m_Device->retain();
    }

    CommandQueue::~CommandQueue()
    {
        m_Device->release();
    }

    namespace journal
    {
        namespace
        {
            std::mutex s_JournalMutex;
            // Atomic so that Add can test it without taking the mutex. While the journal is off, a
            // call costs this one load and copies nothing.
            std::atomic<bool> s_JournalOn{false};
            std::vector<Entry> s_Journal;
        }

        void SetEnabled(bool enabled)
        {
            s_JournalOn = enabled;
        }

        // Returns a copy made under the mutex, so the caller can walk through it while other
        // threads go on adding entries.
        std::vector<Entry> Entries()
        {
            std::lock_guard<std::mutex> lock(s_JournalMutex);
            return s_Journal;
        }

        void Clear()
        {
            std::lock_guard<std::mutex> lock(s_JournalMutex);
            s_Journal.clear();
        }

        bool Enabled()
        {
            return s_JournalOn.load();
        }

        // Appends one entry with copies of the pass and the calls, since the originals may be
        // changed or moved away right after this returns. The copying is done before the mutex is
        // taken, which keeps the locked part to a single move. Entries from several threads are in
        // the order in which they got the lock.
        void Add(const char* call, const CommandBuffer* buffer, const RenderPassDescriptor* pass, const std::vector<RecordedCall>* calls)
        {
            if (!s_JournalOn.load())
                return;
            Entry e;
            e.call = call;
            // Serials start at 1, so 0 marks an entry that has no command buffer.
            e.commandBuffer = buffer != nullptr ? buffer->serial() : 0;
            if (pass != nullptr)
                e.pass = *pass;
            if (calls != nullptr)
                e.calls = *calls;
            std::lock_guard<std::mutex> lock(s_JournalMutex);
            s_Journal.push_back(std::move(e));
        }
    }

    CommandBuffer* CommandQueue::commandBuffer()
    {
        CommandBuffer* b = new CommandBuffer(this);
        // The creation reference goes to the autorelease pool, so a caller that needs the buffer
        // for longer has to retain it. The timeline takes a reference of its own at commit.
        b->autorelease();
        journal::Add("commandBuffer", b);
        return b;
    }

    // A blit as the GPU runs it, with the resources it holds until then.
    struct CommandBuffer::BlitOp
    {
        // Selects which fields are used and what the two object pointers are cast to in Execute.
        // kMipmaps has a source and no destination.
        enum Kind
        {
            kBufferToBuffer,
            kTextureToTexture,
            kTextureToBuffer,
            kMipmaps,
        } kind;
        // Both pointers own a reference: the encoder retains the objects before storing them here,
        // and the destructor releases them. The application may therefore drop its own references
        // as soon as the blit is encoded.
        Object* source = nullptr;
        Object* destination = nullptr;
        size_t sourceOffset = 0, destinationOffset = 0, size = 0;
        size_t bytesPerRow = 0, bytesPerImage = 0;
        uint32_t sourceSlice = 0, sourceLevel = 0, destinationSlice = 0, destinationLevel = 0;
        Region sourceRegion;
        Origin destinationOrigin;

        ~BlitOp()
        {
            if (source != nullptr)
                source->release();
            if (destination != nullptr)
                destination->release();
        }
    };

    CommandBuffer::CommandBuffer(CommandQueue* queue) : Object("CommandBuffer"), m_Queue(queue)
    {
        static std::atomic<int> s_Serials{0};
        // The counter is shared by the buffers of all queues, so a serial identifies a buffer
        // across the process. The increment comes first, which makes the first serial 1.
        m_Serial = ++s_Serials;
        m_Queue->retain();
    }

    CommandBuffer::~CommandBuffer()
    {
        // The destructor has to stand below the definition of BlitOp, because destroying the
        // operations needs the complete type. Operations and drawables are still present here when
        // the buffer was not run; Complete empties both lists otherwise.
        m_Blits.clear();
        for (Drawable* d : m_Presents)
            d->release();
        GiveCallStorage(m_Calls);
        m_Queue->release();
    }

    // Checks whether a new encoder may start, without changing anything. The callers then take the
    // mutex again to create the encoder, which is why the lock must be released on return. One
    // encoder can be open at a time, since the recorded calls of a buffer are joined encoder by
    // encoder.
    bool CommandBuffer::BeginEncoder(const char* what)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Committed)
        {
            validation::Report("%s on a command buffer that is already committed", what);
            return false;
        }
        if (m_OpenEncoder != nullptr)
        {
            validation::Report("%s while another encoder of the command buffer is open (end it with endEncoding first)", what);
            return false;
        }
        // The limit also keeps the encoder index within 0..254, so it fits the uint8_t that Record
        // stores in each call.
        if (m_EncoderCount >= 255)
        {
            validation::Report("%s: more than 255 encoders on one command buffer", what);
            return false;
        }
        return true;
    }

    // Starts a render pass. The descriptor is checked first, so a refused pass leaves the encoder
    // count and the open encoder as they were. The encoder copies the descriptor and retains its
    // textures, so the caller may reuse or change its own copy afterwards.
    RenderCommandEncoder* CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass)
    {
        const char* call = "renderCommandEncoderWithDescriptor:";
        // Reads one element past the last usable attachment, so the descriptor's array must keep
        // that extra slot. A texture found there shows that the caller counted one attachment too
        // many.
        if (pass.colorAttachments[kMaxColorAttachments].texture != nullptr)
        {
            validation::Report("%s: colour attachment %d is beyond the %d that a render pass has", call, kMaxColorAttachments, kMaxColorAttachments);
            return nullptr;
        }
        // Gathers the colour, depth and stencil attachments, hence the two extra places, so that
        // one loop can check them. An attachment without a texture is allowed and is skipped by
        // the check.
        const RenderPassAttachmentDescriptor* attachments[kMaxColorAttachments + 2];
        for (int i = 0; i < kMaxColorAttachments; ++i)
            attachments[i] = &pass.colorAttachments[i];
        attachments[kMaxColorAttachments] = &pass.depthAttachment;
        attachments[kMaxColorAttachments + 1] = &pass.stencilAttachment;
        for (const RenderPassAttachmentDescriptor* a : attachments)
        {
            if ((a->texture != nullptr && !IsAlive(a->texture)) || (a->resolveTexture != nullptr && !IsAlive(a->resolveTexture)))
            {
                validation::Report("%s: an attachment uses a released texture", call);
                return nullptr;
            }
        }
        if (!BeginEncoder(call))
            return nullptr;
        std::lock_guard<std::mutex> lock(m_Mutex);
        RenderCommandEncoder* e = new RenderCommandEncoder(this, m_EncoderCount++, pass);
        // A plain pointer without a reference. EndEncoder clears it, and an encoder calls that at
        // the latest from its destructor, so the pointer does not outlive the object.
        m_OpenEncoder = e;
        e->autorelease();
        journal::Add(call, this, &pass);
        return e;
    }

    ComputeCommandEncoder* CommandBuffer::computeCommandEncoder()
    {
        if (!BeginEncoder("computeCommandEncoder"))
            return nullptr;
        std::lock_guard<std::mutex> lock(m_Mutex);
        ComputeCommandEncoder* e = new ComputeCommandEncoder(this, m_EncoderCount++);
        m_OpenEncoder = e;
        e->autorelease();
        journal::Add("computeCommandEncoder", this);
        return e;
    }

    BlitCommandEncoder* CommandBuffer::blitCommandEncoder()
    {
        if (!BeginEncoder("blitCommandEncoder"))
            return nullptr;
        std::lock_guard<std::mutex> lock(m_Mutex);
        BlitCommandEncoder* e = new BlitCommandEncoder(this, m_EncoderCount++);
        m_OpenEncoder = e;
        e->autorelease();
        journal::Add("blitCommandEncoder", this);
        return e;
    }

    // Joins the calls of an ended encoder to those of the buffer. Calls of an encoder that is
    // still open are not in m_Calls yet, so recordedCalls shows them after endEncoding.
    void CommandBuffer::EndEncoder(CommandEncoder* encoder, std::vector<RecordedCall>&& calls)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_OpenEncoder == encoder)
            m_OpenEncoder = nullptr;
        // With nothing recorded so far the two vectors change places instead of being copied. The
        // buffer's former vector is then the one given back. A buffer with one encoder thus passes
        // its calls on without copying an element.
        if (m_Calls.empty())
        {
            std::swap(m_Calls, calls);
            GiveCallStorage(calls);
        }
        else
        {
            m_Calls.insert(m_Calls.end(), calls.begin(), calls.end());
            GiveCallStorage(calls);
        }
    }

    void CommandBuffer::enqueue()
    {
        journal::Add("enqueue", this);
        CommandBufferStatus expected = CommandBufferStatusNotEnqueued;
        // Moves the status forward from "not enqueued" and from no other state, so an enqueue
        // after commit cannot set a committed or completed buffer back. The place on the timeline
        // is taken in commit, by Submit.
        m_Status.compare_exchange_strong(expected, CommandBufferStatusEnqueued);
    }

    // Closes the buffer for further encoders, handlers and presents and hands it to the timeline.
    // A second commit is reported and ignored. An open encoder is reported too, but the commit
    // goes ahead.
    void CommandBuffer::commit()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Committed)
            {
                validation::Report("commit of a command buffer that is already committed");
                return;
            }
            if (m_OpenEncoder != nullptr)
                validation::Report("commit while an encoder of the command buffer is open (end it with endEncoding first)");
            m_Committed = true;
            // Has to be set before Submit. The timeline may run the buffer at once, and a later
            // store here would overwrite its "scheduled" or "completed" status and leave the waits
            // below without an end.
            m_Status = CommandBufferStatusCommitted;
        }
        // The mutex is released by now, because Execute locks it on the timeline thread as soon as
        // the buffer is submitted.
        journal::Add("commit", this);
        // Taken before Submit, since the timeline can finish the buffer and release this reference
        // before Submit has even returned.
        retain(); // the timeline's, until completion
        Worker().Submit(this);
    }

    // Blocks until the timeline has started the buffer. Execute changes the status before it calls
    // the scheduled handlers, so those may still be running when this returns. On a held timeline
    // the wait lasts until the buffer is let through.
    void CommandBuffer::waitUntilScheduled()
    {
        if (timeline::OnTimelineThread())
        {
            validation::Report("waitUntilScheduled on the timeline thread");
            return;
        }
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Nothing would ever wake a wait on a buffer that was not submitted, so this is reported
        // and the call returns at once.
        if (!m_Committed)
        {
            validation::Report("waitUntilScheduled on a command buffer that is not committed");
            return;
        }
        journal::Add("waitUntilScheduled", this);
        // The comparison relies on the order of the status values: a buffer that has already
        // completed also counts as scheduled, even if the waiter missed the step between.
        m_Changed.wait(lock, [this] { return m_Status.load() >= CommandBufferStatusScheduled; });
    }

    // Blocks until the buffer has run. Complete sets the status last, so by then the drawables are
    // presented, the completed handlers have returned and the blits have released their resources.
    void CommandBuffer::waitUntilCompleted()
    {
        if (timeline::OnTimelineThread())
        {
            validation::Report("waitUntilCompleted on the timeline thread");
            return;
        }
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Committed)
        {
            validation::Report("waitUntilCompleted on a command buffer that is not committed");
            return;
        }
        journal::Add("waitUntilCompleted", this);
        m_Changed.wait(lock, [this] { return m_Status.load() >= CommandBufferStatusCompleted; });
    }

    // Handlers are called on the timeline thread in the order in which they were added, before the
    // blits of the buffer run. After commit the list may already have been taken by Execute, so a
    // late handler is refused rather than silently lost.
    void CommandBuffer::addScheduledHandler(Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Committed)
        {
            validation::Report("addScheduledHandler: after commit");
            return;
        }
        m_Scheduled.push_back(std::move(handler));
    }

    void CommandBuffer::addCompletedHandler(Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Committed)
        {
            validation::Report("addCompletedHandler: after commit");
            return;
        }
        journal::Add("addCompletedHandler:", this);
        m_Completed.push_back(std::move(handler));
    }

    // Notes the drawable for presentation; Complete presents it once the blits are done. The
    // reference taken here keeps it alive until then, even if the autorelease pool that owned it
    // is drained in the meantime.
    void CommandBuffer::presentDrawable(Drawable* drawable)
    {
        if (!IsAlive(drawable))
        {
            validation::Report("presentDrawable: %s drawable", drawable == nullptr ? "a nil" : "a released");
            return;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Committed)
        {
            validation::Report("presentDrawable: after commit");
            return;
        }
        drawable->retain();
        m_Presents.push_back(drawable);
        journal::Add("presentDrawable:", this);
    }

    bool CommandBuffer::respondsToSelector(const char* selector) const
    {
        return m_Queue->device()->respondsToSelector(selector);
    }

    std::vector<RecordedCall> CommandBuffer::recordedCalls() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }

    namespace
    {
        // 2 x 2 box filter of the levels of textures with one byte per channel.
        bool ByteChannels(PixelFormat f)
        {
            // Averaging byte by byte is valid where each byte is a whole channel. For a format
            // that is not in this list GenerateMips returns and leaves the levels unchanged.
            return f == 1 || f == 10 || f == 11 || f == 30 || f == 31 || f == 70 || f == 71 || f == 80 || f == 81;
        }

        // Fills the levels below the first, slice by slice. Textures without bytes, with other
        // formats or with a depth above 1 are skipped without a report.
        void GenerateMips(Texture& t)
        {
            if (!t.HasBytes() || !ByteChannels(t.pixelFormat()) || t.depth() != 1)
                return;
            const size_t bpp = t.BytesPerPixel();
            for (uint32_t slice = 0; slice < t.SliceCount(); ++slice)
            {
                // Each level is made from the one before it, so the order matters: level 2 reads
                // what this loop has just written to level 1. Level 0 is the input and is not
                // changed.
                for (uint32_t level = 1; level < t.mipmapLevelCount(); ++level)
                {
                    const Size a = t.LevelSize(level - 1);
                    const Size b = t.LevelSize(level);
                    std::vector<uint8_t> src(size_t(a.width) * a.height * bpp), dst(size_t(b.width) * b.height * bpp);
                    Region ra = MakeRegion(0, 0, a.width, a.height);
                    // The last argument gives the direction of the copy: false reads from the
                    // texture into memory, true further down writes memory into the texture.
                    t.CopyRegion(ra, level - 1, slice, src.data(), a.width * bpp, src.size(), false);
                    for (uint32_t y = 0; y < b.height; ++y)
                    {
                        for (uint32_t x = 0; x < b.width; ++x)
                        {
                            for (size_t c = 0; c < bpp; ++c)
                            {
                                unsigned sum = 0;
                                for (uint32_t dy = 0; dy < 2; ++dy)
                                    for (uint32_t dx = 0; dx < 2; ++dx)
                                    {
                                        // The clamp matters when a side is already one texel long.
                                        // Going from 4 x 1 to 2 x 1, dy = 1 would read row 1,
                                        // which does not exist; it reads row 0 again, so each
                                        // texel counts twice and the divisor of 4 stays right.
                                        const uint32_t sx = std::min(a.width - 1, x * 2 + dx);
                                        const uint32_t sy = std::min(a.height - 1, y * 2 + dy);
                                        sum += src[(size_t(sy) * a.width + sx) * bpp + c];
                                    }
                                // Adding 2 rounds to the nearest value, with halves going up:
                                // bytes 1, 0, 1 and 0 give (2 + 2) / 4 = 1 where plain division
                                // would give 0. Four bytes of 255 give 1022 / 4 = 255, so the
                                // result fits a byte.
                                dst[(size_t(y) * b.width + x) * bpp + c] = uint8_t((sum + 2) / 4);
                            }
                        }
                    }
                    Region rb = MakeRegion(0, 0, b.width, b.height);
                    t.CopyRegion(rb, level, slice, dst.data(), b.width * bpp, dst.size(), true);
                }
            }
        }
    }

    // Runs the buffer on the timeline thread: status, scheduled handlers, then the blits in the
    // order they were encoded. Blits are the operations that move data here; render and compute
    // calls exist as recorded calls and have no effect at this point.
    void CommandBuffer::Execute()
    {
        std::vector<Handler> scheduled;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_GpuStart = Now();
            m_Status = CommandBufferStatusScheduled;
            // The handlers are taken out under the mutex and called without it. A handler may call
            // methods of this buffer that lock the same mutex, such as recordedCalls, and would
            // block if it were still held.
            scheduled.swap(m_Scheduled);
        }
        m_Changed.notify_all();
        for (Handler& h : scheduled)
            h(this);
        for (const std::unique_ptr<BlitOp>& op : m_Blits)
        {
            switch (op->kind)
            {
                case BlitOp::kBufferToBuffer:
                {
                    Buffer* s = static_cast<Buffer*>(op->source);
                    Buffer* d = static_cast<Buffer*>(op->destination);
                    // memmove and not memcpy, because source and destination may be overlapping
                    // ranges of one buffer.
                    std::memmove(d->gpuBytes() + op->destinationOffset, s->gpuBytes() + op->sourceOffset, op->size);
                    break;
                }
                case BlitOp::kTextureToTexture:
                {
                    Texture* s = static_cast<Texture*>(op->source);
                    Texture* d = static_cast<Texture*>(op->destination);
                    const Region& r = op->sourceRegion;
                    const size_t row = size_t(r.size.width) * s->BytesPerPixel();
                    // The texels pass through a temporary copy with tightly packed rows: 16 texels
                    // of 4 bytes give rows of 64 bytes. The whole region is read before anything
                    // is written, so a copy within one texture also works when the regions
                    // overlap.
                    std::vector<uint8_t> bytes(row * r.size.height * r.size.depth);
                    s->CopyRegion(r, op->sourceLevel, op->sourceSlice, bytes.data(), row, row * r.size.height, false);
                    Region to;
                    to.origin = op->destinationOrigin;
                    to.size = r.size;
                    d->CopyRegion(to, op->destinationLevel, op->destinationSlice, bytes.data(), row, row * r.size.height, true);
                    break;
                }
                case BlitOp::kTextureToBuffer:
                {
                    Texture* s = static_cast<Texture*>(op->source);
                    Buffer* d = static_cast<Buffer*>(op->destination);
                    s->CopyRegion(op->sourceRegion, op->sourceLevel, op->sourceSlice, d->gpuBytes() + op->destinationOffset, op->bytesPerRow, op->bytesPerImage, false);
                    break;
                }
                case BlitOp::kMipmaps:
                    GenerateMips(*static_cast<Texture*>(op->source));
                    break;
            }
        }
    }

    // Finishes the buffer after Execute: presents its drawables, calls the completed handlers and
    // sets the final status, in this order. As in Execute, the lists are swapped out so that no
    // foreign code runs under the mutex.
    void CommandBuffer::Complete()
    {
        std::vector<Handler> completed;
        std::vector<Drawable*> presents;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_GpuEnd = Now();
            completed.swap(m_Completed);
            presents.swap(m_Presents);
        }
        for (Drawable* d : presents)
        {
            d->present();
            // Balances the retain in presentDrawable. The list was swapped out, so the destructor
            // does not release the drawable a second time.
            d->release();
        }
        for (Handler& h : completed)
            h(this);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The status and the release of the blits' resources share one lock. A thread in
            // waitUntilCompleted tests the status under the same mutex, so when it goes on the
            // buffer no longer holds those textures and buffers.
            m_Status = CommandBufferStatusCompleted;
            m_Blits.clear();
        }
        m_Changed.notify_all();
    }

    // ----- Encoders -----

    CommandEncoder::CommandEncoder(const char* kind, CommandBuffer* buffer, int index) : Object(kind), m_Buffer(buffer), m_Index(index), m_Calls(TakeCallStorage())
    {
        m_Buffer->retain();
    }

    CommandEncoder::~CommandEncoder()
    {
        // An encoder dropped without endEncoding is reported and then ended here. Otherwise the
        // command buffer would keep a pointer to a destroyed encoder and refuse to start another
        // one. The calls it recorded are kept.
        if (!m_Ended)
        {
            validation::Report("a %s was released without endEncoding", kindName());
            m_Buffer->EndEncoder(this, std::move(m_Calls));
        }
        GiveCallStorage(m_Calls);
        m_Buffer->release();
    }

    void CommandEncoder::endEncoding()
    {
        if (m_Ended)
        {
            validation::Report("endEncoding on a %s that already ended", kindName());
            return;
        }
        m_Ended = true;
        // The journal has to copy the calls before EndEncoder, which takes the contents of m_Calls
        // away.
        journal::Add("endEncoding", m_Buffer, nullptr, &m_Calls);
        m_Buffer->EndEncoder(this, std::move(m_Calls));
        // EndEncoder works on m_Calls itself through the reference, so the member can be left
        // holding another list. A fresh vector drops whatever is left and gives the destructor
        // nothing to return.
        m_Calls = std::vector<RecordedCall>();
    }

    // Tells whether the encoder still accepts calls and reports the selector if not; it does not
    // open anything. The recording methods ask this first and leave without a record when it
    // fails.
    bool CommandEncoder::Open(const char* selector)
    {
        if (m_Ended)
        {
            validation::Report("%s on a %s after endEncoding", selector, kindName());
            return false;
        }
        return true;
    }

    namespace
    {
        std::atomic<bool> s_CountOnly{false};
        std::atomic<uint64_t> s_CountedCalls{0};
        // Draws that passed validation, across the process.
        std::atomic<uint64_t> s_DrawCalls{0};
    }

    namespace recording
    {
        void SetCountOnly(bool countOnly) { s_CountOnly.store(countOnly); }
        uint64_t CountedCalls() { return s_CountedCalls.load(); }
        uint64_t DrawCalls() { return s_DrawCalls.load(); }
    }

    // Appends one call that has passed its checks. In count-only mode just the process-wide
    // counter goes up, and the encoder's list stays empty. Arguments beyond kMaxArgs are dropped,
    // the earlier ones are kept in order.
    void CommandEncoder::Record(const char* selector, std::initializer_list<uint64_t> args)
    {
        if (s_CountOnly.load(std::memory_order_relaxed))
        {
            s_CountedCalls.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        RecordedCall call;
        call.selector = selector;
        call.encoder = uint8_t(m_Index);
        for (uint64_t a : args)
        {
            if (call.argCount == RecordedCall::kMaxArgs)
                break;
            call.args[call.argCount++] = a;
        }
        m_Calls.push_back(call);
    }

    // A null object passes, since clearing a binding is allowed. Methods that cannot do without
    // the object have to test for null themselves, as drawIndexedPrimitives does.
    bool CommandEncoder::Alive(const void* object, const char* selector, const char* what)
    {
        if (object != nullptr && !IsAlive(object))
        {
            validation::Report("%s uses a released %s", selector, what);
            return false;
        }
        return true;
    }

    // The maximum is itself a valid index. A constant that is a count has to be passed less one,
    // as setColorStoreAction does with kMaxColorAttachments.
    bool CommandEncoder::CheckIndex(int index, int max, const char* selector, const char* what)
    {
        if (index < 0 || index > max)
        {
            validation::Report("%s: %s index %d is outside 0..%d", selector, what, index, max);
            return false;
        }
        return true;
    }

    // Checks that `length` bytes from `offset` lie within the buffer. A null buffer passes. With
    // length 0 the offset may equal the buffer's length, which is how the binding methods use it.
    bool CommandEncoder::CheckBufferRange(Buffer* buffer, size_t offset, size_t length, const char* selector)
    {
        if (buffer == nullptr)
            return true;
        // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
        // could overflow. In a buffer of 100 bytes, offset 96 leaves 4: a length of 4 passes and 5
        // is refused.
        if (offset > buffer->length() || length > buffer->length() - offset)
        {
            validation::Report("%s: offset %zu + %zu bytes is past the end of a buffer of %zu bytes", selector, offset, length, buffer->length());
            return false;
        }
        return true;
    }

    // Copying the descriptor copies the texture pointers without a reference, so each one is
    // retained here and released in the destructor. CheckDraw reads these textures at every draw
    // and needs them alive until the encoder is gone.
    RenderCommandEncoder::RenderCommandEncoder(CommandBuffer* buffer, int index, const RenderPassDescriptor& pass)
        : CommandEncoder("RenderCommandEncoder", buffer, index), m_Pass(pass)
    {
        for (RenderPassColorAttachmentDescriptor& a : m_Pass.colorAttachments)
        {
            if (a.texture)
                a.texture->retain();
            if (a.resolveTexture)
                a.resolveTexture->retain();
        }
        // Depth and stencil attachments have different types; the casts to their common base let
        // one loop handle both. The list has to match the one in the destructor, or references
        // would leak or be released twice.
        for (RenderPassAttachmentDescriptor* a : {static_cast<RenderPassAttachmentDescriptor*>(&m_Pass.depthAttachment), static_cast<RenderPassAttachmentDescriptor*>(&m_Pass.stencilAttachment)})
        {
            if (a->texture)
                a->texture->retain();
            if (a->resolveTexture)
                a->resolveTexture->retain();
        }
    }

    RenderCommandEncoder::~RenderCommandEncoder()
    {
        if (m_Pipeline != nullptr)
            m_Pipeline->release();
        for (RenderPassColorAttachmentDescriptor& a : m_Pass.colorAttachments)
        {
            if (a.texture)
                a.texture->release();
            if (a.resolveTexture)
                a.resolveTexture->release();
        }
        for (RenderPassAttachmentDescriptor* a : {static_cast<RenderPassAttachmentDescriptor*>(&m_Pass.depthAttachment), static_cast<RenderPassAttachmentDescriptor*>(&m_Pass.stencilAttachment)})
        {
            if (a->texture)
                a->texture->release();
            if (a->resolveTexture)
                a->resolveTexture->release();
        }
    }

    void RenderCommandEncoder::setRenderPipelineState(RenderPipelineState* state)
    {
        const char* sel = "setRenderPipelineState:";
        if (!Open(sel) || !Alive(state, sel, "render pipeline state"))
            return;
        // The new state is retained before the old one is released. When the same state is set
        // again and the encoder holds its last reference, the other order would destroy it.
        // Setting null leaves the encoder without a pipeline, and the next draw is refused.
        if (state != nullptr)
            state->retain();
        if (m_Pipeline != nullptr)
            m_Pipeline->release();
        m_Pipeline = state;
        Record(sel, {Word(state)});
    }

    void RenderCommandEncoder::setDepthStencilState(DepthStencilState* state)
    {
        const char* sel = "setDepthStencilState:";
        if (!Open(sel) || !Alive(state, sel, "depth-stencil state"))
            return;
        // The state is recorded and not kept: unlike the pipeline, no later check of the encoder
        // reads it.
        Record(sel, {Word(state)});
    }

    // Common part of the vertex and fragment setters; the selector passed in tells them apart in
    // reports and in the record. The checks run from left to right and stop at the first failure,
    // so a released buffer is reported before its length would be read.
    void RenderCommandEncoder::SetBufferAt(const char* sel, Buffer* buffer, size_t offset, int index)
    {
        if (!Open(sel) || !Alive(buffer, sel, "buffer") || !CheckIndex(index, kMaxBufferArgumentIndex, sel, "buffer") || !CheckBufferRange(buffer, offset, 0, sel))
            return;
        Record(sel, {Word(buffer), offset, uint64_t(index)});
    }

    void RenderCommandEncoder::setVertexBuffer(Buffer* buffer, size_t offset, int index)
    {
        SetBufferAt("setVertexBuffer:offset:atIndex:", buffer, offset, index);
    }

    void RenderCommandEncoder::setFragmentBuffer(Buffer* buffer, size_t offset, int index)
    {
        SetBufferAt("setFragmentBuffer:offset:atIndex:", buffer, offset, index);
    }

    void RenderCommandEncoder::setVertexBufferOffset(size_t offset, int index)
    {
        const char* sel = "setVertexBufferOffset:atIndex:";
        if (!Open(sel) || !CheckIndex(index, kMaxBufferArgumentIndex, sel, "buffer"))
            return;
        // The encoder does not remember which buffer is bound at an index, so the index is checked
        // and the offset is recorded as given.
        Record(sel, {offset, uint64_t(index)});
    }

    void RenderCommandEncoder::setFragmentBufferOffset(size_t offset, int index)
    {
        const char* sel = "setFragmentBufferOffset:atIndex:";
        if (!Open(sel) || !CheckIndex(index, kMaxBufferArgumentIndex, sel, "buffer"))
            return;
        Record(sel, {offset, uint64_t(index)});
    }

    namespace
    {
        // Checks a run of `length` bindings starting at `location`. The last index used is
        // location + length - 1: with a maximum of 30, location 28 takes three buffers and not
        // four. An empty range needs no arrays. Entries may be null, and their offsets are then
        // ignored.
        bool CheckRange(Buffer* const* buffers, const size_t* offsets, int location, int length, int max, const char* sel)
        {
            if (location < 0 || length < 0 || location + length - 1 > max || (length > 0 && (buffers == nullptr || offsets == nullptr)))
            {
                validation::Report("%s: range %d+%d is outside 0..%d", sel, location, length, max);
                return false;
            }
            for (int i = 0; i < length; ++i)
            {
                if (buffers[i] != nullptr && !IsAlive(buffers[i]))
                {
                    validation::Report("%s uses a released buffer", sel);
                    return false;
                }
                if (buffers[i] != nullptr && offsets[i] > buffers[i]->length())
                {
                    validation::Report("%s: offset %zu + 0 bytes is past the end of a buffer of %zu bytes", sel, offsets[i], buffers[i]->length());
                    return false;
                }
            }
            return true;
        }

        bool CheckTextureRange(Texture* const* textures, int location, int length, int max, const char* sel)
        {
            if (location < 0 || length < 0 || location + length - 1 > max || (length > 0 && textures == nullptr))
            {
                validation::Report("%s: range %d+%d is outside 0..%d", sel, location, length, max);
                return false;
            }
            for (int i = 0; i < length; ++i)
            {
                if (textures[i] != nullptr && !IsAlive(textures[i]))
                {
                    validation::Report("%s uses a released texture", sel);
                    return false;
                }
            }
            return true;
        }
    }

    void RenderCommandEncoder::setVertexBuffers(Buffer* const* buffers, const size_t* offsets, int location, int length)
    {
        const char* sel = "setVertexBuffers:offsets:withRange:";
        if (!Open(sel) || !CheckRange(buffers, offsets, location, length, kMaxBufferArgumentIndex, sel))
            return;
        // A record has room for a few words, so of the arrays the first buffer and the first
        // offset are stored, next to the full range. For an empty range both are 0 and the arrays
        // are not read, as they may be null.
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(buffers[0]) : 0, length > 0 ? offsets[0] : 0});
    }

    void RenderCommandEncoder::setFragmentBuffers(Buffer* const* buffers, const size_t* offsets, int location, int length)
    {
        const char* sel = "setFragmentBuffers:offsets:withRange:";
        if (!Open(sel) || !CheckRange(buffers, offsets, location, length, kMaxBufferArgumentIndex, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(buffers[0]) : 0, length > 0 ? offsets[0] : 0});
    }

    void RenderCommandEncoder::SetTextureAt(const char* sel, Texture* texture, int index)
    {
        if (!Open(sel) || !Alive(texture, sel, "texture") || !CheckIndex(index, kMaxTextureArgumentIndex, sel, "texture"))
            return;
        Record(sel, {Word(texture), uint64_t(index)});
    }

    void RenderCommandEncoder::setVertexTexture(Texture* texture, int index)
    {
        SetTextureAt("setVertexTexture:atIndex:", texture, index);
    }

    void RenderCommandEncoder::setFragmentTexture(Texture* texture, int index)
    {
        SetTextureAt("setFragmentTexture:atIndex:", texture, index);
    }

    void RenderCommandEncoder::setVertexTextures(Texture* const* textures, int location, int length)
    {
        const char* sel = "setVertexTextures:withRange:";
        if (!Open(sel) || !CheckTextureRange(textures, location, length, kMaxTextureArgumentIndex, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(textures[0]) : 0});
    }

    void RenderCommandEncoder::setFragmentTextures(Texture* const* textures, int location, int length)
    {
        const char* sel = "setFragmentTextures:withRange:";
        if (!Open(sel) || !CheckTextureRange(textures, location, length, kMaxTextureArgumentIndex, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(textures[0]) : 0});
    }

    void RenderCommandEncoder::setVertexSamplerState(SamplerState* sampler, int index)
    {
        const char* sel = "setVertexSamplerState:atIndex:";
        if (!Open(sel) || !Alive(sampler, sel, "sampler state") || !CheckIndex(index, kMaxSamplerArgumentIndex, sel, "sampler"))
            return;
        Record(sel, {Word(sampler), uint64_t(index)});
    }

    void RenderCommandEncoder::setFragmentSamplerState(SamplerState* sampler, int index)
    {
        const char* sel = "setFragmentSamplerState:atIndex:";
        if (!Open(sel) || !Alive(sampler, sel, "sampler state") || !CheckIndex(index, kMaxSamplerArgumentIndex, sel, "sampler"))
            return;
        Record(sel, {Word(sampler), uint64_t(index)});
    }

    void RenderCommandEncoder::setViewport(const Viewport& v)
    {
        const char* sel = "setViewport:";
        // The six values are doubles and are stored as bit patterns, unlike the integers of
        // setScissorRect, which are stored by value.
        if (Open(sel))
            Record(sel, {Word(v.originX), Word(v.originY), Word(v.width), Word(v.height), Word(v.znear), Word(v.zfar)});
    }

    void RenderCommandEncoder::setScissorRect(const ScissorRect& r)
    {
        const char* sel = "setScissorRect:";
        if (Open(sel))
            Record(sel, {r.x, r.y, r.width, r.height});
    }

    void RenderCommandEncoder::setCullMode(uint32_t mode)
    {
        if (Open("setCullMode:"))
            Record("setCullMode:", {mode});
    }

    void RenderCommandEncoder::setFrontFacingWinding(uint32_t winding)
    {
        if (Open("setFrontFacingWinding:"))
            Record("setFrontFacingWinding:", {winding});
    }

    void RenderCommandEncoder::setTriangleFillMode(uint32_t mode)
    {
        if (Open("setTriangleFillMode:"))
            Record("setTriangleFillMode:", {mode});
    }

    void RenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
    {
        const char* sel = "setDepthBias:slopeScale:clamp:";
        // A float converts to double without loss, so the record holds the exact value and is
        // decoded in the same way as the viewport's words.
        if (Open(sel))
            Record(sel, {Word(double(bias)), Word(double(slopeScale)), Word(double(clamp))});
    }

    void RenderCommandEncoder::setDepthClipMode(uint32_t mode)
    {
        if (Open("setDepthClipMode:"))
            Record("setDepthClipMode:", {mode});
    }

    void RenderCommandEncoder::setStencilReferenceValue(uint32_t value)
    {
        if (Open("setStencilReferenceValue:"))
            Record("setStencilReferenceValue:", {value});
    }

    void RenderCommandEncoder::setTessellationFactorBuffer(Buffer* buffer, size_t offset, size_t instanceStride)
    {
        const char* sel = "setTessellationFactorBuffer:offset:instanceStride:";
        if (!Open(sel) || !Alive(buffer, sel, "buffer") || !CheckBufferRange(buffer, offset, 0, sel))
            return;
        Record(sel, {Word(buffer), offset, instanceStride});
    }

    void RenderCommandEncoder::setTessellationFactorScale(float scale)
    {
        if (Open("setTessellationFactorScale:"))
            Record("setTessellationFactorScale:", {Word(double(scale))});
    }

    void RenderCommandEncoder::setColorStoreAction(StoreAction action, int index)
    {
        const char* sel = "setColorStoreAction:atIndex:";
        if (!Open(sel) || !CheckIndex(index, kMaxColorAttachments - 1, sel, "colour attachment"))
            return;
        Record(sel, {action, uint64_t(index)});
    }

    void RenderCommandEncoder::setDepthStoreAction(StoreAction action)
    {
        if (Open("setDepthStoreAction:"))
            Record("setDepthStoreAction:", {action});
    }

    void RenderCommandEncoder::setStencilStoreAction(StoreAction action)
    {
        if (Open("setStencilStoreAction:"))
            Record("setStencilStoreAction:", {action});
    }

    // Decides whether a draw may be recorded: the encoder is open, a pipeline is set, and its
    // formats and sample count equal those of the pass. The first difference is reported and the
    // draw is dropped, so neither the draw counter nor the record sees it.
    bool RenderCommandEncoder::CheckDraw(const char* sel)
    {
        if (!Open(sel))
            return false;
        if (m_Pipeline == nullptr)
        {
            validation::Report("%s without a render pipeline state", sel);
            return false;
        }
        uint32_t samples = 0;
        for (int i = 0; i < kMaxColorAttachments; ++i)
        {
            const Texture* t = m_Pass.colorAttachments[i].texture;
            // A slot without a texture demands PixelFormatInvalid, so a pipeline that writes to an
            // attachment the pass does not have is refused as well as one with the wrong format.
            const PixelFormat want = t ? t->pixelFormat() : PixelFormatInvalid;
            if (t != nullptr && samples == 0)
                samples = t->sampleCount();
            if (m_Pipeline->colorPixelFormat(i) != want)
            {
                validation::Report("%s: the pipeline's colour format %u at %d is not the pass's %u", sel, m_Pipeline->colorPixelFormat(i), i, want);
                return false;
            }
        }
        const Texture* depth = m_Pass.depthAttachment.texture;
        const Texture* stencil = m_Pass.stencilAttachment.texture;
        if (m_Pipeline->depthPixelFormat() != (depth ? depth->pixelFormat() : PixelFormatInvalid))
        {
            validation::Report("%s: the pipeline's depth format %u is not the pass's %u", sel, m_Pipeline->depthPixelFormat(), depth ? depth->pixelFormat() : 0);
            return false;
        }
        if (m_Pipeline->stencilPixelFormat() != (stencil ? stencil->pixelFormat() : PixelFormatInvalid))
        {
            validation::Report("%s: the pipeline's stencil format %u is not the pass's %u", sel, m_Pipeline->stencilPixelFormat(), stencil ? stencil->pixelFormat() : 0);
            return false;
        }
        // The sample count comes from the first colour texture, else from depth, else from
        // stencil, and is 1 for a pass without textures. A depth-only pass with 4 samples thus
        // needs a pipeline with 4.
        if (samples == 0)
            samples = depth ? depth->sampleCount() : stencil ? stencil->sampleCount() : 1;
        if (m_Pipeline->sampleCount() != samples)
        {
            validation::Report("%s: the pipeline's sample count %u is not the pass's %u", sel, m_Pipeline->sampleCount(), samples);
            return false;
        }
        return true;
    }

    void RenderCommandEncoder::drawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount, size_t instanceCount)
    {
        const char* sel = "drawPrimitives:vertexStart:vertexCount:instanceCount:";
        if (!CheckDraw(sel))
            return;
        s_DrawCalls.fetch_add(1, std::memory_order_relaxed);
        Record(sel, {type, vertexStart, vertexCount, instanceCount});
    }

    void RenderCommandEncoder::drawPrimitivesIndirect(PrimitiveType type, Buffer* indirectBuffer, size_t indirectBufferOffset)
    {
        const char* sel = "drawPrimitives:indirectBuffer:indirectBufferOffset:";
        // The 16 bytes read at draw time must lie inside the buffer: one of 64 bytes accepts
        // offset 48 but not 49.
        if (!CheckDraw(sel) || !Alive(indirectBuffer, sel, "buffer") || !CheckBufferRange(indirectBuffer, indirectBufferOffset, 16, sel))
            return;
        s_DrawCalls.fetch_add(1, std::memory_order_relaxed);
        Record(sel, {type, Word(indirectBuffer), indirectBufferOffset});
    }

    void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset, size_t instanceCount)
    {
        const char* sel = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:";
        if (!CheckDraw(sel) || !Alive(indexBuffer, sel, "buffer"))
            return;
        if (indexBuffer == nullptr)
        {
            validation::Report("%s without an index buffer", sel);
            return;
        }
        const size_t indexSize = indexType == IndexTypeUInt32 ? 4 : 2;
        // The bound on the count comes first so that the multiplication cannot wrap: 2^40 indices
        // of 4 bytes are 2^42 bytes, well within 64 bits. For 6 indices of 2 bytes at offset 4,
        // the buffer must hold at least 16 bytes.
        if (indexCount > (size_t(1) << 40) || !CheckBufferRange(indexBuffer, indexBufferOffset, indexCount * indexSize, sel))
            return;
        s_DrawCalls.fetch_add(1, std::memory_order_relaxed);
        Record(sel, {type, indexCount, indexType, Word(indexBuffer), indexBufferOffset, instanceCount});
    }

    void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset, Buffer* indirectBuffer, size_t indirectBufferOffset)
    {
        const char* sel = "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:";
        if (!CheckDraw(sel) || !Alive(indexBuffer, sel, "buffer") || !Alive(indirectBuffer, sel, "buffer"))
            return;
        if (indexBuffer == nullptr || indirectBuffer == nullptr)
        {
            validation::Report("%s without an index or indirect buffer", sel);
            return;
        }
        // How many indices are drawn is stated in the indirect buffer and not known while
        // encoding, so for the index buffer just the start is checked. The indirect arguments must
        // fit with their full 20 bytes.
        if (!CheckBufferRange(indexBuffer, indexBufferOffset, 0, sel) || !CheckBufferRange(indirectBuffer, indirectBufferOffset, 20, sel))
            return;
        s_DrawCalls.fetch_add(1, std::memory_order_relaxed);
        Record(sel, {type, indexType, Word(indexBuffer), indexBufferOffset, Word(indirectBuffer), indirectBufferOffset});
    }

    void RenderCommandEncoder::drawPatches(size_t controlPoints, size_t patchStart, size_t patchCount, Buffer* patchIndexBuffer, size_t patchIndexBufferOffset, size_t instanceCount, size_t baseInstance)
    {
        const char* sel = "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:";
        // The index buffer is optional here: a null one passes both checks and is recorded as
        // such.
        if (!CheckDraw(sel) || !Alive(patchIndexBuffer, sel, "buffer") || !CheckBufferRange(patchIndexBuffer, patchIndexBufferOffset, 0, sel))
            return;
        s_DrawCalls.fetch_add(1, std::memory_order_relaxed);
        Record(sel, {controlPoints, patchStart, patchCount, Word(patchIndexBuffer), patchIndexBufferOffset, instanceCount, baseInstance});
    }

    ComputeCommandEncoder::ComputeCommandEncoder(CommandBuffer* buffer, int index) : CommandEncoder("ComputeCommandEncoder", buffer, index) {}

    ComputeCommandEncoder::~ComputeCommandEncoder()
    {
        if (m_Pipeline != nullptr)
            m_Pipeline->release();
    }

    void ComputeCommandEncoder::setComputePipelineState(ComputePipelineState* state)
    {
        const char* sel = "setComputePipelineState:";
        if (!Open(sel) || !Alive(state, sel, "compute pipeline state"))
            return;
        // Same order as for the render pipeline: retain, then release, so that setting the current
        // state again is harmless. The reference is needed because the dispatches ask the pipeline
        // for its thread limit.
        if (state != nullptr)
            state->retain();
        if (m_Pipeline != nullptr)
            m_Pipeline->release();
        m_Pipeline = state;
        Record(sel, {Word(state)});
    }

    void ComputeCommandEncoder::setBuffer(Buffer* buffer, size_t offset, int index)
    {
        const char* sel = "setBuffer:offset:atIndex:";
        if (!Open(sel) || !Alive(buffer, sel, "buffer") || !CheckIndex(index, kMaxBufferArgumentIndex, sel, "buffer") || !CheckBufferRange(buffer, offset, 0, sel))
            return;
        Record(sel, {Word(buffer), offset, uint64_t(index)});
    }

    void ComputeCommandEncoder::setBufferOffset(size_t offset, int index)
    {
        const char* sel = "setBufferOffset:atIndex:";
        if (!Open(sel) || !CheckIndex(index, kMaxBufferArgumentIndex, sel, "buffer"))
            return;
        Record(sel, {offset, uint64_t(index)});
    }

    void ComputeCommandEncoder::setBuffers(Buffer* const* buffers, const size_t* offsets, int location, int length)
    {
        const char* sel = "setBuffers:offsets:withRange:";
        if (!Open(sel) || !CheckRange(buffers, offsets, location, length, kMaxBufferArgumentIndex, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(buffers[0]) : 0, length > 0 ? offsets[0] : 0});
    }

    void ComputeCommandEncoder::setTexture(Texture* texture, int index)
    {
        const char* sel = "setTexture:atIndex:";
        if (!Open(sel) || !Alive(texture, sel, "texture") || !CheckIndex(index, kMaxTextureArgumentIndex, sel, "texture"))
            return;
        Record(sel, {Word(texture), uint64_t(index)});
    }

    void ComputeCommandEncoder::setTextures(Texture* const* textures, int location, int length)
    {
        const char* sel = "setTextures:withRange:";
        if (!Open(sel) || !CheckTextureRange(textures, location, length, kMaxTextureArgumentIndex, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(textures[0]) : 0});
    }

    void ComputeCommandEncoder::setSamplerState(SamplerState* sampler, int index)
    {
        const char* sel = "setSamplerState:atIndex:";
        if (!Open(sel) || !Alive(sampler, sel, "sampler state") || !CheckIndex(index, kMaxSamplerArgumentIndex, sel, "sampler"))
            return;
        Record(sel, {Word(sampler), uint64_t(index)});
    }

    // Shared by the render and compute encoders and therefore a member of their base. Null entries
    // pass, and Alive has already reported a released one, so the loop just returns.
    bool CommandEncoder::CheckSamplerRange(SamplerState* const* samplers, int location, int length, const char* sel)
    {
        if (location < 0 || length < 0 || location + length - 1 > kMaxSamplerArgumentIndex || (length > 0 && samplers == nullptr))
        {
            validation::Report("%s: range %d+%d is outside 0..%d", sel, location, length, kMaxSamplerArgumentIndex);
            return false;
        }
        for (int i = 0; i < length; ++i)
        {
            if (!Alive(samplers[i], sel, "sampler state"))
                return false;
        }
        return true;
    }

    void ComputeCommandEncoder::setSamplerStates(SamplerState* const* samplers, int location, int length)
    {
        const char* sel = "setSamplerStates:withRange:";
        if (!Open(sel) || !CheckSamplerRange(samplers, location, length, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(samplers[0]) : 0});
    }

    void RenderCommandEncoder::setVertexSamplerStates(SamplerState* const* samplers, int location, int length)
    {
        const char* sel = "setVertexSamplerStates:withRange:";
        if (!Open(sel) || !CheckSamplerRange(samplers, location, length, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(samplers[0]) : 0});
    }

    void RenderCommandEncoder::setFragmentSamplerStates(SamplerState* const* samplers, int location, int length)
    {
        const char* sel = "setFragmentSamplerStates:withRange:";
        if (!Open(sel) || !CheckSamplerRange(samplers, location, length, sel))
            return;
        Record(sel, {uint64_t(location), uint64_t(length), length > 0 ? Word(samplers[0]) : 0});
    }

    void ComputeCommandEncoder::setStageInRegion(const Region& r)
    {
        const char* sel = "setStageInRegion:";
        if (Open(sel))
            Record(sel, {r.origin.x, r.origin.y, r.origin.z, r.size.width, r.size.height, r.size.depth});
    }

    void ComputeCommandEncoder::dispatchThreadgroups(const Size& groups, const Size& threads)
    {
        const char* sel = "dispatchThreadgroups:threadsPerThreadgroup:";
        if (!Open(sel))
            return;
        if (m_Pipeline == nullptr)
        {
            validation::Report("%s without a compute pipeline state", sel);
            return;
        }
        // The first factor is widened so that the whole product is computed in 64 bits. A group of
        // 8 x 8 x 1 has 64 threads; a zero in one dimension makes the product 0, which the next
        // test refuses.
        const uint64_t perGroup = uint64_t(threads.width) * threads.height * threads.depth;
        if (perGroup == 0 || perGroup > m_Pipeline->maxTotalThreadsPerThreadgroup())
        {
            validation::Report("%s: %llu threads per threadgroup, the pipeline takes 1..%u", sel, (unsigned long long)perGroup, m_Pipeline->maxTotalThreadsPerThreadgroup());
            return;
        }
        Record(sel, {groups.width, groups.height, groups.depth, threads.width, threads.height, threads.depth});
    }

    void ComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(Buffer* indirectBuffer, size_t offset, const Size& threads)
    {
        const char* sel = "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:";
        if (!Open(sel) || !Alive(indirectBuffer, sel, "buffer"))
            return;
        if (m_Pipeline == nullptr)
        {
            validation::Report("%s without a compute pipeline state", sel);
            return;
        }
        if (indirectBuffer == nullptr)
        {
            validation::Report("%s without an indirect buffer", sel);
            return;
        }
        // The group counts are in the buffer and unknown while encoding, so the check is that
        // their 12 bytes lie inside it.
        if (!CheckBufferRange(indirectBuffer, offset, 12, sel))
            return;
        Record(sel, {Word(indirectBuffer), offset, threads.width, threads.height, threads.depth});
    }

    BlitCommandEncoder::BlitCommandEncoder(CommandBuffer* buffer, int index) : CommandEncoder("BlitCommandEncoder", buffer, index) {}

    BlitCommandEncoder::~BlitCommandEncoder() = default;

    // Checks both ranges now and queues the copy for Execute, so the bytes are read when the
    // timeline runs the buffer and not at this call. Data written to the source before then is
    // what gets copied.
    void BlitCommandEncoder::copyFromBuffer(Buffer* source, size_t sourceOffset, Buffer* destination, size_t destinationOffset, size_t size)
    {
        const char* sel = "copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:";
        if (!Open(sel) || !Alive(source, sel, "buffer") || !Alive(destination, sel, "buffer"))
            return;
        if (source == nullptr || destination == nullptr)
        {
            validation::Report("%s with a nil buffer", sel);
            return;
        }
        if (!CheckBufferRange(source, sourceOffset, size, sel) || !CheckBufferRange(destination, destinationOffset, size, sel))
            return;
        std::unique_ptr<CommandBuffer::BlitOp> op(new CommandBuffer::BlitOp());
        op->kind = CommandBuffer::BlitOp::kBufferToBuffer;
        source->retain();
        destination->retain();
        op->source = source;
        op->destination = destination;
        op->sourceOffset = sourceOffset;
        op->destinationOffset = destinationOffset;
        op->size = size;
        {
            // The encoder adds straight to the command buffer's list, which its mutex guards. This
            // does not depend on Record: in count-only mode the copy is still queued and carried
            // out.
            std::lock_guard<std::mutex> lock(m_Buffer->m_Mutex);
            m_Buffer->m_Blits.push_back(std::move(op));
        }
        Record(sel, {Word(source), sourceOffset, Word(destination), destinationOffset, size});
    }

    void BlitCommandEncoder::copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, const Origin& sourceOrigin, const Size& sourceSize,
        Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel, const Origin& destinationOrigin)
    {
        const char* sel = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:";
        if (!Open(sel) || !Alive(source, sel, "texture") || !Alive(destination, sel, "texture"))
            return;
        if (source == nullptr || destination == nullptr)
        {
            validation::Report("%s with a nil texture", sel);
            return;
        }
        if (source->isFramebufferOnly() || destination->isFramebufferOnly())
        {
            validation::Report("%s with a framebuffer-only texture", sel);
            return;
        }
        // Execute moves the texels as raw bytes with the source's row size, so both textures need
        // the same size per texel. The formats themselves may differ; no conversion takes place.
        if (source->BytesPerPixel() != destination->BytesPerPixel() || source->sampleCount() != destination->sampleCount())
        {
            validation::Report("%s between textures of formats %u and %u", sel, source->pixelFormat(), destination->pixelFormat());
            return;
        }
        Region from;
        from.origin = sourceOrigin;
        from.size = sourceSize;
        Region to;
        to.origin = destinationOrigin;
        // The size is given once, for the source, and the destination region takes it over. Both
        // regions are checked against their own level and slice before anything is queued.
        to.size = sourceSize;
        if (!source->CheckRegion(from, sourceLevel, sourceSlice, sel) || !destination->CheckRegion(to, destinationLevel, destinationSlice, sel))
            return;
        std::unique_ptr<CommandBuffer::BlitOp> op(new CommandBuffer::BlitOp());
        op->kind = CommandBuffer::BlitOp::kTextureToTexture;
        source->retain();
        destination->retain();
        op->source = source;
        op->destination = destination;
        op->sourceRegion = from;
        op->sourceSlice = sourceSlice;
        op->sourceLevel = sourceLevel;
        op->destinationSlice = destinationSlice;
        op->destinationLevel = destinationLevel;
        op->destinationOrigin = destinationOrigin;
        {
            std::lock_guard<std::mutex> lock(m_Buffer->m_Mutex);
            m_Buffer->m_Blits.push_back(std::move(op));
        }
        // The record holds the size of the region but not the two origins; those are kept in the
        // queued operation.
        Record(sel, {Word(source), sourceSlice, sourceLevel, Word(destination), destinationSlice, destinationLevel,
                        sourceSize.width, sourceSize.height, sourceSize.depth});
    }

    void BlitCommandEncoder::copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, const Origin& sourceOrigin, const Size& sourceSize,
        Buffer* destination, size_t destinationOffset, size_t bytesPerRow, size_t bytesPerImage)
    {
        const char* sel = "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:destinationBytesPerRow:destinationBytesPerImage:";
        if (!Open(sel) || !Alive(source, sel, "texture") || !Alive(destination, sel, "buffer"))
            return;
        if (source == nullptr || destination == nullptr)
        {
            validation::Report("%s with a nil texture or buffer", sel);
            return;
        }
        if (source->isFramebufferOnly())
        {
            validation::Report("%s from a framebuffer-only texture", sel);
            return;
        }
        Region from;
        from.origin = sourceOrigin;
        from.size = sourceSize;
        if (!source->CheckRegion(from, sourceLevel, sourceSlice, sel))
            return;
        const size_t rowBytes = size_t(sourceSize.width) * source->BytesPerPixel();
        // Has to come before the extent is computed below: with a height or depth of 0 the
        // unsigned subtraction of 1 would wrap to a huge number.
        if (sourceSize.width == 0 || sourceSize.height == 0 || sourceSize.depth == 0)
        {
            validation::Report("%s: an empty region", sel);
            return;
        }
        // Rows may be padded but must not overlap. bytesPerImage matters from the second depth
        // layer on, so for a depth of 1 its value is not checked.
        if (bytesPerRow < rowBytes || (sourceSize.depth > 1 && bytesPerImage < bytesPerRow * sourceSize.height))
        {
            validation::Report("%s: %zu bytes per row for rows of %zu bytes", sel, bytesPerRow, rowBytes);
            return;
        }
        // The last row needs its texels but no padding after them. A 4 x 3 region of 4-byte texels
        // with 256 bytes per row needs 2 * 256 + 16 = 528 bytes, not 768, so a buffer that ends
        // right after the last texel is accepted.
        const size_t last = size_t(sourceSize.depth - 1) * bytesPerImage + size_t(sourceSize.height - 1) * bytesPerRow + rowBytes;
        if (!CheckBufferRange(destination, destinationOffset, last, sel))
            return;
        std::unique_ptr<CommandBuffer::BlitOp> op(new CommandBuffer::BlitOp());
        op->kind = CommandBuffer::BlitOp::kTextureToBuffer;
        source->retain();
        destination->retain();
        op->source = source;
        op->destination = destination;
        op->sourceRegion = from;
        op->sourceSlice = sourceSlice;
        op->sourceLevel = sourceLevel;
        op->destinationOffset = destinationOffset;
        op->bytesPerRow = bytesPerRow;
        op->bytesPerImage = bytesPerImage;
        {
            std::lock_guard<std::mutex> lock(m_Buffer->m_Mutex);
            m_Buffer->m_Blits.push_back(std::move(op));
        }
        Record(sel, {Word(source), sourceSlice, sourceLevel, Word(destination), destinationOffset, bytesPerRow, bytesPerImage});
    }

    void BlitCommandEncoder::generateMipmapsForTexture(Texture* texture)
    {
        const char* sel = "generateMipmapsForTexture:";
        if (!Open(sel) || !Alive(texture, sel, "texture"))
            return;
        if (texture == nullptr)
        {
            validation::Report("%s with a nil texture", sel);
            return;
        }
        std::unique_ptr<CommandBuffer::BlitOp> op(new CommandBuffer::BlitOp());
        op->kind = CommandBuffer::BlitOp::kMipmaps;
        texture->retain();
        // The texture is both input and output, so the destination stays null and one reference is
        // enough.
        op->source = texture;
        {
            std::lock_guard<std::mutex> lock(m_Buffer->m_Mutex);
            m_Buffer->m_Blits.push_back(std::move(op));
        }
        Record(sel, {Word(texture)});
    }

    // ----- Drawables -----

    Layer::Layer(Device* device, uint32_t width, uint32_t height) : Object("Layer"), m_Device(device), m_Width(width), m_Height(height)
    {
        m_Device->retain();
    }

    Layer::~Layer()
    {
        m_Device->release();
    }

    Layer* Layer::Create(Device* device, uint32_t width, uint32_t height)
    {
        if (!IsAlive(device))
        {
            validation::Report("Layer::Create with %s device", device == nullptr ? "a nil" : "a released");
            return nullptr;
        }
        // The caller owns the new layer's creation reference, as it is not autoreleased. A side of
        // 0 is raised to 1, so drawables always get a texture with at least one texel.
        return new Layer(device, width == 0 ? 1 : width, height == 0 ? 1 : height);
    }

    Device* Layer::device() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Device;
    }

    void Layer::setDevice(Device* device)
    {
        if (!IsAlive(device))
        {
            validation::Report("Layer setDevice: with %s device", device == nullptr ? "a nil" : "a released");
            return;
        }
        // Retained before the old device is released, so setting the same device again cannot
        // destroy it. A drawable that is already out keeps the texture made on the former device.
        device->retain();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Device->release();
        m_Device = device;
    }

    PixelFormat Layer::pixelFormat() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Format;
    }

    void Layer::setPixelFormat(PixelFormat format)
    {
        // A format outside this list is reported and the previous one stays in use.
        if (format != PixelFormatBGRA8Unorm && format != PixelFormatBGRA8Unorm_sRGB && format != PixelFormatBGR10_XR &&
            format != PixelFormatBGR10_XR_sRGB)
        {
            validation::Report("Layer setPixelFormat: format %u is not a drawable format", format);
            return;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Format = format;
    }

    bool Layer::framebufferOnly() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_FramebufferOnly;
    }

    void Layer::setFramebufferOnly(bool framebufferOnly)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_FramebufferOnly = framebufferOnly;
    }

    bool Layer::presentsWithTransaction() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_PresentsWithTransaction;
    }

    void Layer::setPresentsWithTransaction(bool presentsWithTransaction)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_PresentsWithTransaction = presentsWithTransaction;
    }

    bool Layer::drawsAsynchronously() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_DrawsAsynchronously;
    }

    void Layer::setDrawsAsynchronously(bool drawsAsynchronously)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_DrawsAsynchronously = drawsAsynchronously;
    }

    Size Layer::drawableSize() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return {m_Width, m_Height, 1};
    }

    void Layer::setDrawableSize(uint32_t width, uint32_t height)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Width = width == 0 ? 1 : width;
        m_Height = height == 0 ? 1 : height;
    }

    // Returns the same drawable until it is presented or destroyed, then makes a new one. Changes
    // to size, format or device therefore show with the next new drawable: after
    // setDrawableSize(200, 100), a current one of 100 x 100 is still returned until it is
    // presented.
    Drawable* Layer::nextDrawable()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Current != nullptr)
        {
            // Each call gives the caller its own autoreleased reference, so a drawable handed out
            // twice survives the draining of one pool.
            m_Current->retain();
            m_Current->autorelease();
            return m_Current;
        }
        TextureDescriptor d;
        d.pixelFormat = m_Format;
        d.width = m_Width;
        d.height = m_Height;
        d.usage = TextureUsageRenderTarget;
        d.storageMode = StorageModePrivate;
        Texture* texture = new Texture(m_Device, d, nullptr, m_FramebufferOnly);
        // m_Current holds no reference of the layer; the destructor of the drawable clears it. The
        // drawable retains its layer, so an owning pointer here would keep both alive in a cycle.
        m_Current = new Drawable(this, texture);
        // The drawable has taken its own reference, so the one from creating the texture is given
        // up.
        texture->release();
        m_Current->autorelease();
        return m_Current;
    }

    void Layer::Presented(Drawable* drawable)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A drawable that is presented late must not displace a newer one, so the pointer is
        // cleared just for the current drawable. The count goes up in either case.
        if (m_Current == drawable)
            m_Current = nullptr;
        m_Presented += 1;
    }

    Drawable::Drawable(Layer* layer, Texture* texture) : Object("Drawable"), m_Layer(layer), m_Texture(texture)
    {
        m_Layer->retain();
        m_Texture->retain();
    }

    Drawable::~Drawable()
    {
        {
            // The lock has its own scope because releasing the layer below may destroy it together
            // with this mutex, which must not be locked at that time.
            std::lock_guard<std::mutex> lock(m_Layer->m_Mutex);
            if (m_Layer->m_Current == this)
                m_Layer->m_Current = nullptr;
        }
        m_Texture->release();
        m_Layer->release();
    }

    void Drawable::present()
    {
        // The exchange lets one call through, even when two threads present at once. A drawable
        // presented directly and again by a command buffer is thus counted once by the layer.
        if (m_Presented.exchange(true))
            return;
        m_Layer->Presented(this);
    }
}
