#include "Runtime/Rendering/RendererBounds.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A renderer that draws a box it is given, as a mesh renderer would its mesh.
class BoxRenderer : public Renderer
{
public:
    using Renderer::Renderer;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

TypeRecord s_BoxRendererType = ORVIX_UNREGISTERED_TYPE_RECORD;
const TypeRecord* BoxRenderer::GetType() const
{
    return &s_BoxRendererType;
}
const TypeRecord* BoxRenderer::GetClassType()
{
    return &s_BoxRendererType;
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

void ExpectBox(const AABB& expected, const AABB& actual)
{
    ExpectVector(expected.m_Center, actual.m_Center);
    ExpectVector(expected.m_Extent, actual.m_Extent);
}

class RendererBoundsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterEditorExtensionClass();
        RegisterNamedObjectClass();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterTransformClass();
        RegisterRendererClasses();
        TypeRegistrationDescriptor descriptor = {};
        descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        descriptor.init.base = Renderer::GetClassType();
        descriptor.init.factory = &ProduceObjectOfClass<BoxRenderer>;
        descriptor.init.className = "BoxRenderer";
        descriptor.init.module = "Core";
        descriptor.init.persistentTypeID = 9401;
        descriptor.init.size = static_cast<int32_t>(sizeof(BoxRenderer));
        descriptor.type = &s_BoxRendererType;
        RegisterType(descriptor);
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
    }

    void TearDown() override
    {
        // Transforms first (every one here is a root), then the rest.
        for (const TypeRecord* type : {Transform::GetClassType(), Object::GetClassType()})
        {
            dynamic_array<Object*> left(kMemTempAlloc);
            FindObjectsOfType(type, left, false);
            for (Object* object : left)
                DestroySingleObject(object);
        }
        GetTypeRegistry()->CallCleanupCallbacks();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    template<typename T> T& Produce()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }

    GameObject& NewGameObject(const Vector3f& position)
    {
        GameObject& gameObject = Produce<GameObject>();
        Transform& transform = Produce<Transform>();
        gameObject.AppendComponent(transform);
        transform.SetPosition(position);
        return gameObject;
    }

    template<typename T = BoxRenderer> T& AddRenderer(GameObject& gameObject, const AABB& localBounds)
    {
        T& renderer = Produce<T>();
        renderer.SetLocalAABB(localBounds);
        gameObject.AppendComponent(renderer);
        return renderer;
    }

    static Transform& TransformOf(GameObject& gameObject) { return *gameObject.QueryComponent<Transform>(); }
};

const Vector3f kUnwritten(-99, -99, -99);
} // namespace

