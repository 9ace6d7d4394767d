#include "engine/physics3d/SphereBoxes.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>

namespace engine::detail {

namespace {

const btCompoundShape& CompoundOf(const btCollisionObjectWrapper* w) {
    return *static_cast<const btCompoundShape*>(w->getCollisionShape());
}

}  // namespace

bool SphereBoxesAlgorithm::AllBoxes(const btCollisionShape* shape) {
    if (!shape || shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto& compound = *static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    return compound.getNumChildShapes() > 0;
}

btCollisionAlgorithm* SphereBoxesAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // Registered both ways round: the compound is body 0 when this function is the swapped one.
    const btCollisionObjectWrapper* compound = m_swapped ? body0 : body1;
    // A shared manifold (a parent compound's) stays with Bullet's general pairing.
    if (ci.m_manifold || !AllBoxes(compound->getCollisionShape()))
        return m_swapped ? general.CreateCollisionAlgorithm(ci, body0, body1)
                         : generalSwapped.CreateCollisionAlgorithm(ci, body0, body1);
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxesAlgorithm));
    return new (memory) SphereBoxesAlgorithm(ci, body0, body1, m_swapped);
}

SphereBoxesAlgorithm::SphereBoxesAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), m_swapped(swapped) {}

SphereBoxesAlgorithm::~SphereBoxesAlgorithm() {
    for (int i = 0; i < static_cast<int>(m_children.size()); ++i) DropChild(i);
}

void SphereBoxesAlgorithm::DropChild(int index) {
    btCollisionAlgorithm*& child = m_children[static_cast<size_t>(index)];
    if (!child) return;
    child->~btCollisionAlgorithm();  // releases its manifold
    m_dispatcher->freeCollisionAlgorithm(child);
    child = nullptr;
}

void SphereBoxesAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    for (btCollisionAlgorithm* child : m_children)
        if (child) child->getAllContactManifolds(manifolds);
}

void SphereBoxesAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionObjectWrapper* sphereWrap = m_swapped ? body1 : body0;
    const btCollisionObjectWrapper* compoundWrap = m_swapped ? body0 : body1;
    const btCompoundShape& compound = CompoundOf(compoundWrap);
    const int count = compound.getNumChildShapes();
    if (compound.getUpdateRevision() != m_revision) {
        for (int i = 0; i < static_cast<int>(m_children.size()); ++i) DropChild(i);
        m_children.assign(static_cast<size_t>(count), nullptr);
        m_revision = compound.getUpdateRevision();
    }

    const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
    const btTransform& compoundPose = compoundWrap->getWorldTransform();
    const btVector3 centre = compoundPose.invXform(sphereWrap->getWorldTransform().getOrigin());
    // The sphere-box test keeps points out to the manifold's breaking distance: never more than the
    // sphere's own, which Bullet takes as the default share of its bounding sphere (radius x root 3).
    // Twice the default share of the radius is past it, without the virtual walk to work it out.
    const btScalar breaking = 2 * gContactBreakingThreshold * sphere->getRadius();
    const btCollisionObject* compoundObject = compoundWrap->getCollisionObject();

    for (int i = 0; i < count; ++i) {
        const auto* box = static_cast<const btBoxShape*>(compound.getChildShape(i));
        const btTransform& childPose = compound.getChildTransform(i);
        const btVector3 p = childPose.invXform(centre);
        const btVector3 half = box->getHalfExtentsWithoutMargin();
        const btVector3 nearest(std::clamp(p.x(), -half.x(), half.x()),
                                std::clamp(p.y(), -half.y(), half.y()),
                                std::clamp(p.z(), -half.z(), half.z()));
        const btScalar surface = sphere->getRadius() + box->getMargin();
        const btScalar distance2 = (p - nearest).length2();
        const bool inReach = distance2 <= (surface + breaking) * (surface + breaking);
        btCollisionAlgorithm*& child = m_children[static_cast<size_t>(i)];
        if (!inReach && !child) continue;
        // A test (and its manifold, maybe empty) is kept until the sphere is a radius clear of the
        // box, about as long as Bullet's compound pass keeps it (until the bounding boxes part):
        // while it is kept, a moving kinematic box wakes a sphere that slept on it.
        const btScalar keep = surface + std::max(breaking, sphere->getRadius());
        const bool kept = distance2 <= keep * keep;

        const btTransform childWorld = compoundPose * childPose;
        btCollisionObjectWrapper childWrap(compoundWrap, box, compoundObject, childWorld, -1, i);
        if (!child) {
            child = m_swapped ? m_dispatcher->findAlgorithm(&childWrap, sphereWrap, nullptr,
                                                            BT_CONTACT_POINT_ALGORITHMS)
                              : m_dispatcher->findAlgorithm(sphereWrap, &childWrap, nullptr,
                                                            BT_CONTACT_POINT_ALGORITHMS);
            if (!child) continue;
        }
        // The points carry the child's index, as Bullet's compound pairing gives them.
        const btCollisionObjectWrapper* saved;
        if (m_swapped) {
            saved = result->getBody0Wrap();
            result->setBody0Wrap(&childWrap);
            result->setShapeIdentifiersA(-1, i);
            child->processCollision(&childWrap, sphereWrap, info, result);
            result->setBody0Wrap(saved);
        } else {
            saved = result->getBody1Wrap();
            result->setBody1Wrap(&childWrap);
            result->setShapeIdentifiersB(-1, i);
            child->processCollision(sphereWrap, &childWrap, info, result);
            result->setBody1Wrap(saved);
        }
        if (!kept) DropChild(i);
    }
}

}  // namespace engine::detail
