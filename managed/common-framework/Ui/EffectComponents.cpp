#include "managed/common-framework/Ui/EffectComponents.h"

#include "managed/common-framework/Localization/LocalizedUiText.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Graphics/QualitySettings.h"
#include "managed/engine/Object.h"

namespace TallowinCommonCore
{
    const mrt::Ref<Logger>& PrefabSpawner::GetLogger()
    {
        static const mrt::Ref<Logger> s_Logger = [] {
            const mrt::Ref<Logger> logger = Logger::For<PrefabSpawner>();
            logger->set_DebugEnabled(true);
            logger->set_LogEnabled(true);
            logger->set_WarningEnabled(true);
            logger->set_ErrorEnabled(true);
            logger->set_CriticalEnabled(true);
            return logger;
        }();
        return s_Logger;
    }

    void PrefabSpawner::Spawn(const mrt::Ref<VezozEngine::GameObject>& prefab, VezozEngine::Vector3 position)
    {
        if (!VezozEngine::Application::get_isPlaying() || s_Quitting)
            return;
        if (!VezozEngine::Object::op_Implicit(prefab))
        {
            GetLogger()->Error(kNoPrefabError);
            return;
        }
        VezozEngine::Object::Instantiate(prefab)->get_transform()->set_position(position);
    }

    void PrefabSpawner::SpawnHere() { Spawn(prefab, get_transform()->get_position()); }

    void PrefabSpawner::Bind(mrt::ClassBuilder<PrefabSpawner>& c)
    {
        c.Field("prefab", &PrefabSpawner::prefab);
        c.Method("OnDestroy", &PrefabSpawner::SpawnHere);
        c.Method("OnApplicationQuit", &PrefabSpawner::MarkQuitting);
    }

    FloatingText::FloatingText() : alphaOverTime(mrt::New<VezozEngine::AnimationCurve>()) {}

    void FloatingText::set_Text(const mrt::Ref<mrt::String>& text) { LocalizedUiText::SetTextChecked(label, text); }

    void FloatingText::SetText(const mrt::Ref<mrt::String>& text) { SetText(text, VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f)); }

    void FloatingText::SetText(const mrt::Ref<mrt::String>& text, VezozEngine::Color colour)
    {
        label->set_text(text);
        label->set_color(colour);
    }

    void FloatingText::Start()
    {
        m_StartTime = VezozEngine::Time::get_realtimeSinceStartup();
        m_StartPosition = get_CachedTransform()->get_localPosition();
    }

    void FloatingText::Update()
    {
        const float t = (VezozEngine::Time::get_realtimeSinceStartup() - m_StartTime) / duration;
        const float rise = t * riseDistance;
        get_CachedTransform()->set_localPosition(
            VezozEngine::Vector3(m_StartPosition.x, m_StartPosition.y + rise, m_StartPosition.z));
        if (VezozEngine::Object::op_Implicit(label))
            label->CrossFadeAlpha(alphaOverTime->Evaluate(t), 0.0f, true);
        if (t >= 1.0f)
            VezozEngine::Object::Destroy(get_CachedGameObject());
    }

    void FloatingText::Bind(mrt::ClassBuilder<FloatingText>& c)
    {
        c.Field("label", &FloatingText::label);
        c.Field("duration", &FloatingText::duration);
        c.Field("alphaOverTime", &FloatingText::alphaOverTime);
        c.Field("riseDistance", &FloatingText::riseDistance);
        c.Method("Start", &FloatingText::Start);
        c.Method("Update", &FloatingText::Update);
        c.Method("SetText", static_cast<void (FloatingText::*)(const mrt::Ref<mrt::String>&)>(&FloatingText::SetText))
            .Attr<mrt::ObsoleteAttribute>(kSetTextObsolete);
    }

    void FrameRateSetup::Awake()
    {
        m_ScreenRect = VezozEngine::Rect::MinMaxRect(0.0f, 0.0f, static_cast<float>(VezozEngine::Screen::get_width()),
                                                     static_cast<float>(VezozEngine::Screen::get_height()));
        VezozEngine::QualitySettings::set_vSyncCount(0);
    }

    void FrameRateSetup::Bind(mrt::ClassBuilder<FrameRateSetup>& c)
    {
        c.Field("normalFrameRate", &FrameRateSetup::normalFrameRate);
        c.Field("reducedFrameRate", &FrameRateSetup::reducedFrameRate);
        c.Method("Awake", &FrameRateSetup::Awake);
        c.Method("Start", &FrameRateSetup::Start);
    }
}
