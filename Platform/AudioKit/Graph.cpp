// Effect units, their connections and channel groups: the pull graph the
// mixer walks from the output back to the channels.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Platform/AudioKit/KitInternal.h"

namespace audiokit
{
    namespace
    {
        // These callbacks are process-wide and read without a lock. KitFree picks its route when a
        // block is freed, so a change of callbacks while blocks are still held would hand memory
        // from one allocator to the other.
        AllocCallback g_Alloc = nullptr;
        ReallocCallback g_Realloc = nullptr;
        FreeCallback g_Free = nullptr;

        using Guard = std::lock_guard<std::recursive_mutex>;

        // A plain static_cast with no type check. Null stays null, which is why callers such as
        // addInput can cast first and test afterwards.
        DSPImpl* Unit(DSP* d) { return static_cast<DSPImpl*>(d); }
        GroupImpl* Group(ChannelGroup* g) { return static_cast<GroupImpl*>(g); }

        // Walks depth first from a unit down through its inputs. It also answers true when both
        // are the same unit, so callers need no separate test for that. There is no visited set:
        // the recursion ends only because the graph has no loops, and callers use this test to
        // keep it that way.
        bool Reaches(const DSPImpl* from, const DSPImpl* to)
        {
            if (from == to)
                return true;
            for (const ConnectionImpl* c : from->inputs)
                if (Reaches(c->input, to))
                    return true;
            return false;
        }

        void Erase(std::vector<ConnectionImpl*>& list, ConnectionImpl* c) { list.erase(std::remove(list.begin(), list.end(), c), list.end()); }
    }

    Result Memory_Initialize(AllocCallback alloc, ReallocCallback realloc, FreeCallback free, unsigned)
    {
        // Alloc and free must come as a pair or both be null. With only one set, blocks would come
        // from one heap and go back to another.
        if ((alloc == nullptr) != (free == nullptr))
            return kErrInvalidParam;
        g_Alloc = alloc;
        g_Realloc = realloc;
        g_Free = free;
        return kOk;
    }

    void* KitAlloc(size_t bytes, unsigned type)
    {
        // The callback takes an unsigned size, so a larger request would be cut: on a 64-bit build
        // 0x100000010 bytes would turn into a request for 16.
        if (bytes > 0xFFFFFFF0u)
            return nullptr;
        return g_Alloc ? g_Alloc(unsigned(bytes), type) : std::malloc(bytes);
    }

    void KitFree(void* pointer, unsigned type)
    {
        // Null is a no-op here, so empty buffers can be released freely and a custom free callback
        // never receives null.
        if (!pointer)
            return;
        if (g_Free)
            g_Free(pointer, type);
        else
            std::free(pointer);
    }

    void* KitObject::operator new(size_t bytes)
    {
        if (void* p = KitAlloc(bytes, kMemoryObject))
            return p;
        // A throwing operator new may not return null, since the new expression would go on to
        // construct an object there.
        throw std::bad_alloc();
    }

    void KitObject::operator delete(void* pointer) { KitFree(pointer, kMemoryObject); }

    // Grows the block only when the count exceeds the capacity; a smaller count just lowers m_Size
    // and keeps the memory. Growth does not carry the old samples over, so callers must refill the
    // buffer after it.
    bool FloatBuffer::Resize(size_t count)
    {
        if (count > m_Capacity)
        {
            // Keeps the byte count below from wrapping where size_t has 64 bits. Exactly 2^30
            // floats pass this test, but they need 4 GiB, which KitAlloc refuses.
            if (count > (size_t(1) << 30))
                return false;
            float* data = static_cast<float*>(KitAlloc(count * sizeof(float), m_Type));
            if (!data)
                return false;
            // The old block goes only once the new one exists, so a failed Resize leaves data,
            // size and capacity as they were.
            KitFree(m_Data, m_Type);
            m_Data = data;
            m_Capacity = count;
        }
        m_Size = count;
        return true;
    }

