// The engine features beyond the update phases that a script joins when its
// class has the method: the GUI module's "OnGUI", the render manager's
// "OnRenderObject" and the camera's "OnRenderImage".
#include <new>

#include "Runtime/Core/AudioModuleInterface.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoBehaviour/ImageFilter.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
const ImageFilterHost* s_ImageFilterHost = nullptr;
BehaviourListLink* s_RenderObjectList = nullptr;

// A script may destroy its own component: only the held instance is asked.
bool HookedInstanceAlive(ManagedObjectRef instance)
{
    return instance != nullptr && instance->cachedNativePointer != nullptr;
}

// A missing attribute class counts as an absent attribute.
bool MethodCarries(MonoMethod* method, ScriptingClass* attribute)
{
    return attribute != nullptr && ManagedMethodHasAttribute(method, reinterpret_cast<MonoClass*>(attribute));
}

Component* CameraOf(const MonoBehaviour& behaviour, const ImageFilterHost*& host)
{
    host = s_ImageFilterHost;
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (host == nullptr || host->cameraType == nullptr || gameObject == nullptr)
        return nullptr;
    return gameObject->QueryComponentByType(host->cameraType);
}

ManagedObjectRef WrapperOf(Object* object)
{
    return object != nullptr ? GetManagedWrapper(object, object->GetManagedHandle()) : nullptr;
}
} // namespace

void SetImageFilterHost(const ImageFilterHost* host)
{
    s_ImageFilterHost = host;
}

const ImageFilterHost* GetImageFilterHost()
{
    return s_ImageFilterHost;
}

void SetRenderObjectBehaviourList(BehaviourListLink* list)
{
    s_RenderObjectList = list;
}

BehaviourListLink* GetRenderObjectBehaviourList()
{
    return s_RenderObjectList;
}

void MonoBehaviour::RegisterEngineHooks()
{
    if (Method(kScriptOnRenderObject) != nullptr && s_RenderObjectList != nullptr)
        AppendToBehaviourList(*s_RenderObjectList, m_RenderObjectNode);
    if (Method(kScriptOnGUI) == nullptr)
        return;
    IMGUIModuleInterface* gui = GetIMGUIInterface();
    if (gui == nullptr)
    {
        // A build without the GUI module runs no GUI code; each activation says so.
        LogPrintf("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
        return;
    }
    m_GUIRegistration = gui->RegisterGUIScript(GetScriptClass(), m_ScriptCache);
    gui->AddGUIBehaviour(m_GUINode);
}

bool MonoBehaviour::StartBeforeHook(ManagedObjectRef self)
{
    if (m_DidStart != 0)
        return true;
    CallStartMethods();
    return HookedInstanceAlive(self);
}

GUIBehaviourState* MonoBehaviour::GetOrCreateGUIState()
{
    if (m_GUIState == nullptr)
    {
        void* block = AllocateMemory(sizeof(GUIBehaviourState), alignof(GUIBehaviourState), kMemScriptManager,
                                     kAllocateOptionNone, __FILE__, __LINE__);
        if (block != nullptr)
            m_GUIState = ::new (block) GUIBehaviourState();
    }
    return m_GUIState;
}

bool MonoBehaviour::DoGUI(int32_t layout, bool flag, int32_t skinMode)
{
    ManagedObjectRef self = GetInstance();
    if (self == nullptr || Method(kScriptOnGUI) == nullptr)
        return false;
    if (!StartBeforeHook(self))
        return false;
    IMGUIModuleInterface* gui = GetIMGUIInterface();
    GUIBehaviourState* state = GetOrCreateGUIState();
    // "Start" may have replaced the script: the method is looked up again.
    MonoMethod* onGUI = Method(kScriptOnGUI);
    if (gui == nullptr || state == nullptr || onGUI == nullptr)
        return false;
    return gui->DoBehaviourGUI(skinMode, *state, layout, flag, onGUI, GetInstanceID());
}

void MonoBehaviour::RenderObject()
{
    ManagedObjectRef self = GetInstance();
    if (self == nullptr)
        return;
    if (!StartBeforeHook(self))
        return;
    CallCachedMethodIfActive(kScriptOnRenderObject);
}

void MonoBehaviour::AddImageFilter()
{
    MonoMethod* onRenderImage = Method(kScriptOnRenderImage);
    if (onRenderImage == nullptr)
        return;
    const ImageFilterHost* host = nullptr;
    Component* camera = CameraOf(*this, host);
    if (camera == nullptr)
        return;
    const CoreManagedClasses& core = GetCoreManagedClasses();
    ImageFilter filter;
    filter.owner = this;
    filter.callback = &MonoBehaviour::RenderImageFilterCallback;
    filter.transformsToLDR = MethodCarries(onRenderImage, core.imageEffectTransformsToLDR) ? 1 : 0;
    if (MethodCarries(onRenderImage, core.imageEffectOpaque))
        filter.kind = kImageFilterAfterOpaque;
    else if (MethodCarries(onRenderImage, core.imageEffectAfterScale))
        filter.kind = kImageFilterAfterScale;
    else
        filter.kind = kImageFilterAtEnd;
    host->add(*camera, filter);
}

void MonoBehaviour::RemoveImageFilter()
{
    const ImageFilterHost* host = nullptr;
    if (Component* camera = CameraOf(*this, host))
        host->remove(*camera, this, &MonoBehaviour::RenderImageFilterCallback);
}

void MonoBehaviour::RenderImageFilterCallback(Object* behaviour, Object* source, Object* destination)
{
    auto* script = static_cast<MonoBehaviour*>(behaviour);
    if (script != nullptr && !script->IsStateMachineBehaviour() && script->GetInstance() != nullptr)
        script->RenderImage(source, destination);
}

void MonoBehaviour::RenderImage(Object* source, Object* destination)
{
    ManagedObjectRef self = GetInstance();
    if (self == nullptr)
        return;
    if (!StartBeforeHook(self))
        return;
    MonoMethod* onRenderImage = Method(kScriptOnRenderImage);
    if (onRenderImage == nullptr)
        return;
    ManagedCall call;
    call.InitForObject(self, onRenderImage);
    call.SetContextInstanceID(GetInstanceID());
    call.AddObject(WrapperOf(source));
    call.AddObject(WrapperOf(destination));
    call.InvokeNoResult();
}

bool MonoBehaviour::HasAudioFilterRead() const
{
    return Method(kScriptOnAudioFilterRead) != nullptr;
}

AudioDSPUnit* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    AudioModuleInterface* audio = GetAudioInterface();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioFilter == nullptr)
    {
        if (!HasAudioFilterRead() || !IsActiveInHierarchy())
            return nullptr;
        m_AudioFilter = audio->CreateAudioCustomFilter(*this);
        if (m_AudioFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateFilterDSP(*m_AudioFilter);
}

AudioDSPUnit* MonoBehaviour::GetAudioFilterDSP() const
{
    AudioModuleInterface* audio = GetAudioInterface();
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetFilterDSP(*m_AudioFilter) : nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    AudioModuleInterface* audio = GetAudioInterface();
    if (audio == nullptr)
        return;
    if (AudioDSPUnit* unit = GetOrCreateAudioFilterDSP())
        audio->SetDSPBypass(*unit, bypass);
}

void MonoBehaviour::ReleaseAudioFilter()
{
    AudioCustomFilter* filter = m_AudioFilter;
    m_AudioFilter = nullptr;
    if (filter == nullptr)
        return;
    if (AudioModuleInterface* audio = GetAudioInterface())
        audio->DeleteAudioCustomFilter(*filter);
}
