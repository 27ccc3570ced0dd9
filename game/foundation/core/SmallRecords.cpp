#include "game/foundation/core/SmallRecords.h"

#include "Platform/ManagedRuntime/Format.h"

namespace Game
{
    bool EmptyContext::Equals(const mrt::Object* other) const { return other != nullptr && other->GetClass() == GetClass(); }

    mrt::Ref<mrt::String> EmptyContext::ToString() const { return mrt::Str("EmptyContext"); }

    IconKey::IconKey(int32_t group_, int32_t index_) : group(group_), index(index_) {}

    mrt::Ref<mrt::String> IconKey::ToString() const { return mrt::Format(u"icon_{0}_{1}", group, index); }

    void IconKey::Bind(mrt::ClassBuilder<IconKey>& c)
    {
        c.Field("group", &IconKey::group);
        c.Field("index", &IconKey::index);
        c.Field("value", &IconKey::value);
        c.Method("get_Name", &IconKey::get_Name);
    }

    void RegisterSmallRecordsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<EmptyContext>("Game", "EmptyContext");
        assembly.Register<IconKey>("Game", "IconKey");
        assembly.Register<GameMarkerAttribute>("Game", "GameMarkerAttribute");
    }
}