    // The old block is released before the copy, so the source must not point into this buffer. A
    // size of zero succeeds and leaves the buffer empty, and a failed allocation leaves it empty
    // too.
    bool ByteBuffer::Assign(const uint8_t* bytes, size_t size)
    {
        if (!Allocate(size))
            return false;
        if (size > 0)
            std::memcpy(m_Data, bytes, size);
        return true;
    }

    bool ByteBuffer::Allocate(size_t size)
    {
        Release();
        if (size == 0)
            return true;
        m_Data = static_cast<uint8_t*>(KitAlloc(size, m_Type));
        if (!m_Data)
            return false;
        m_Size = size;
        return true;
    }

    // Cuts the buffer down to a window of itself without reallocating. With 100 bytes held, offset
    // 40 and size 50 move bytes 40 to 89 to the front and leave m_Size at 50.
    void ByteBuffer::KeepRange(size_t offset, size_t size)
    {
        // Subtracting instead of adding offset and size avoids wraparound, and the middle test
        // ensures that the subtraction cannot go below zero. With 100 bytes, offset 40 and size 70
        // fail because 70 exceeds 60, and the buffer ends up empty.
        if (size == 0 || offset > m_Size || size > m_Size - offset)
        {
            Release();
            return;
        }
        // Source and target can overlap, so this has to be memmove and not memcpy.
        if (offset > 0)
            std::memmove(m_Data, m_Data + offset, size);
        m_Size = size;
    }

    void ByteBuffer::TakeFrom(ByteBuffer& other)
    {
        // Without this test, taking from itself would free the block and lose the data.
        if (&other == this)
            return;
        // Ownership moves over: this buffer's own block goes first, and the other is emptied so
        // that the block is not freed twice.
        Release();
        m_Data = other.m_Data;
        m_Size = other.m_Size;
        other.m_Data = nullptr;
        other.m_Size = 0;
    }

    void ByteBuffer::Release()
    {
        KitFree(m_Data, m_Type);
        m_Data = nullptr;
        m_Size = 0;
    }

    // Graph helpers shared with the system.
    ConnectionImpl* Connect(SystemImpl& s, DSPImpl* output, DSPImpl* input)
    {
        // A connection is recorded in three places: the inputs of the unit that pulls, the outputs
        // of the unit that feeds it, and the system's list, which owns it. No loop or duplicate
        // test happens here; that is up to the callers.
        auto c = std::make_unique<ConnectionImpl>();
        c->input = input;
        c->output = output;
        output->inputs.push_back(c.get());
        input->outputs.push_back(c.get());
        s.connections.push_back(std::move(c));
        return s.connections.back().get();
    }

    void Disconnect(SystemImpl& s, ConnectionImpl* c)
    {
        // Both units must forget the connection before the system's list destroys it. Afterwards
        // every pointer to it is dangling, including one handed out earlier as a DSPConnection.
        Erase(c->output->inputs, c);
        Erase(c->input->outputs, c);
        s.connections.erase(std::remove_if(s.connections.begin(), s.connections.end(), [c](const auto& p) { return p.get() == c; }), s.connections.end());
    }

    void DisconnectOutputs(SystemImpl& s, DSPImpl* d)
    {
        // Disconnect takes the entry out of this same list, so the loop shrinks it by one each
        // time and needs no iterator that could go stale.
        while (!d->outputs.empty())
            Disconnect(s, d->outputs.back());
    }

    void DisconnectInputs(SystemImpl& s, DSPImpl* d)
    {
        while (!d->inputs.empty())
            Disconnect(s, d->inputs.back());
    }

    DSPImpl* MakeUnit(SystemImpl& s, NodeKind kind, const char* name)
    {
        auto u = std::make_unique<DSPImpl>();
        u->system = &s;
        u->kind = kind;
        std::strncpy(u->description.name, name, sizeof(u->description.name) - 1);
        // Callbacks receive only the state, and this pointer leads them back to the unit.
        u->state.instance = u.get();
        s.units.push_back(std::move(u));
        // The list holds unique_ptrs, so the unit's address stays valid when the vector grows.
        return s.units.back().get();
    }

