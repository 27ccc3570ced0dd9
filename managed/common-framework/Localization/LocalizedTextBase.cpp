/*
 * Announces a localized text to whoever listens on TextRegistered and reports its end through
 * TextReleased. The value of registrationStep picks the moment: 0 registers in Awake, 1 in Start
 * and 3 in the first OnEnable; with other values none of these calls Register.
 */
#include "managed/common-framework/Localization/LocalizedTextBase.h"

namespace TallowinCommonCore
{
    mrt::Ref<Logger> LocalizedTextBase::GetLogger()
    {
        static const mrt::Ref<Logger> s_Logger = Logger::For<LocalizedTextBase>();
        return s_Logger;
    }

    void LocalizedTextBase::Register()
    {
        if (!key)
            mrt::Throw<mrt::NullReferenceException>("Object reference not set to an instance of an object.");
        // Only a warning: the key is still registered as it stands.
        if (key->StartsWith(kMarker) || key->EndsWith(kMarker))
            GetLogger()->WarningMessage(LogCategory::General, mrt::Str("A localisation key starts or ends with a quote: ") + key);
        if (!TextRegistered)
        {
            // The first unheard registration is logged and the others are just counted, which
            // keeps the log short. The text is not queued for a later listener.
            if (unheardCount == 0)
                GetLogger()->WarningMessage(LogCategory::General,
                                            mrt::Str("A localized text registered before anything listens; its key stays unresolved: ") + key);
            ++unheardCount;
            return;
        }
        TextRegistered.Invoke(mrt::RefTo(this), key, note);
    }

    void LocalizedTextBase::ApplyAlignment()
    {
        if (IsRightToLeft && fixAlignment)
            MirrorAlignment();
    }

    void LocalizedTextBase::Awake()
    {
        if (registrationStep == 0)
            Register();
    }

    void LocalizedTextBase::Start()
    {
        if (registrationStep == 1)
            Register();
    }

    void LocalizedTextBase::OnEnable()
    {
        // Enabling can happen repeatedly, so the flag limits this path to one registration. It is
        // set after Register: if a null key throws, the next enabling tries again.
        if (registrationStep == 3 && !registeredOnce)
        {
            Register();
            registeredOnce = true;
        }
    }

    void LocalizedTextBase::OnDestroy()
    {
        // Sent whether or not this text was registered, so listeners must accept one they do not
        // know.
        if (TextReleased)
            TextReleased.Invoke(mrt::RefTo(this));
    }

    void LocalizedTextBase::Bind(mrt::ClassBuilder<LocalizedTextBase>& c)
    {
        c.Field("key", &LocalizedTextBase::key);
        c.Field("fixAlignment", &LocalizedTextBase::fixAlignment);
        c.Field("note", &LocalizedTextBase::note);
        // Kept out of the saved data, so a loaded object starts unregistered.
        c.Field("registeredOnce", &LocalizedTextBase::registeredOnce).Private().NonSerialized();
        c.Method("Awake", &LocalizedTextBase::Awake);
        c.Method("Start", &LocalizedTextBase::Start);
        c.Method("OnEnable", &LocalizedTextBase::OnEnable);
        c.Method("OnDestroy", &LocalizedTextBase::OnDestroy);
        c.Method("ApplyAlignment", &LocalizedTextBase::ApplyAlignment);
        c.Method("Register", &LocalizedTextBase::Register);
    }
}
