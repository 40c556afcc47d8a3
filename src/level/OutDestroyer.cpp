/*
 * Checks its object's world height on each update and destroys it below −200, skipping one already
 * being destroyed.
 */
#include "level/OutDestroyer.h"

#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(OutDestroyer) {
    Reflect<OutDestroyer>("OutDestroyer");
}

void OutDestroyer::Update() {
    if (gameObject()->IsDestroying()) return;
    if (transform()->position().y < -200.0f) Scene::Destroy(gameObject());
}

} // namespace lq