    // A new group is a chain of one: its fader is also its head. Channels and child groups always
    // feed the fader, while the parent pulls from the head, so units inserted later sit between
    // the two. The group has no parent until AttachGroup is called.
    GroupImpl* MakeGroup(SystemImpl& s, const char* name)
    {
        auto g = std::make_unique<GroupImpl>();
        g->system = &s;
        g->name = name ? name : "";
        g->fader = MakeUnit(s, NodeKind::Fader, "ChannelGroup");
        g->fader->group = g.get();
        g->head = g->fader;
        g->fader->headOfGroup = g.get();
        s.groups.push_back(std::move(g));
        return s.groups.back().get();
    }

    // Moves the group's head under `parent` (the master when null).
    void AttachGroup(SystemImpl& s, GroupImpl* g, GroupImpl* parent)
    {
        // Leaving the old parent first means that adding a group to its present parent again does
        // not list it twice.
        if (g->parent)
            g->parent->children.erase(std::remove(g->parent->children.begin(), g->parent->children.end(), g), g->parent->children.end());
        // Only the head's outputs are cut. The rest of the chain and all that feeds the fader move
        // along with it.
        DisconnectOutputs(s, g->head);
        g->parent = parent;
        if (parent)
        {
            parent->children.push_back(g);
            Connect(s, parent->fader, g->head);
        }
    }

    void AttachChannel(SystemImpl& s, ChannelSlot* c, GroupImpl* g)
    {
        // A channel hangs on one group at a time, so its old links go before the new one is made.
        // With a null group it stays unconnected.
        DisconnectOutputs(s, c->head);
        c->group = g;
        if (g)
            Connect(s, g->fader, c->head);
    }

    // Puts `d` at the head of a chain whose head is `head`: it takes over
    // the head's outputs and is fed by the old head.
    Result InsertHead(SystemImpl& s, DSPImpl* head, DSPImpl* d, DSPImpl** newHead, DSPConnection** connection)
    {
        // Only User units can be inserted; faders and other built-in kinds are refused, as is the
        // present head.
        if (d == head || d->kind != NodeKind::User)
            return kErrInvalidParam;
        // Out of wherever it was first.
        std::vector<DSPImpl*> outs;
        for (ConnectionImpl* c : head->outputs)
            outs.push_back(c->output);
        // The receivers were copied above because this call destroys the connections they were
        // read from.
        DisconnectOutputs(s, head);
        DisconnectOutputs(s, d);
        // If the new unit already feeds the head from below, placing it above would close a loop.
        if (Reaches(head, d))
            return kErrInvalidParam;
        // With parent P and fader F, the chain P from F becomes P from A from F after adding A,
        // then P from B from A from F after adding B. The back pointers headOfGroup and
        // headOfChannel are left for the caller to update.
        ConnectionImpl* c = Connect(s, d, head);
        for (DSPImpl* o : outs)
            Connect(s, o, d);
        *newHead = d;
        Put(connection, c);
        return kOk;
    }

    // Unit -------------------------------------------------------------------

    void ReleaseUnit(SystemImpl& s, DSPImpl* d)
    {
        // The release callback runs first, while the unit is still connected and its state is
        // intact.
        if (d->kind == NodeKind::User && d->description.release)
            d->description.release(&d->state);
        // For a User unit this joins its neighbours and passes on any head role. Other kinds are
        // turned away by remove(), so the two calls after it do the cutting for them.
        d->remove();
        DisconnectInputs(s, d);
        DisconnectOutputs(s, d);
        // This destroys the unit, so the caller must not touch it afterwards.
        s.units.erase(std::remove_if(s.units.begin(), s.units.end(), [d](const auto& p) { return p.get() == d; }), s.units.end());
    }

    Result DSP::release()
    {
        DSPImpl* d = Unit(this);
        if (d->kind != NodeKind::User)
            return kErrInvalidParam;
        SystemImpl& s = *d->system;
        // The lock belongs to the system and so outlives the unit destroyed below. It is
        // recursive, which matters because ReleaseUnit calls remove(), and that takes it again.
        Guard g(s.lock);
        if (s.channelCallHook)
            s.channelCallHook(s.channelCallHookData, (std::string("DSP::release ") + d->description.name).c_str(), std::nanf(""));
        // A channel that plays it goes on silent.
        for (auto& slot : s.slots)
            if (slot->used && slot->generator == d)
                slot->generator = nullptr;
        // The slots were cleared first; otherwise they would keep a pointer to a destroyed unit.
        ReleaseUnit(s, d);
        return kOk;
    }

