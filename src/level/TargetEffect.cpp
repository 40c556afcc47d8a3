/*
 * Reacts to a grab in one of six ways, chosen by the target field. Start first gathers the
 * colliders that two of the kinds need, then HitMe carries out the reaction. For TARGET47 the work
 * goes on after the grab: HitMe sets the hand's GameOver and opens the contact handler,
 * OnTriggerEnter counts the items it touches, and reaching nbtargetWin clears GameOver again.
 * CHANGEPOS leaves a half-second tween running when HitMe returns.
 */
#include "level/TargetEffect.h"

#include "gamecore/TaskUtil.h"
#include "level/DragHand.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/Templates.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(TargetEffect) {
    ReflectEnum<TARGET_ALL>(
        {{"DOIANH", 0}, {"TARGET47", 1}, {"ACTIVE", 2}, {"INSTARGET", 3}, {"OFFBOX", 4}, {"CHANGEPOS", 5}});
    TrapGame::ReflectBase();
    Reflect<TargetEffect>("TargetEffect")
        .base<TrapGame>()
        .field("target", &TargetEffect::target)
        .field("spr", &TargetEffect::spr)
        .field("Sprme", &TargetEffect::Sprme)
        .field("nbtargetWin", &TargetEffect::nbtargetWin)
        .field("ContacDemTarget", &TargetEffect::ContacDemTarget)
        .field("demtarget", &TargetEffect::demtarget)
        .field("Hand", &TargetEffect::Hand)
        .field("boxme", &TargetEffect::boxme)
        .field("objectShow", &TargetEffect::objectShow)
        .field("objectOff", &TargetEffect::objectOff)
        .field("skeletonShow", &TargetEffect::skeletonShow)
        .field("skeletonOff", &TargetEffect::skeletonOff)
        .field("objIns", &TargetEffect::objIns)
        .field("BoxMeAll", &TargetEffect::BoxMeAll)
        .field("winTargetPos", &TargetEffect::winTargetPos)
        .field("objChangePos", &TargetEffect::objChangePos);
}

namespace {

// These arrays must be filled completely; an empty entry is a broken template, reported and skipped.
template <class T> bool Present(const Ref<T>& entry, const GameObject* owner, const char* array, size_t i) {
    // An empty entry is logged with its array and index, such as objectShow[2], and the caller's
    // loop goes on to the next one.
    if (entry) return true;
    Log::Error("TargetEffect on \"" + owner->name + "\": " + array + "[" + std::to_string(i) + "] is empty");
    return false;
}

} // namespace

void TargetEffect::Start() {
    if (target == TARGET_ALL::OFFBOX) {
        // The list is rebuilt from this object's own colliders, so entries filled in by the
        // template do not survive Start.
        BoxMeAll.clear();
        for (auto* c : gameObject()->GetComponents<Collider>())
            BoxMeAll.push_back(c);
    } else if (target == TARGET_ALL::TARGET47) {
        boxme = gameObject()->GetComponent<Collider>();
    }
}

void TargetEffect::HitMe() {
    switch (target) {
    case TARGET_ALL::DOIANH:
        if (Sprme) Sprme->sprite = spr;
        break;
    case TARGET_ALL::TARGET47:
        // The hand disabled the collider when it grabbed; the carried target must feel the items.
        if (boxme) boxme->SetEnabled(true);
        if (Hand) Hand->GameOver = true;
        // OnTriggerEnter ignores contacts until this flag is set, so items touched before the grab
        // are not counted.
        ContacDemTarget = true;
        break;
    case TARGET_ALL::ACTIVE:
        for (size_t i = 0; i < objectShow.size(); ++i)
            if (Present(objectShow[i], gameObject(), "objectShow", i)) objectShow[i]->SetActive(true);
        for (size_t i = 0; i < objectOff.size(); ++i)
            if (Present(objectOff[i], gameObject(), "objectOff", i)) objectOff[i]->SetActive(false);
        for (size_t i = 0; i < skeletonShow.size(); ++i)
            if (Present(skeletonShow[i], gameObject(), "skeletonShow", i)) {
                skeletonShow[i]->gameObject()->SetActive(true);
                // A skeleton with alpha 0 is not drawn even while active, so the alpha is set as
                // well.
                skeletonShow[i]->SetAlpha(1);
            }
        for (size_t i = 0; i < skeletonOff.size(); ++i)
            if (Present(skeletonOff[i], gameObject(), "skeletonOff", i))
                skeletonOff[i]->gameObject()->SetActive(false);
        break;
    case TARGET_ALL::INSTARGET:
        if (objIns) {
            Transform* src = objIns->transform();
            // The copy goes under the source's parent; it then takes the source's world position,
            // but its rotation is reset whatever rotation the source has.
            GameObject* copy = Instantiate(objIns.get(), src->parent());
            if (copy) {
                copy->transform()->SetPosition(src->position());
                copy->transform()->SetRotation(Quaternion::identity());
            }
        }
        break;
    case TARGET_ALL::OFFBOX:
        for (auto& box : BoxMeAll)
            if (box) box->SetEnabled(false);
        break;
    case TARGET_ALL::CHANGEPOS:
        if (objChangePos && winTargetPos)
            Tweens::Move(objChangePos->transform(), winTargetPos->position(), 0.5f);
        break;
    }
}

void TargetEffect::OnTriggerEnter(Collider* other) {
    if (target != TARGET_ALL::TARGET47 || !other || !ContacDemTarget) return;
    GameObject* item = other->gameObject();
    // The name must be exactly "target". The carried object may bear that name too, so it is kept
    // from collecting itself.
    if (item->name != "target" || item == gameObject()) return;
    demtarget += 1;
    Tweens::Move(item->transform(), transform()->position(), 0.05f);
    // The delayed call holds a Ref and tests it, because the item may already be gone when the
    // 0.05 seconds are up.
    Ref<GameObject> picked = item;
    TaskUtil::Delay(
        this,
        [picked] {
            if (picked) Scene::Destroy(picked.get());
        },
        0.05f);
    // GameOver is cleared at the moment the count is reached: with nbtargetWin 3, the first two
    // items leave it set and the third clears it.
    if (demtarget == nbtargetWin && Hand) Hand->GameOver = false;
}

} // namespace lq