TEST_F(RendererBoundsTest, WithoutRendererOrBoundsTheZeroBoxAndFalse)
{
    struct Case
    {
        const char* name;
        bool withRenderer;
        bool cornersWritten;
        Vector3f corner;
    };
    // Zero extents at (5, 5, 5): the zero box (centre moved to the origin);
    // the corners are written all the same.
    const Case cases[] = {{"no renderer", false, false, kUnwritten}, {"zero extents", true, true, {5, 5, 5}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = NewGameObject({0, 0, 0});
        if (c.withRenderer)
            AddRenderer(gameObject, AABB({5, 5, 5}, {0, 0, 0}));
        AABB box({7, 7, 7}, {7, 7, 7});
        EXPECT_FALSE(TryGetRendererWorldAABB(gameObject, box));
        ExpectBox(AABB({0, 0, 0}, {0, 0, 0}), box);
        ExpectBox(AABB({0, 0, 0}, {0, 0, 0}), GetRendererWorldAABB(gameObject));
        box = AABB({7, 7, 7}, {7, 7, 7});
        EXPECT_FALSE(CalculateRendererLocalAABB(gameObject, box));
        ExpectBox(AABB({0, 0, 0}, {0, 0, 0}), box);
        Vector3f corners[8];
        for (Vector3f& corner : corners)
            corner = kUnwritten;
        EXPECT_FALSE(GetRendererWorldCorners(gameObject, corners));
        for (const Vector3f& corner : corners)
            ExpectVector(c.corner, corner);
    }
}

TEST_F(RendererBoundsTest, TranslatedRendererGivesLocalAndWorldBoxes)
{
    GameObject& gameObject = NewGameObject({10, 0, 0});
    AddRenderer(gameObject, AABB({0, 1, 0}, {1, 1, 1}));
    AABB local;
    ASSERT_TRUE(CalculateRendererLocalAABB(gameObject, local));
    ExpectBox(AABB({0, 1, 0}, {1, 1, 1}), local);
    AABB world;
    ASSERT_TRUE(TryGetRendererWorldAABB(gameObject, world));
    ExpectBox(AABB({10, 1, 0}, {1, 1, 1}), world);
    ExpectBox(world, GetRendererWorldAABB(gameObject));
    Vector3f corners[8];
    ASSERT_TRUE(GetRendererWorldCorners(gameObject, corners));
    ExpectVector({9, 0, -1}, corners[0]);
    ExpectVector({11, 2, 1}, corners[7]);
}

TEST_F(RendererBoundsTest, FirstRendererOfTheGameObjectAnswers)
{
    GameObject& gameObject = NewGameObject({0, 0, 0});
    AddRenderer(gameObject, AABB({1, 0, 0}, {1, 1, 1}));
    AddRenderer<SkinnedMeshRenderer>(gameObject, AABB({0, 0, 8}, {2, 2, 2}));
    AABB world;
    ASSERT_TRUE(TryGetRendererWorldAABB(gameObject, world));
    ExpectBox(AABB({1, 0, 0}, {1, 1, 1}), world);
}

TEST_F(RendererBoundsTest, StaticallyBatchedBoundsAreInTheRootsSpace)
{
    GameObject& root = NewGameObject({3, 0, 0});
    GameObject& gameObject = NewGameObject({10, 0, 0});
    BoxRenderer& renderer = AddRenderer(gameObject, AABB({0, 1, 0}, {1, 1, 1}));
    renderer.SetStaticBatchRoot(TransformOf(root).GetInstanceID());
    EXPECT_EQ(&TransformOf(root), renderer.GetRenderingTransform());
    // The batch world matrix is its own when batching: the renderer's bounds
    // are then stated in world space and carried into the root's.
    renderer.SetLocalAABB(AABB({10, 1, 0}, {1, 1, 1}));
    AABB local;
    ASSERT_TRUE(CalculateRendererLocalAABB(gameObject, local));
    ExpectBox(AABB({10, 1, 0}, {1, 1, 1}), local);
    AABB world;
    ASSERT_TRUE(TryGetRendererWorldAABB(gameObject, world));
    ExpectBox(AABB({13, 1, 0}, {1, 1, 1}), world);

    // A root that is gone, or not a Transform: no rendering transform, the
    // bounds stay where they are, and no fault.
    for (InstanceID missing : {InstanceID(123456), root.GetInstanceID()})
    {
        renderer.SetStaticBatchRoot(missing);
        EXPECT_EQ(nullptr, renderer.GetRenderingTransform());
        ASSERT_TRUE(TryGetRendererWorldAABB(gameObject, world));
        ExpectBox(AABB({10, 1, 0}, {1, 1, 1}), world);
        ASSERT_TRUE(CalculateRendererLocalAABB(gameObject, local));
        ExpectBox(AABB({10, 1, 0}, {1, 1, 1}), local);
    }
}

TEST_F(RendererBoundsTest, SkinnedRenderersGiveTheWorldBoxCorners)
{
    // Turned 45 degrees about z: a mesh renderer's corners turn with it, a
    // skinned renderer's are those of the (larger) world box.
    const float half = std::sqrt(0.5f);
    const Quaternionf turn(0, 0, std::sin(0.3926991f), std::cos(0.3926991f));
    struct Case
    {
        const char* name;
        bool skinned;
        Vector3f firstCorner;
    };
    const Case cases[] = {{"mesh", false, {0, -2 * half, -1}}, {"skinned", true, {-2 * half, -2 * half, -1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = NewGameObject({0, 0, 0});
        TransformOf(gameObject).SetRotation(turn);
        if (c.skinned)
            AddRenderer<SkinnedMeshRenderer>(gameObject, AABB({0, 0, 0}, {1, 1, 1}));
        else
            AddRenderer(gameObject, AABB({0, 0, 0}, {1, 1, 1}));
        Vector3f corners[8];
        ASSERT_TRUE(GetRendererWorldCorners(gameObject, corners));
        ExpectVector(c.firstCorner, corners[0]);
    }
}
