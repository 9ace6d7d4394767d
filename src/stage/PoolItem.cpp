/*
 * Passes parent changes to the transform and visibility to the GameObject.
 */
#include "stage/PoolItem.hpp"

void PoolItem::SetParent(engine::Transform* parent) {
    transform().SetParent(parent);
}

void PoolItem::SetActive(bool active) {
    gameObject().SetActive(active);
}
