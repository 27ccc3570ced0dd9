/*
 * Keeps the bookkeeping shared by the Metal objects: reference counts, a process-wide set of live
 * addresses, per-thread autorelease pools and a log of validation errors. Constructing an Object
 * enters its address in the set, and the last release takes it out before deleting it, so IsAlive
 * can judge a pointer without reading through it. Autoreleased references wait in the innermost
 * pool of the calling thread until that pool is destroyed. Bundle answers queries about descriptor
 * classes from a fixed table, adjusted by lists of missing and added names. The registry, the log
 * and the bundle each have their own mutex.
 */
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalValidation.h"

namespace mtl
{
    namespace
    {
        // Live objects by address: the validation asks here before it touches one.
        struct Registry
        {
            std::mutex mutex;
            std::unordered_set<const void*> live;
        };

        Registry& GetRegistry()
        {
            static Registry* registry = new Registry(); // outlives every static that may release
            return *registry;
        }

        struct ValidationLog
        {
            std::mutex mutex;
            std::vector<std::string> errors;
            int count = 0;
        };

        ValidationLog& GetLog()
        {
            // Never destroyed, because the exit handler still reads it while the process shuts
            // down.
            static ValidationLog* log = new ValidationLog();
            return *log;
        }

        void PrintValidationAtExit()
        {
            ValidationLog& log = GetLog();
            std::lock_guard<std::mutex> lock(log.mutex);
            std::fprintf(stderr, "Metal stand-in: %d validation error%s\n", log.count, log.count == 1 ? "" : "s");
        }

        std::once_flag g_ExitReport;

        // The pools of a thread, innermost last; what is autoreleased with no
        // pool in place waits for the thread's end.
        struct ThreadPools
        {
            // Holds one reference per entry: an object autoreleased twice is listed twice and
            // released twice.
            std::vector<std::vector<Object*>> stack;
            std::vector<Object*> orphans;
            ~ThreadPools()
            {
                for (Object* o : orphans)
                    o->release();
            }
        };

        ThreadPools& Pools()
        {
            thread_local ThreadPools pools;
            return pools;
        }
    }

    namespace validation
    {
        int ErrorCount()
        {
            ValidationLog& log = GetLog();
            std::lock_guard<std::mutex> lock(log.mutex);
            return log.count;
        }

        std::vector<std::string> Errors()
        {
            ValidationLog& log = GetLog();
            std::lock_guard<std::mutex> lock(log.mutex);
            return log.errors;
        }

        void Reset()
        {
            ValidationLog& log = GetLog();
            std::lock_guard<std::mutex> lock(log.mutex);
            log.errors.clear();
            log.count = 0;
        }

        // Formats before taking the lock, into a fixed buffer, so a text is cut after 511
        // characters. After 1500 reports the count is 1500 while Errors() holds the first 1000
        // texts.
        void Report(const char* format, ...)
        {
            char text[512];
            va_list args;
            va_start(args, format);
            std::vsnprintf(text, sizeof(text), format, args);
            va_end(args);
            ValidationLog& log = GetLog();
            std::lock_guard<std::mutex> lock(log.mutex);
            log.count += 1;
            // Keep the texts of a runaway loop bounded; the count goes on.
            if (log.errors.size() < 1000)
                log.errors.push_back(text);
        }
    }

    Object::Object(const char* kind) : m_Kind(kind)
    {
        // Registered with the first object made, so a process that makes none prints no summary.
        std::call_once(g_ExitReport, [] { std::atexit(PrintValidationAtExit); });
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.live.insert(this);
    }

    // After release() the address is already gone and this erase does nothing. It matters when a
    // derived constructor throws, since then only this destructor runs for the registered address.
    Object::~Object()
    {
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.live.erase(this);
    }

    void Object::retain()
    {
        // Relaxed order is enough, since the caller must already hold a reference that keeps the
        // object alive.
        m_Refs.fetch_add(1, std::memory_order_relaxed);
    }

