#include "Runtime/Rendering/Camera/Camera.h"

#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/CameraList.h"

namespace
{
TypeRecord s_CameraType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kCameraClassID = 20;

bool SameFilter(const ImageFilter& filter, Object* owner, ImageFilterCallback callback)
{
    return filter.owner == owner && filter.callback == callback;
}

void EraseFilter(dynamic_array<ImageFilter>& filters, Object* owner, ImageFilterCallback callback)
{
    size_t kept = 0;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        if (!SameFilter(filters[i], owner, callback))
            filters[kept++] = filters[i];
    }
    while (filters.size() > kept)
        filters.pop_back();
}

void AddFilterToCamera(Component& camera, const ImageFilter& filter)
{
    static_cast<Camera&>(camera).AddImageFilter(filter);
}

void RemoveFilterFromCamera(Component& camera, Object* owner, ImageFilterCallback callback)
{
    static_cast<Camera&>(camera).RemoveImageFilter(owner, callback);
}

const ImageFilterHost s_FilterHost = {&s_CameraType, &AddFilterToCamera, &RemoveFilterFromCamera};

void InitializeCameraClass()
{
    SetImageFilterHost(&s_FilterHost);
}

void CleanupCameraClass()
{
    if (GetImageFilterHost() == &s_FilterHost)
        SetImageFilterHost(nullptr);
}
} // namespace

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Camera::~Camera()
{
    // A camera destroyed without being deactivated must not stay listed.
    UnregisterFromUpdateManager();
}

const TypeRecord* Camera::GetClassType()
{
    return &s_CameraType;
}

const TypeRecord* Camera::GetType() const
{
    return &s_CameraType;
}

void Camera::AwakeAfterLoad(int32_t mode)
{
    Behaviour::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(MonoBehaviour::GetClassType()))
            continue;
        auto& script = static_cast<MonoBehaviour&>(component);
        if (script.GetEnabled() && script.IsRegisteredWithUpdateManager())
            script.AddImageFilter();
    }
}

void Camera::RegisterWithUpdateManager()
{
    AllCameras* all = GetAllCameras();
    if (all == nullptr)
        return;
    for (Camera* camera : all->cameras)
    {
        if (camera == this)
            return;
    }
    all->cameras.push_back(this);
}

void Camera::UnregisterFromUpdateManager()
{
    AllCameras* all = GetAllCameras();
    if (all == nullptr)
        return;
    dynamic_array<Camera*>& cameras = all->cameras;
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        if (cameras[i] != this)
            continue;
        // Order is kept: cameras render in the order they came.
        for (size_t j = i + 1; j < cameras.size(); ++j)
            cameras[j - 1] = cameras[j];
        cameras.pop_back();
        return;
    }
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
}

void Camera::ResetAspect(float screenWidth, float screenHeight)
{
    m_ImplicitAspect = true;
    // A zero-height screen keeps the last aspect rather than dividing by zero.
    if (screenHeight > 0.0f && screenWidth > 0.0f)
        m_Aspect = screenWidth / screenHeight;
}

void UpdateAutomaticCameraAspects(int32_t screenWidth, int32_t screenHeight)
{
    AllCameras* all = GetAllCameras();
    if (all == nullptr)
        return;
    for (Camera* camera : all->cameras)
    {
        if (camera->IsAspectAutomatic())
            camera->ResetAspect(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    }
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    RemoveImageFilter(filter.owner, filter.callback);
    (filter.kind == kImageFilterAfterOpaque ? m_AfterOpaqueFilters : m_Filters).push_back(filter);
}

void Camera::RemoveImageFilter(Object* owner, ImageFilterCallback callback)
{
    EraseFilter(m_AfterOpaqueFilters, owner, callback);
    EraseFilter(m_Filters, owner, callback);
}

void Camera::RunImageFiltersAfterOpaque(Object* source, Object* destination)
{
    RunFilters(m_AfterOpaqueFilters, source, destination);
}

void Camera::RunImageFilters(Object* source, Object* destination)
{
    RunFilters(m_Filters, source, destination);
}

void Camera::RunFilters(dynamic_array<ImageFilter>& filters, Object* source, Object* destination)
{
    // A script may remove filters or destroy objects from its callback: the
    // owners are held by ID and each is looked for again before its call.
    dynamic_array<InstanceID> owners(kMemTempAlloc);
    for (const ImageFilter& filter : filters)
        owners.push_back(filter.owner->GetInstanceID());
    for (InstanceID id : owners)
    {
        Object* owner = InstanceIDToObject(id, false);
        for (const ImageFilter& filter : filters)
        {
            if (filter.owner != owner || owner == nullptr)
                continue;
            ImageFilterCallback callback = filter.callback;
            callback(owner, source, destination);
            break;
        }
    }
}

void RegisterCameraClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Behaviour::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<Camera>;
    descriptor.init.className = "Camera";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kCameraClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(Camera));
    descriptor.type = &s_CameraType;
    descriptor.initializeCallback = &InitializeCameraClass;
    descriptor.cleanupCallback = &CleanupCameraClass;
    RegisterType(descriptor);
}
