#pragma once

// Small records that the later events of the catalogue keep in the company's
// event state or on a game project: the pending post-release offer, the
// engine claim, the media contact and what an interview left on a project.
// All are saved with their owner.

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    // The offer made after a release; a game panel takes it up.
    class PendingOffer final : public mrt::Object
    {
        MRT_CLASS(PendingOffer, mrt::Object)
    public:
        double Amount = 0;
        double DueAt = 0;
        double OfferedAt = 0;
        mrt::Ref<mrt::String> GameName;
        bool LowCounter = false;
        int64_t AudienceLoss = 0;
        static void Bind(mrt::ClassBuilder<PendingOffer>& c);
    };

    // A claim raised against the company's newest engine.
    class EngineClaim final : public mrt::Object
    {
        MRT_CLASS(EngineClaim, mrt::Object)
    public:
        double Amount = 0;
        mrt::Nullable<int32_t> Answers;
        // Won in court: no claim comes again.
        bool Closed = false;
        double WinPercent = 0;
        double Week = 0;
        static void Bind(mrt::ClassBuilder<EngineClaim>& c);
    };

    // One entry of the media contact directory.
    class MediaContact final : public mrt::Object
    {
        MRT_CLASS(MediaContact, mrt::Object)
    public:
        MediaContact() = default;
        MediaContact(mrt::Ref<mrt::String> name, mrt::Ref<mrt::String> detail) : Name(std::move(name)), Detail(std::move(detail)) {}
        mrt::Ref<mrt::String> Name;
        mrt::Ref<mrt::String> Detail;
        mrt::Ref<MediaContact> Copy() const { return mrt::New<MediaContact>(Name, Detail); }
        static void Bind(mrt::ClassBuilder<MediaContact>& c);
    };

    // A feature interview that the project's developer accepted.
    class InterviewRecord final : public mrt::Object
    {
        MRT_CLASS(InterviewRecord, mrt::Object)
    public:
        bool Accepted = false;
        mrt::Ref<MediaContact> Contact;
        bool Published = false;
        static void Bind(mrt::ClassBuilder<InterviewRecord>& c);
    };

    // The question of a media contact which of two design items suits the project.
    class GenreQuiz final : public mrt::Object
    {
        MRT_CLASS(GenreQuiz, mrt::Object)
    public:
        int32_t CorrectIndex = 0;
        mrt::Ref<mrt::String> Subject;
        mrt::Ref<mrt::String> ProjectName;
        mrt::Ref<mrt::String> FirstKey;
        mrt::Ref<mrt::String> SecondKey;
        static void Bind(mrt::ClassBuilder<GenreQuiz>& c);
    };

    void RegisterEventRecordClasses(mrt::Assembly& assembly);
}
