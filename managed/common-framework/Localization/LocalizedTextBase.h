#pragma once

// The base of localized text components: each announces its key (with its
// translators' note) through a static event, and the application root looks
// the text up and applies it, with the font of the language; right-to-left
// languages may mirror the alignment.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class LocalizedTextBase : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(LocalizedTextBase, VezozEngine::MonoBehaviour)
    public:
        // A key that starts or ends with it was most likely pasted with its quotes.
        static constexpr std::u16string_view kMarker = u"\"";

        mrt::Ref<mrt::String> key = mrt::String::Empty();
        bool fixAlignment = false;
        mrt::Ref<mrt::String> note = mrt::String::Empty();
        bool registeredOnce = false;

        // Sender, key, note.
        static inline mrt::Event<void(mrt::Ref<LocalizedTextBase>, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>)> TextRegistered;
        static inline mrt::Event<void(mrt::Ref<LocalizedTextBase>)> TextReleased;
        // The step that registers: 0 awake, 1 start, 3 the first enabling.
        static inline int32_t registrationStep = 0;
        static inline bool IsRightToLeft = false;
        // Registrations nobody heard.
        static inline int32_t unheardCount = 0;

        static bool get_IsRightToLeft() { return IsRightToLeft; }
        static void set_IsRightToLeft(bool value) { IsRightToLeft = value; }

        virtual void MirrorAlignment() = 0;
        virtual void SetText(const mrt::Ref<mrt::String>& text) = 0;
        virtual void SetFont(const mrt::Ref<VezozEngine::Font>& font) = 0;
        virtual mrt::Ref<mrt::String> GetText() = 0;

        void ApplyText(const mrt::Ref<mrt::String>& text) { SetText(text); }
        void ApplyFont(const mrt::Ref<VezozEngine::Font>& font) { SetFont(font); }
        mrt::Ref<mrt::String> CurrentText() { return GetText(); }
        void ApplyAlignment();

        // A null key raises NullReferenceException.
        void Register();

        void Awake();
        void Start();
        void OnEnable();
        void OnDestroy();

        static mrt::Ref<Logger> GetLogger();
        static void Bind(mrt::ClassBuilder<LocalizedTextBase>& c);
    };
}
