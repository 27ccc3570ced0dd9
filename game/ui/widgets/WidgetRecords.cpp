/*
 * Builds the small records and behaviours and describes them to the runtime. Each Bind pairs a
 * member with the name it is known by in reflection, and RegisterWidgetRecordClasses at the end
 * adds the classes to the assembly. A renamed member keeps its old reflected name until the string
 * in Bind is changed too.
 */
#include "game/ui/widgets/WidgetRecords.h"

#include "game/model/staff/Character.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    // The two flags stand side by side and have the same type, so a swapped call still compiles:
    // the stop flag comes first, the pre-step flag second. The context is taken by value and
    // moved, which hands over the caller's reference without another copy.
    ListFillOptions::ListFillOptions(bool stop, bool preStep, mrt::Ref<mrt::Object> ctx, int32_t n)
        : stopRunningFills(stop), runPreStep(preStep), context(std::move(ctx)), number(n)
    {
    }

    void ListFillOptions::Bind(mrt::ClassBuilder<ListFillOptions>& c)
    {
        c.Field("stopRunningFills", &ListFillOptions::stopRunningFills);
        c.Field("runPreStep", &ListFillOptions::runPreStep);
        c.Field("context", &ListFillOptions::context);
        c.Field("number", &ListFillOptions::number);
    }

    void StaffRowContext::Bind(mrt::ClassBuilder<StaffRowContext>& c) { c.Field("onFire", &StaffRowContext::onFire); }

    void TopicEntryContext::Bind(mrt::ClassBuilder<TopicEntryContext>& c)
    {
        c.Field("allowedTopics", &TopicEntryContext::allowedTopics);
        c.Field("selectedTopic", &TopicEntryContext::selectedTopic);
        c.Field("researchMode", &TopicEntryContext::researchMode);
    }

    // Both lists exist from the start and are empty, so entries can be added at once. PairRecord
    // creates nothing for its two members.
    ListPairRecord::ListPairRecord() : first(mrt::New<ObjectList>()), second(mrt::New<ObjectList>()) {}

    void ListPairRecord::Bind(mrt::ClassBuilder<ListPairRecord>& c)
    {
        c.Field("first", &ListPairRecord::first);
        c.Field("second", &ListPairRecord::second);
    }

    void PairRecord::Bind(mrt::ClassBuilder<PairRecord>& c)
    {
        c.Field("first", &PairRecord::first);
        c.Field("second", &PairRecord::second);
    }

    PassThroughLogger::PassThroughLogger() { logger = TallowinCommonCore::Logger::For<PassThroughLogger>(); }

    mrt::Ref<mrt::Object> PassThroughLogger::Report(const mrt::Ref<mrt::Object>& record)
    {
        // The logger is a public field that can be cleared after construction, so it is checked on
        // each call.
        if (!logger)
            mrt::ThrowNullReference();
        // The line is fixed and says nothing about the record itself. The record is then returned
        // as it came, null included.
        logger->Error(WidgetTexts::kPassThroughError);
        return record;
    }

    void PassThroughLogger::Bind(mrt::ClassBuilder<PassThroughLogger>& c) { c.Method("Report", &PassThroughLogger::Report, {"record"}); }

    KeyTriple::KeyTriple() : keys(mrt::Array<mrt::Ref<mrt::String>>::New(3))
    {
        // The count must match both the array made above and kKeyTripleKeys: index 0 takes
        // "key_first" and index 2 takes "key_third".
        for (int32_t i = 0; i < 3; ++i)
            (*keys)[i] = mrt::Str(std::u16string_view(WidgetTexts::kKeyTripleKeys[i]));
    }

    void KeyTriple::Bind(mrt::ClassBuilder<KeyTriple>& c) { c.Field("keys", &KeyTriple::keys); }

    void ReparentOnStart::Start()
    {
        // Only the transform to move is required here; the parent is passed on unchecked.
        if (!toMove)
            mrt::ThrowNullReference();
        toMove->SetParent(parent, true);
    }

    void ReparentOnStart::Bind(mrt::ClassBuilder<ReparentOnStart>& c)
    {
        c.Field("parent", &ReparentOnStart::parent);
        c.Field("toMove", &ReparentOnStart::toMove);
        c.Method("Start", &ReparentOnStart::Start);
    }

    void RegisterWidgetRecordClasses(mrt::Assembly& a)
    {
        a.Register<ListFillOptions>("Game", "ListFillOptions");
        a.Register<StaffRowContext>("Game", "StaffRowContext");
        a.Register<TopicEntryContext>("Game", "TopicEntryContext");
        a.Register<ListPairRecord>("Game", "ListPairRecord");
        a.Register<PairRecord>("Game", "PairRecord");
        a.Register<PassThroughLogger>("Game", "PassThroughLogger");
        a.Register<KeyTriple>("Game", "KeyTriple");
        a.Register<EmptyBehaviour>("Game", "EmptyBehaviour");
        a.Register<ReparentOnStart>("Game", "ReparentOnStart");
    }
}
