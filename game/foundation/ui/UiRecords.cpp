/*
 * Gives the class builder the names of the records' fields and of the service's methods, and
 * registers the classes under the Game namespace. Each Bind covers its own class only; the
 * accessors of NamedValueBase and the two-argument constructor of FactorLabel are not bound.
 */
#include "game/foundation/ui/UiRecords.h"

namespace Game
{
    void NamedValueBase::Bind(mrt::ClassBuilder<NamedValueBase>& c)
    {
        c.Field("target", &NamedValueBase::target);
        c.Field("name", &NamedValueBase::name);
        c.Field("value", &NamedValueBase::value);
    }

    void FactorLabel::Bind(mrt::ClassBuilder<FactorLabel>& c)
    {
        c.Field("factor", &FactorLabel::factor);
        c.Field("label", &FactorLabel::label);
    }

    void RuleResultRecord::Bind(mrt::ClassBuilder<RuleResultRecord>& c)
    {
        c.Field("key", &RuleResultRecord::key);
        c.Field("valueA", &RuleResultRecord::valueA);
        c.Field("valueB", &RuleResultRecord::valueB);
        c.Field("valueC", &RuleResultRecord::valueC);
        c.Field("valueD", &RuleResultRecord::valueD);
        c.Field("valueE", &RuleResultRecord::valueE);
        c.Field("valueF", &RuleResultRecord::valueF);
        c.Field("flagA", &RuleResultRecord::flagA);
        c.Field("flagB", &RuleResultRecord::flagB);
    }

    void StubService::Bind(mrt::ClassBuilder<StubService>& c)
    {
        c.Method("GetFactor", &StubService::GetFactor);
        // The header leaves these parameters unnamed, so the names are given here, one for each of
        // the three in order.
        c.Method("Apply", &StubService::Apply, {"a", "b", "c"});
    }

    void RegisterUiRecordClasses(mrt::Assembly& a)
    {
        // The registered name is a plain string, so renaming the C++ class does not change it.
        a.Register<NamedValueBase>("Game", "NamedValueBase");
        a.Register<FactorLabel>("Game", "FactorLabel");
        a.Register<RuleResultRecord>("Game", "RuleResultRecord");
        a.Register<StubService>("Game", "StubService");
    }
}