    Result DSP::getSystemObject(System** system)
    {
        return Get(system, Unit(this)->system);
    }

    Result DSP::addInput(DSP* target, DSPConnection** connection)
    {
        DSPImpl* d = Unit(this);
        DSPImpl* t = Unit(target);
        if (!t)
            return kErrInvalidParam;
        Guard g(d->system->lock);
        // Refuses a target that is this unit or is already fed by it, directly or through others.
        // Adding the same valid target twice is accepted and makes a second connection.
        if (Reaches(t, d))
            return kErrInvalidParam; // would feed itself
        ConnectionImpl* c = Connect(*d->system, d, t);
        Put(connection, c);
        return kOk;
    }

    Result DSP::disconnectFrom(DSP* target)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        // Disconnect edits the list, so the loop runs over a copy. A null target matches every
        // connection on both sides.
        for (ConnectionImpl* c : std::vector<ConnectionImpl*>(d->inputs))
            if (!target || c->input == target)
                Disconnect(*d->system, c);
        for (ConnectionImpl* c : std::vector<ConnectionImpl*>(d->outputs))
            if (!target || c->output == target)
                Disconnect(*d->system, c);
        return kOk;
    }

    Result DSP::disconnectAll(bool inputs, bool outputs)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (inputs)
            DisconnectInputs(*d->system, d);
        if (outputs)
            DisconnectOutputs(*d->system, d);
        return kOk;
    }

    // Takes a User unit out and closes the gap: each unit it fed is connected to each unit that
    // fed it. The new connections do not take over the mix of the old ones.
    Result DSP::remove()
    {
        DSPImpl* d = Unit(this);
        if (d->kind != NodeKind::User)
            return kErrInvalidParam;
        SystemImpl& s = *d->system;
        Guard g(s.lock);
        // Both neighbour lists must be saved before the disconnects below empty them.
        std::vector<DSPImpl*> ins, outs;
        for (ConnectionImpl* c : d->inputs)
            ins.push_back(c->input);
        for (ConnectionImpl* c : d->outputs)
            outs.push_back(c->output);
        DisconnectInputs(s, d);
        DisconnectOutputs(s, d);
        // One receiver and two feeders give two connections; with no feeders or no receivers
        // nothing is joined.
        for (DSPImpl* o : outs)
            for (DSPImpl* i : ins)
                Connect(s, o, i);
        // The first input counts as the next unit down the chain. If B sits on A and B is removed,
        // A becomes head; with no input left, the group falls back to its fader and a channel to
        // its source.
        DSPImpl* below = ins.empty() ? nullptr : ins.front();
        if (d->headOfGroup)
        {
            d->headOfGroup->head = below ? below : d->headOfGroup->fader;
            d->headOfGroup->head->headOfGroup = d->headOfGroup;
        }
        if (d->headOfChannel)
        {
            d->headOfChannel->head = below ? below : d->headOfChannel->source;
            d->headOfChannel->head->headOfChannel = d->headOfChannel;
        }
        // Cleared last, because the steps above still read through these pointers.
        d->headOfGroup = nullptr;
        d->headOfChannel = nullptr;
        return kOk;
    }

    Result DSP::getNumInputs(int* count)
    {
        Guard g(Unit(this)->system->lock);
        return Get(count, int(Unit(this)->inputs.size()));
    }

    Result DSP::getNumOutputs(int* count)
    {
        Guard g(Unit(this)->system->lock);
        return Get(count, int(Unit(this)->outputs.size()));
    }

    Result DSP::getInput(int index, DSP** input, DSPConnection** connection)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (index < 0 || index >= int(d->inputs.size()))
            return kErrInvalidParam;
        Put(input, d->inputs[size_t(index)]->input);
        Put(connection, d->inputs[size_t(index)]);
        return kOk;
    }

    Result DSP::getOutput(int index, DSP** output, DSPConnection** connection)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (index < 0 || index >= int(d->outputs.size()))
            return kErrInvalidParam;
        Put(output, d->outputs[size_t(index)]->output);
        Put(connection, d->outputs[size_t(index)]);
        return kOk;
    }

    Result DSP::setActive(bool active)
    {
        Guard g(Unit(this)->system->lock);
        Unit(this)->active = active;
        return kOk;
    }

    Result DSP::getActive(bool* active)
    {
        Guard g(Unit(this)->system->lock);
        return Get(active, Unit(this)->active);
    }

    Result DSP::setBypass(bool bypass)
    {
        Guard g(Unit(this)->system->lock);
        Unit(this)->bypass = bypass;
        return kOk;
    }

    Result DSP::getBypass(bool* bypass)
    {
        Guard g(Unit(this)->system->lock);
        return Get(bypass, Unit(this)->bypass);
    }

    Result DSP::reset()
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        // A unit without a reset callback counts as reset.
        return d->description.reset ? d->description.reset(&d->state) : kOk;
    }

    Result DSP::setParameter(int index, float value)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (index < 0 || index >= int(d->parameters.size()))
            return kErrInvalidParam;
        const DSPParameterDesc& p = d->description.parameters[index];
        // The clamped value is stored and also passed to the callback: with a range of 0 to 1, 1.5
        // becomes 1. An error from the callback is returned, but the stored value stays.
        d->parameters[size_t(index)] = std::clamp(value, p.min, p.max);
        return d->description.setParameter ? d->description.setParameter(&d->state, index, d->parameters[size_t(index)]) : kOk;
    }

    Result DSP::getParameter(int index, float* value, char* valueText, int valueTextLength)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (index < 0 || index >= int(d->parameters.size()))
            return kErrInvalidParam;
        // The stored value is the default answer, and the callback may replace it and fill the
        // text. It gets a 32-byte buffer and must stay within it. If it fails, the caller's
        // outputs are left untouched.
        float v = d->parameters[size_t(index)];
        char text[32] = "";
        if (d->description.getParameter)
            if (const Result r = d->description.getParameter(&d->state, index, &v, text); r != kOk)
                return r;
        Put(value, v);
        if (valueText && valueTextLength > 0)
        {
            // A length of 8 gives at most 7 characters and a terminator, which is written by hand
            // because strncpy adds none when it cuts.
            std::strncpy(valueText, text, size_t(valueTextLength) - 1);
            valueText[valueTextLength - 1] = 0;
        }
        return kOk;
    }

    Result DSP::getNumParameters(int* count)
    {
        Guard g(Unit(this)->system->lock);
        return Get(count, int(Unit(this)->parameters.size()));
    }

    Result DSP::getParameterInfo(int index, char* name, char* label, char* description, int descriptionLength, float* min, float* max)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (index < 0 || index >= int(d->parameters.size()))
            return kErrInvalidParam;
        const DSPParameterDesc& p = d->description.parameters[index];
        // Name and label are copied as whole arrays, so the caller's buffers must be at least that
        // large. Only the description has a length to respect.
        if (name)
            std::memcpy(name, p.name, sizeof(p.name));
        if (label)
            std::memcpy(label, p.label, sizeof(p.label));
        if (description && descriptionLength > 0)
        {
            std::strncpy(description, p.description ? p.description : "", size_t(descriptionLength) - 1);
            description[descriptionLength - 1] = 0;
        }
        Put(min, p.min);
        Put(max, p.max);
        return kOk;
    }

    Result DSP::getInfo(char* name, unsigned* version, int* channels, int* configWidth, int* configHeight)
    {
        DSPImpl* d = Unit(this);
        Guard g(d->system->lock);
        if (name)
        {
            // Copies the full array whatever the length of the text, so the caller's buffer must
            // hold all of it.
            std::memcpy(name, d->description.name, sizeof(d->description.name));
            name[sizeof(d->description.name) - 1] = 0;
        }
        Put(version, 0x00010000);
        Put(channels, d->description.channels);
        Put(configWidth, 0);
        Put(configHeight, 0);
        return kOk;
    }

    Result DSP::setUserData(void* userData)
    {
        Guard g(Unit(this)->system->lock);
        Unit(this)->userData = userData;
        return kOk;
    }

    Result DSP::getUserData(void** userData)
    {
        Guard g(Unit(this)->system->lock);
        return Get(userData, Unit(this)->userData);
    }

    Result DSPConnection::setMix(float volume)
    {
        ConnectionImpl* c = static_cast<ConnectionImpl*>(this);
        // A connection has no lock of its own; it reaches the system's through the unit it feeds.
        // The mix is stored without any range check.
        Guard g(c->output->system->lock);
        c->mix = volume;
        return kOk;
    }

    Result DSPConnection::getMix(float* volume)
    {
        if (!volume)
            return kErrInvalidParam;
        ConnectionImpl* c = static_cast<ConnectionImpl*>(this);
        Guard g(c->output->system->lock);
        *volume = c->mix;
        return kOk;
    }

    Result DSPConnection::getInput(DSP** input)
    {
        return Get(input, static_cast<ConnectionImpl*>(this)->input);
    }

    Result DSPConnection::getOutput(DSP** output)
    {
        return Get(output, static_cast<ConnectionImpl*>(this)->output);
    }

    // Channel groups ---------------------------------------------------------

    Result ChannelGroup::release()
    {
        GroupImpl* grp = Group(this);
        SystemImpl& s = *grp->system;
        Guard g(s.lock);
        // The master takes in what other groups leave behind, so it cannot be released this way.
        if (grp == s.master)
            return kErrInvalidParam;
        if (s.channelCallHook)
            s.channelCallHook(s.channelCallHookData, ("ChannelGroup::release " + grp->name).c_str(), std::nanf(""));
        // What it carried goes to the master.
        for (GroupImpl* child : std::vector<GroupImpl*>(grp->children))
            AttachGroup(s, child, s.master);
        // Moving every used slot, ended ones too, leaves none pointing at the group once it is
        // destroyed.
        for (auto& slot : s.slots)
            if (slot->used && slot->group == grp)
                AttachChannel(s, slot.get(), s.master);
        // Takes the group out of its parent's children and cuts the head's outputs, so nothing
        // above still refers to it.
        AttachGroup(s, grp, nullptr);
        // Units the group's chain holds are the caller's; only the fader goes.
        DSPImpl* fader = grp->fader;
        // The head unit survives the group. Without this, a later remove() on it would write into
        // a destroyed group.
        if (grp->head != fader)
            grp->head->headOfGroup = nullptr;
        ReleaseUnit(s, fader);
        s.groups.erase(std::remove_if(s.groups.begin(), s.groups.end(), [grp](const auto& p) { return p.get() == grp; }), s.groups.end());
        return kOk;
    }

    Result ChannelGroup::getSystemObject(System** system)
    {
        return Get(system, Group(this)->system);
    }

