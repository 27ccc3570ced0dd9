/*
 * Runs the reference remapping pass over managed instances and checks which ids it asks about, in
 * what order, and what it leaves in the fields. Remap drives the visitor, the visitor asks
 * RecordingFunctor for a new id per reference, and the functor logs the query and answers from its
 * map. The functor also adds to Item::s_Calls, the static list in which Item's serialization
 * callbacks appear, so the order of callbacks and queries can be read from one place.
 */
#include <algorithm>
#include <map>

#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestHelpers.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// This file's own names: its test program compiles as one unit.
namespace ManagedRemapTestsFile
{

using namespace MFTest;

namespace
{
    using RemapTest = ManagedFieldTest;

    // Ids missing from the map are returned unchanged, so an empty map asks for no change at all.
    // With a mapped to b, id a gives b and id 0 gives 0.
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override
        {
            seen.push_back({oldInstanceID, metaFlags});
            // The cap keeps the shared list from growing without bound; seen has no such limit, so
            // queries are counted there.
            if (Item::s_Calls.size() < 64)
                Item::s_Calls.push_back("remap");
            auto it = map.find(oldInstanceID);
            return it == map.end() ? oldInstanceID : it->second;
        }
        std::vector<std::pair<int32_t, uint32_t>> seen;
        std::map<int32_t, int32_t> map;
    };

    // With writeBack the references are rewritten to the functor's answers, without it they are
    // collected. The flags are the transfer flags, through which callbacks can be turned off.
    void Remap(mrt::Object* instance, GenerateIDFunctor& functor, bool writeBack, uint32_t flags = 0)
    {
        PPtrRemapVisitor visitor(flags, writeBack);
        visitor.SetFunctor(&functor);
        // The pushed value has to turn up as metaFlags in the recorded queries, which is how the
        // first test sees that the current flags are passed on.
        visitor.PushMetaFlags(0x40);
        TransferManagedFields(visitor, instance, instance->GetClass(), nullptr);
    }
}

TEST_F(RemapTest, CollectingSeesEachReferenceOnceWithTheCurrentFlagsAndKeepsTheField)
{
    MFTexture* texture = MakeObject<MFTexture>();
    mrt::Ref<Linked> l = mrt::New<Linked>();
    l->texture = mrt::As<Texture>(ScriptingWrapperForObject(texture));
    l->item = mrt::New<Item>();
    RecordingFunctor functor;
    Remap(l.Get(), functor, false);
    // item.icon (null), texture; the null lists hold nothing.
    ASSERT_EQ(functor.seen.size(), 2u);
    EXPECT_EQ(functor.seen[0], (std::pair<int32_t, uint32_t>{0, 0x40}));
    EXPECT_EQ(functor.seen[1], (std::pair<int32_t, uint32_t>{texture->GetInstanceID(), 0x40}));
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(l->texture.Get()), texture->GetInstanceID());
    EXPECT_FALSE(l->textures) << "without write-back a null list stays null";
    EXPECT_FALSE(l->items);
}

TEST_F(RemapTest, WriteBackTurnsReferencesIntoTheNewObjectsAndInstallsEmptyContainers)
{
    MFTexture* a = MakeObject<MFTexture>();
    MFTexture* b = MakeObject<MFTexture>();
    mrt::Ref<Linked> l = mrt::New<Linked>();
    l->texture = mrt::As<Texture>(ScriptingWrapperForObject(a));
    // Element 0 is left null to show that write-back fills it. Element 1 shares the wrapper of
    // texture, yet its reference is rewritten in its own right.
    l->items = mrt::Array<mrt::Ref<Item>>::New(2);
    (*l->items)[1] = mrt::New<Item>();
    (*l->items)[1]->icon = l->texture;
    RecordingFunctor functor;
    functor.map[a->GetInstanceID()] = b->GetInstanceID();
    Remap(l.Get(), functor, true);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(l->texture.Get()), b->GetInstanceID());
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper((*l->items)[1]->icon.Get()), b->GetInstanceID());
    EXPECT_TRUE((*l->items)[0]) << "a null class element is created and stored";
    ASSERT_TRUE(l->textures) << "with write-back a null list ends as a new empty list";
    EXPECT_EQ(l->textures->Count(), 0);
}

