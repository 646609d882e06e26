#pragma once
// The component through which the scene is seen. It keeps the image filters
// of the script components on its game object in two ordered lists: those
// that run after the opaque geometry, and those that run at the end of its
// rendering.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/MonoBehaviour/ImageFilter.h"
#include "Runtime/Objects/Behaviour.h"

class Camera : public Behaviour
{
public:
    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // Every enabled, registered script component of the game object adds
    // its filter again.
    void AwakeAfterLoad(int32_t mode) override;
    // An active camera is in the list of every camera.
    void RegisterWithUpdateManager() override;
    void UnregisterFromUpdateManager() override;

    // The width over the height of what the camera renders to; automatic
    // until set, then kept until reset.
    float GetAspect() const { return m_Aspect; }
    bool IsAspectAutomatic() const { return m_ImplicitAspect; }
    void SetAspect(float aspect);
    // Back to automatic, from the size of the screen the camera shows on.
    void ResetAspect(float screenWidth, float screenHeight);

    // A record of the same owner and callback is replaced, so that a filter
    // added by both the script's activation and the camera's awake is kept
    // once.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* owner, ImageFilterCallback callback);
    bool HasImageFilters() const { return !m_AfterOpaqueFilters.empty() || !m_Filters.empty(); }
    const dynamic_array<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const dynamic_array<ImageFilter>& GetImageFilters() const { return m_Filters; }

    // Calls the filters of one list in order with (owner, source,
    // destination); a filter removed by an earlier one is not called.
    void RunImageFiltersAfterOpaque(Object* source, Object* destination);
    void RunImageFilters(Object* source, Object* destination);

private:
    void RunFilters(dynamic_array<ImageFilter>& filters, Object* source, Object* destination);

    float m_Aspect = 1.0f;
    bool m_ImplicitAspect = true;
    dynamic_array<ImageFilter> m_AfterOpaqueFilters{kMemRenderer};
    dynamic_array<ImageFilter> m_Filters{kMemRenderer};
};

// The screen's size changed: every on-screen camera whose aspect is
// automatic takes the new one.
void UpdateAutomaticCameraAspects(int32_t screenWidth, int32_t screenHeight);

// Persistent type ID 20; its initialisation lets script components find the
// camera of their game object.
void RegisterCameraClass();