// Generates a setter and a getter that work under the system lock. Values are stored as given,
// with no clamping, and a getter refuses a null pointer.
#define VZ_GROUP_FIELD(Name, Type, field)                                                                              \
    Result ChannelGroup::set##Name(Type value)                                                                         \
    {                                                                                                                  \
        Guard g(Group(this)->system->lock);                                                                           \
        Group(this)->field = value;                                                                                    \
        return kOk;                                                                                                    \
    }                                                                                                                  \
    Result ChannelGroup::get##Name(Type* value)                                                                        \
    {                                                                                                                  \
        if (!value)                                                                                                    \
            return kErrInvalidParam;                                                                                   \
        Guard g(Group(this)->system->lock);                                                                           \
        *value = Group(this)->field;                                                                                   \
        return kOk;                                                                                                    \
    }
    VZ_GROUP_FIELD(Volume, float, volume)
    VZ_GROUP_FIELD(Pitch, float, pitch)
    VZ_GROUP_FIELD(Mute, bool, mute)
    VZ_GROUP_FIELD(AudibilityFactor, float, audibility)
#undef VZ_GROUP_FIELD

    Result ChannelGroup::addGroup(ChannelGroup* group)
    {
        GroupImpl* parent = Group(this);
        GroupImpl* child = Group(group);
        if (!child || child == parent || child == parent->system->master)
            return kErrInvalidParam;
        Guard g(parent->system->lock);
        // Climbs from the new parent to the top. If A holds B, then B.addGroup(A) visits B, then
        // A, and is refused; otherwise the group graph would become a loop.
        for (GroupImpl* p = parent; p; p = p->parent)
            if (p == child)
                return kErrInvalidParam; // would be its own ancestor
        AttachGroup(*parent->system, child, parent);
        return kOk;
    }

    Result ChannelGroup::getParentGroup(ChannelGroup** group)
    {
        Guard g(Group(this)->system->lock);
        return Get(group, Group(this)->parent);
    }

    Result ChannelGroup::getNumGroups(int* count)
    {
        Guard g(Group(this)->system->lock);
        return Get(count, int(Group(this)->children.size()));
    }

    Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
    {
        GroupImpl* grp = Group(this);
        if (!dsp)
            return kErrInvalidParam;
        Guard g(grp->system->lock);
        DSPImpl* old = grp->head;
        if (const Result r = InsertHead(*grp->system, old, Unit(dsp), &grp->head, connection); r != kOk)
            return r;
        // Head and back pointer must agree. If the old head kept its pointer, removing that unit
        // later would reset the group's head and drop the units above it.
        old->headOfGroup = nullptr;
        grp->head->headOfGroup = grp;
        return kOk;
    }

    Result ChannelGroup::getDSPHead(DSP** dsp)
    {
        Guard g(Group(this)->system->lock);
        return Get(dsp, Group(this)->head);
    }

    Result ChannelGroup::getName(char* name, int nameLength)
    {
        if (!name || nameLength <= 0)
            return kErrInvalidParam;
        Guard g(Group(this)->system->lock);
        std::strncpy(name, Group(this)->name.c_str(), size_t(nameLength) - 1);
        name[nameLength - 1] = 0;
        return kOk;
    }

    Result ChannelGroup::getNumChannels(int* count)
    {
        if (!count)
            return kErrInvalidParam;
        GroupImpl* grp = Group(this);
        Guard g(grp->system->lock);
        *count = 0;
        // Counts only channels placed directly in this group, not those of child groups, and skips
        // slots that have ended.
        for (auto& slot : grp->system->slots)
            if (slot->used && !slot->ended && slot->group == grp)
                ++*count;
        return kOk;
    }

    namespace
    {
        // Unlike getNumChannels, this also searches child groups at any depth and stops at the
        // first live channel. It takes no lock, so the caller must hold it.
        bool Plays(const GroupImpl* grp)
        {
            for (auto& slot : grp->system->slots)
                if (slot->used && !slot->ended && slot->group == grp)
                    return true;
            for (const GroupImpl* child : grp->children)
                if (Plays(child))
                    return true;
            return false;
        }
    }

    Result ChannelGroup::isPlaying(bool* playing)
    {
        Guard g(Group(this)->system->lock);
        return Get(playing, Plays(Group(this)));
    }

    Result ChannelGroup::stop()
    {
        GroupImpl* grp = Group(this);
        // Handles are collected under the lock and stopped after this guard is gone, so the loop
        // over the slots is finished before any stop() can change them. Only the group's own
        // channels are stopped, not those of child groups.
        std::vector<Channel*> toStop;
        {
            Guard g(grp->system->lock);
            for (auto& slot : grp->system->slots)
                if (slot->used && slot->group == grp)
                    toStop.push_back(slot->handle);
        }
        for (Channel* c : toStop)
            c->stop();
        return kOk;
    }

    Result ChannelGroup::setUserData(void* userData)
    {
        Guard g(Group(this)->system->lock);
        Group(this)->userData = userData;
        return kOk;
    }

    Result ChannelGroup::getUserData(void** userData)
    {
        Guard g(Group(this)->system->lock);
        return Get(userData, Group(this)->userData);
    }
}
