#include "game/model/company/MilestoneConditions.h"

#include "game/foundation/core/TextFormat.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"

namespace Game
{
    bool QualifyingItemTest::Test(ResearchItem* item) const
    {
        // Each step divides only a value the previous one gave.
        mrt::Nullable<double> effort = item->DurationOverride;
        if (effort.HasValue())
            effort = effort.Value() / processor->GetFactorForText(project->categoryText);
        if (effort.HasValue())
            effort = effort.Value() / processor->GetProjectFactor(project.Get());
        if (effort.HasValue())
            effort = effort.Value() / (3.0 * unitAmount);
        return configuration->GetProjectItemFit(item, project.Get()) >= 0.9 && effort.HasValue() && effort.Value() >= 0.4;
    }

    void QualifyingItemTest::Bind(mrt::ClassBuilder<QualifyingItemTest>& c)
    {
        c.Field("project", &QualifyingItemTest::project);
        c.Field("unitAmount", &QualifyingItemTest::unitAmount);
    }

    mrt::Ref<mrt::String> MilestoneMark::KeyFor(double threshold)
    {
        return mrt::String::New(kKeyPrefix) + TextFormat::ShortNumber(threshold) + mrt::String::New(kKeySuffix);
    }

    void MilestoneMark::Mark(double threshold) const
    {
        if (marking)
            company->progress->milestoneFlags->Mark(KeyFor(threshold), true);
    }

    void MilestoneMark::Bind(mrt::ClassBuilder<MilestoneMark>& c)
    {
        c.Field("company", &MilestoneMark::company);
        c.Field("marking", &MilestoneMark::marking);
    }

    void RegisterMilestoneConditionClasses(mrt::Assembly& a)
    {
        a.Register<QualifyingItemTest>("Game", "QualifyingItemTest");
        a.Register<MilestoneMark>("Game", "MilestoneMark");
        a.Register<ReviewScoreMatch>("Game", "ReviewScoreMatch");
    }
}
