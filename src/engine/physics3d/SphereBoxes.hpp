// A sphere against a compound of boxes: how a fruit meets the container, whose floor, walls and lid
// are the box children of one kinematic body. Engine-internal, beside World3D (Bullet's headers).
//
// Bullet's own compound pairing works out every child's world bounding box for every sphere, four
// times a fixed step, before it looks closer; here the sphere's centre is taken into the compound's
// frame once and measured against each box directly. A box within reach (touching, or within the
// contact breaking distance) is handed to Bullet's sphere-box test exactly as the compound pairing
// would hand it, with the child's index on every point, so the contact points are Bullet's own. A box
// the sphere has left keeps its test (and its manifold) until the sphere is a radius clear of it, as
// Bullet's pass keeps one until the bounding boxes part: Bullet wakes a sleeping body by the
// manifolds it shares with a moving kinematic body, points or none.
//
// Only pairs whose compound holds nothing but boxes come here; any other compound gets Bullet's
// general compound pairing (CreateFunc decides when the pair is first met).
#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <vector>

namespace engine::detail {

class SphereBoxesAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    SphereBoxesAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                         bool swapped);
    ~SphereBoxesAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;  // nothing here sweeps
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // Whether a compound may take this pairing: every child a box.
    static bool AllBoxes(const btCollisionShape* shape);

    // Registered for sphere–compound (and, swapped, compound–sphere) pairs.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCompoundCollisionAlgorithm::CreateFunc general;
        btCompoundCollisionAlgorithm::SwappedCreateFunc generalSwapped;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    void DropChild(int index);

    bool m_swapped;  // body 0 is the compound
    int m_revision = -1;
    std::vector<btCollisionAlgorithm*> m_children;  // sphere-box tests of the boxes in reach
};

}  // namespace engine::detail
