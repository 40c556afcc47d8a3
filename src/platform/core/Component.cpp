/*
 * Connects a component to its object and scene: the transform, name and active state come from the
 * object, while activation and routines are passed to the scene. Without an object or scene these
 * calls do nothing or give an empty result.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace lq {

Component::~Component() {
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->StopRoutinesOf(this);
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->name : empty;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !gameObject_->buildingSuspended();
}

// The flag is stored before the scene is told, so the activation steps already see the new state.
// On an inactive or still building object only the flag and the shape clock change.
void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    GameObject::NoteShapeChange();
    if (!gameObject_ || !gameObject_->scene() || gameObject_->buildingSuspended()) return;
    if (!gameObject_->activeInHierarchy()) return;
    if (e)
        gameObject_->scene()->ComponentActivated(this);
    else
        gameObject_->scene()->ComponentDeactivated(this, false);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    Scene* s = gameObject_ ? gameObject_->scene() : nullptr;
    // Only the object's active state is tested, so a disabled component can still start a routine.
    if (!s || !gameObject_->activeInHierarchy()) return {}; // an inactive host cannot run routines
    return s->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle h) {
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->StopRoutine(h);
}

void Component::StopAllCoroutines() {
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->StopRoutinesOf(this);
}

} // namespace lq