    void Object::release()
    {
        // fetch_sub answers the count before the decrement, so 1 means this was the last
        // reference. The acquire-release order lets the deleting thread see what other threads
        // wrote before their own releases.
        if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // Leave the registry before the destructor runs, so that nobody
            // takes the object for alive while it is being torn down.
            {
                Registry& r = GetRegistry();
                std::lock_guard<std::mutex> lock(r.mutex);
                r.live.erase(this);
            }
            // The registry lock must be free by now: ~Object takes the same non-recursive mutex,
            // and so does any object released from a derived destructor.
            delete this;
        }
    }

    // Leaves the count as it is: the caller's reference now belongs to the pool, so a caller that
    // wants to keep the object past the drain must retain it.
    Object* Object::autorelease()
    {
        ThreadPools& pools = Pools();
        if (pools.stack.empty())
            pools.orphans.push_back(this);
        else
            pools.stack.back().push_back(this);
        return this;
    }

    std::string Object::label() const
    {
        // Answers a copy made under the lock, so a setLabel on another thread cannot change the
        // text while the caller reads it.
        std::lock_guard<std::mutex> lock(m_LabelMutex);
        return m_Label;
    }

    void Object::setLabel(const std::string& label)
    {
        std::lock_guard<std::mutex> lock(m_LabelMutex);
        m_Label = label;
    }

    int LiveObjectCount()
    {
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        return int(r.live.size());
    }

    // Looks up the address that the Object constructor stored. A pointer to a derived class
    // matches because Object is the sole, first base along its chain; a class that put another
    // base first would not be found.
    bool IsAlive(const void* object)
    {
        if (object == nullptr)
            return false;
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        return r.live.count(object) != 0;
    }

    AutoreleasePool::AutoreleasePool()
    {
        Pools().stack.emplace_back();
    }

    // Takes the last pool of the calling thread, so pools must be destroyed on the thread that
    // made them and in reverse order of creation.
    AutoreleasePool::~AutoreleasePool()
    {
        ThreadPools& pools = Pools();
        // The list is moved out and popped before anything is released, so an object autoreleased
        // by a destructor during the drain goes to the enclosing pool and not into the list being
        // walked.
        std::vector<Object*> drained = std::move(pools.stack.back());
        pools.stack.pop_back();
        // Later autoreleases first, as the platform drains.
        for (auto it = drained.rbegin(); it != drained.rend(); ++it)
            (*it)->release();
    }

    Error::Error(std::string domain, int code, std::string description, std::string failureReason)
        : Object("Error"), m_Domain(std::move(domain)), m_Code(code), m_Description(std::move(description)), m_FailureReason(std::move(failureReason))
    {
    }

    namespace
    {
        // The descriptor classes the framework bundle holds.
        const Class kClasses[] = {
            {"MTLDepthStencilDescriptor"}, {"MTLStencilDescriptor"}, {"MTLRenderPipelineDescriptor"},
            {"MTLComputePipelineDescriptor"}, {"MTLRenderPipelineColorAttachmentDescriptor"}, {"MTLRenderPassDescriptor"},
            {"MTLRenderPassAttachmentDescriptor"}, {"MTLRenderPassColorAttachmentDescriptor"},
            {"MTLRenderPassDepthAttachmentDescriptor"}, {"MTLRenderPassStencilAttachmentDescriptor"}, {"MTLSamplerDescriptor"},
            {"MTLVertexDescriptor"}, {"MTLVertexAttributeDescriptor"}, {"MTLVertexBufferLayoutDescriptor"},
            {"MTLTextureDescriptor"}, {"MTLCompileOptions"}, {"MTLStageInputOutputDescriptor"}, {"MTLHeapDescriptor"},
            {"MTLBufferLayoutDescriptor"}, {"MTLAttributeDescriptor"}, {"MTLCommandBufferDescriptor"},
            {"MTLRenderPassSampleBufferAttachmentDescriptor"},
        };
    }

    Bundle& Bundle::MetalFramework()
    {
        static Bundle* bundle = new Bundle();
        return *bundle;
    }

    // The missing list is asked first, so it can hide a class that the table has. The answer
    // points into the static table and stays valid for the whole process.
    const Class* Bundle::classNamed(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (std::find(m_MissingClasses.begin(), m_MissingClasses.end(), name) != m_MissingClasses.end())
            return nullptr;
        for (const Class& c : kClasses)
        {
            if (std::strcmp(c.name, name) == 0)
                return &c;
        }
        return nullptr;
    }

    // The protocol is only checked for null; a selector listed as missing is missing from every
    // protocol.
    bool Bundle::protocolHasInstanceMethod(const char* protocol, const char* selector) const
    {
        if (protocol == nullptr || selector == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::find(m_MissingMethods.begin(), m_MissingMethods.end(), selector) == m_MissingMethods.end();
    }

    // Anything not listed as "Class.property" counts as present, even a name the class never
    // declared.
    bool Bundle::classHasProperty(const Class* cls, const char* property) const
    {
        if (cls == nullptr || property == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        const std::string key = std::string(cls->name) + "." + property;
        return std::find(m_MissingProperties.begin(), m_MissingProperties.end(), key) == m_MissingProperties.end();
    }

    // The caller must hold m_Mutex. Added methods are checked first, so an installed setter
    // answers even though its property is listed as missing.
    bool Bundle::RespondsLocked(const Class* cls, const char* selector) const
    {
        const std::string method = std::string(cls->name) + "." + selector;
        if (std::find(m_AddedMethods.begin(), m_AddedMethods.end(), method) != m_AddedMethods.end())
            return true;
        // "setName:" is the setter of the property "name".
        const std::string sel = selector;
        // The shortest setter is "setX:", with five characters; "set:" names no property and falls
        // through to true, like every selector that is not a setter.
        if (sel.size() > 4 && sel.compare(0, 3, "set") == 0 && sel.back() == ':')
        {
            // "setStorageMode:" has 15 characters, so 11 are taken from position 3: "StorageMode",
            // which becomes "storageMode".
            std::string property = sel.substr(3, sel.size() - 4);
            property[0] = (char)std::tolower((unsigned char)property[0]);
            const std::string key = std::string(cls->name) + "." + property;
            return std::find(m_MissingProperties.begin(), m_MissingProperties.end(), key) == m_MissingProperties.end();
        }
        return true;
    }

    bool Bundle::classRespondsToSelector(const Class* cls, const char* selector) const
    {
        if (cls == nullptr || selector == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        return RespondsLocked(cls, selector);
    }

    bool Bundle::addMethod(const Class* cls, const char* selector)
    {
        if (cls == nullptr || selector == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Check and insertion share one lock, so two threads cannot both install a selector. With
        // "MTLHeapDescriptor.type" missing, the first addMethod of "setType:" answers true and the
        // second false.
        if (RespondsLocked(cls, selector))
            return false;
        m_AddedMethods.push_back(std::string(cls->name) + "." + selector);
        return true;
    }

    std::vector<std::string> Bundle::addedMethods() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_AddedMethods;
    }

    void Bundle::SetMissingProperties(std::vector<std::string> classDotProperty)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_MissingProperties = std::move(classDotProperty);
        // Added methods take precedence over the missing list, so old ones would hide properties
        // that the new list declares missing.
        m_AddedMethods.clear();
    }

    void Bundle::SetMissingClasses(std::vector<std::string> names)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Replaces the whole list. Class pointers handed out earlier keep working in the other
        // queries, which do not consult it.
        m_MissingClasses = std::move(names);
    }

    void Bundle::SetMissingProtocolMethods(std::vector<std::string> selectors)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_MissingMethods = std::move(selectors);
    }
}
