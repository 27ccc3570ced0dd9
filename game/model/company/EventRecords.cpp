/*
 * Describes the event records to the managed runtime's reflection: each Bind pairs field names,
 * given as text, with the members that hold the values, and the function at the end registers the
 * record classes with an assembly. A member added to a record in the header is not bound until it
 * gets a line here.
 */
#include "game/model/company/EventRecords.h"

namespace Game
{
    void PendingOffer::Bind(mrt::ClassBuilder<PendingOffer>& c)
    {
        // The text is separate from the C++ identifier, so renaming the member alone leaves the
        // bound name unchanged.
        c.Field("Amount", &PendingOffer::Amount);
        c.Field("DueAt", &PendingOffer::DueAt);
        c.Field("OfferedAt", &PendingOffer::OfferedAt);
        c.Field("GameName", &PendingOffer::GameName);
        c.Field("LowCounter", &PendingOffer::LowCounter);
        c.Field("AudienceLoss", &PendingOffer::AudienceLoss);
    }

    void EngineClaim::Bind(mrt::ClassBuilder<EngineClaim>& c)
    {
        c.Field("Amount", &EngineClaim::Amount);
        // Nullable, so an unset value stays distinct from 0.
        c.Field("Answers", &EngineClaim::Answers);
        c.Field("Closed", &EngineClaim::Closed);
        c.Field("WinPercent", &EngineClaim::WinPercent);
        c.Field("Week", &EngineClaim::Week);
    }

    void MediaContact::Bind(mrt::ClassBuilder<MediaContact>& c)
    {
        c.Field("Name", &MediaContact::Name);
        c.Field("Detail", &MediaContact::Detail);
    }

    void InterviewRecord::Bind(mrt::ClassBuilder<InterviewRecord>& c)
    {
        c.Field("Accepted", &InterviewRecord::Accepted);
        // Refers to a MediaContact, which has its own Bind; a new record starts with this
        // reference null.
        c.Field("Contact", &InterviewRecord::Contact);
        c.Field("Published", &InterviewRecord::Published);
    }

    void GenreQuiz::Bind(mrt::ClassBuilder<GenreQuiz>& c)
    {
        c.Field("CorrectIndex", &GenreQuiz::CorrectIndex);
        c.Field("Subject", &GenreQuiz::Subject);
        c.Field("ProjectName", &GenreQuiz::ProjectName);
        c.Field("FirstKey", &GenreQuiz::FirstKey);
        c.Field("SecondKey", &GenreQuiz::SecondKey);
    }

    // Each class is entered under a namespace and a name given as text, so renaming the C++ type
    // alone does not change them.
    void RegisterEventRecordClasses(mrt::Assembly& assembly)
    {
        assembly.Register<PendingOffer>("Game", "PendingOffer");
        assembly.Register<EngineClaim>("Game", "EngineClaim");
        assembly.Register<MediaContact>("Game", "MediaContact");
        assembly.Register<InterviewRecord>("Game", "InterviewRecord");
        assembly.Register<GenreQuiz>("Game", "GenreQuiz");
    }
}