TEST_F(RemapTest, CollectingStillReResolvesEveryReferenceFromItsId)
{
    // A managed object bound to no engine object has id 0: the pass that
    // only collects stores the wrapper of id 0, which is null.
    mrt::Ref<Linked> l = mrt::New<Linked>();
    l->texture = mrt::New<Texture>();
    l->textures = mrt::New<mrt::List<mrt::Ref<Texture>>>();
    l->textures->Add(mrt::New<Texture>());
    RecordingFunctor functor;
    Remap(l.Get(), functor, false);
    EXPECT_FALSE(l->texture);
    EXPECT_FALSE((*l->textures)[0]) << "elements are re-resolved in the array they are in";
    // A missing nested object is created and stored even without write-back.
    l->item = nullptr;
    Remap(l.Get(), functor, false);
    EXPECT_TRUE(l->item);
}

TEST_F(RemapTest, CallbacksFrameTheRemapOnlyWhenReferencesAreRewritten)
{
    mrt::Ref<Linked> l = mrt::New<Linked>();
    l->item = mrt::New<Item>();
    l->items = mrt::Array<mrt::Ref<Item>>::New(0);
    RecordingFunctor functor;
    // The number after the colon is the item's count, 0 for a new item. The icon is visited
    // between the item's callbacks, so with write-back the list begins before:0, remap, after:0.
    Remap(l.Get(), functor, true);
    // item's own callbacks around its icon; then texture.
    ASSERT_GE(Item::s_Calls.size(), 3u);
    EXPECT_EQ(Item::s_Calls[0], "before:0");
    EXPECT_EQ(Item::s_Calls[1], "remap");
    EXPECT_EQ(Item::s_Calls[2], "after:0");
    // Cleared so that index 0 is again the first call of the next pass.
    Item::s_Calls.clear();
    Remap(l.Get(), functor, false);
    EXPECT_EQ(Item::s_Calls[0], "before:0");
    EXPECT_EQ(Item::s_Calls[1], "remap");
    EXPECT_EQ(std::count(Item::s_Calls.begin(), Item::s_Calls.end(), "after:0"), 0);
    Item::s_Calls.clear();
    Remap(l.Get(), functor, false, kDontRunSerializationCallbacks);
    EXPECT_EQ(std::count(Item::s_Calls.begin(), Item::s_Calls.end(), "before:0"), 0);
}

TEST_F(RemapTest, EveryReferenceOfAFullInstanceIsVisitedAndRewritten)
{
    MFTexture* a = MakeObject<MFTexture>();
    MFTexture* b = MakeObject<MFTexture>();
    mrt::Ref<Everything> e = Filled(a);
    // Adds a third reference to a: item.icon, texture and textures[0] hold it, while
    // items[0].icon, textures[1] and self hold other ids, hence 3 of the 6 queries.
    e->item->icon = e->texture;
    RecordingFunctor functor;
    functor.map[a->GetInstanceID()] = b->GetInstanceID();
    Remap(e.Get(), functor, true);
    // item.icon, items[0].icon, texture, textures[0], textures[1], self.
    size_t seenA = 0;
    for (const auto& s : functor.seen)
        seenA += s.first == a->GetInstanceID();
    EXPECT_EQ(seenA, 3u);
    EXPECT_EQ(functor.seen.size(), 6u);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(e->texture.Get()), b->GetInstanceID());
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(e->item->icon.Get()), b->GetInstanceID());
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper((*e->textures)[0].Get()), b->GetInstanceID());
    EXPECT_EQ(e->number, 42) << "plain data is not visited";
}

}  // namespace ManagedRemapTestsFile
