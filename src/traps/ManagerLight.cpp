/*
 * Follows the arm's rope through the child count of its own object and loses the level when a
 * segment crosses an obstacle. Update first handles a changed count, which may warn, cut the arm
 * or record the newest segment in piceSave, and then line-tests the recorded segments. A segment
 * wrapped on a new anchor gets an InsOutline, which can call DeleteNeo when it is destroyed, so
 * gioihan and neoSave change from both sides.
 */
#include "traps/ManagerLight.h"

#include <algorithm>

#include "gamecore/GameFlow.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/TrapGame.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/rope/Rope.h"
#include "traps/InsOutline.h"

namespace lq {

LQ_REFLECT(ManagerLight) {
    Reflect<ManagerLight>("ManagerLight")
        .field("Check", &ManagerLight::Check)
        .field("chidSave", &ManagerLight::chidSave)
        .field("neoSave", &ManagerLight::neoSave)
        .field("mater", &ManagerLight::mater)
        .field("materStart", &ManagerLight::materStart)
        .field("hand", &ManagerLight::hand)
        .field("ropeme", &ManagerLight::ropeme)
        .field("gioihan", &ManagerLight::gioihan)
        .field("chekGioiHan", &ManagerLight::chekGioiHan)
        .field("cotay", &ManagerLight::cotay)
        .field("piceStart", &ManagerLight::piceStart)
        .field("isMaxPoint", &ManagerLight::isMaxPoint)
        .field("kt", &ManagerLight::kt)
        .field("piceSave", &ManagerLight::piceSave)
        .field("layer", &ManagerLight::layer);
}

namespace {

constexpr int kBand = 30;
constexpr int kStep = 60;
constexpr int kMinLimit = 70;

// Index in the high half, generation in the low half. The key comes from the handle, not the
// segment, so it can still be built after the segment has gone.
uint64_t KeyOf(const Ref<RopeSegment>& r) {
    ObjectHandle h = r.handle();
    return (uint64_t(h.index) << 32) | h.generation;
}

RopeSegment* SegmentAt(Transform* node, int i) {
    Transform* child = node->GetChild(i);
    return child ? child->gameObject()->GetComponent<RopeSegment>() : nullptr;
}

} // namespace

void ManagerLight::Awake() {
    ropeme = GetComponent<Rope>();
    // The rope's back end is the wrist, which the cut in UpdateSegments ties the first segment to.
    if (ropeme) cotay = ropeme->backEnd();
    piceStart = SegmentAt(transform(), 0);
}

void ManagerLight::Update() {
    if (!Check) return;
    UpdateSegments();
    CheckCrossing();
}

void ManagerLight::SetArmTexture(const std::shared_ptr<Texture>& texture) {
    if (hand && hand->meshHand) hand->meshHand->material()->mainTexture = texture;
}

void ManagerLight::UpdateSegments() {
    int n = transform()->childCount();
    if (n == chidSave) return;
    LevelFlow* gc = LevelFlow::Current();
    // With gioihan 70, counts 71 to 100 only warn with the border texture, and 101 or more cuts
    // the arm.
    if (n > gioihan && n <= gioihan + kBand) {
        chekGioiHan = true;
        if (gc) SetArmTexture(gc->HandTexture(LevelFlow::HandLook::Border));
        isMaxPoint = true;
    } else if (n > gioihan + kBand) {
        // Far over the limit: cut the arm back to its first stretch, tied to the wrist again.
        if (ropeme) ropeme->SetEnabled(false);
        // Child 0 may not have existed yet in Awake, so it is looked up again here.
        if (!piceStart) piceStart = SegmentAt(transform(), 0);
        if (piceStart && cotay) piceStart->back().SetAttached(cotay);
        if (gc) SetArmTexture(gc->HandTexture(LevelFlow::HandLook::Normal));
        // Counts down so that removing a child cannot shift the indices still to be visited;
        // children 0 and 1 stay. The rope is disabled around this so it does not run on a half-cut
        // arm.
        for (int i = n - 1; i >= 2; --i)
            Scene::Destroy(transform()->GetChild(i)->gameObject());
        if (ropeme) ropeme->SetEnabled(true);
    } else {
        if (isMaxPoint && gc) SetArmTexture(gc->HandTexture(LevelFlow::HandLook::Normal));
        chekGioiHan = false;
        isMaxPoint = false;
    }
    // Must follow the branches above: RegisterNewest reads chekGioiHan to decide whether a new
    // anchor raises the limit.
    if (n > chidSave) RegisterNewest(n);
    chidSave = n;
}

void ManagerLight::RegisterNewest(int childCount) {
    RopeSegment* seg = SegmentAt(transform(), childCount - 1);
    if (!seg) return;
    piceSave.push_back(seg);
    known_[KeyOf(piceSave.back())] = {seg->front().position().xy(), seg->back().position().xy()};

    GameObject* attached = seg->front().attachedTo();
    Transform* anchorNode = attached ? attached->transform()->parent() : nullptr;
    if (!anchorNode) return;
    GameObject* anchor = anchorNode->gameObject();
    // An anchor already in neoSave gets no second outline and earns no more room, so wrapping the
    // same object twice cannot raise the limit twice.
    kt = std::find(neoSave.begin(), neoSave.end(), Ref<GameObject>(anchor)) == neoSave.end();
    if (!kt) return;
    // Reaching a new anchor in the warning band earns the arm more room.
    if (chekGioiHan) gioihan += kStep;
    neoSave.push_back(anchor);
    seg->gameObject()->AddComponent<InsOutline>()->On(seg, this);
}

// Undoes one kStep: 130 goes back to 70, while 70 stays at 70 because of the floor.
void ManagerLight::DeleteNeo(GameObject* neoData) {
    gioihan = std::max(gioihan - kStep, kMinLimit);
    auto it = std::find(neoSave.begin(), neoSave.end(), Ref<GameObject>(neoData));
    if (it != neoSave.end()) neoSave.erase(it);
}

void ManagerLight::CheckCrossing() {
    if (!Check) return;
    LevelContent* level = hand ? hand->Lvme.get() : nullptr;
    if (level && level->BlockLv) return;
    // Runs backwards because an erase then moves only entries that were already visited.
    for (int i = int(piceSave.size()) - 1; i >= 0; --i) {
        Ref<RopeSegment> ref = piceSave[i];
        uint64_t key = KeyOf(ref);
        RopeSegment* seg = ref;
        // Refreshed while the segment lives, since its end points cannot be read once it has gone.
        if (seg) known_[key] = {seg->front().position().xy(), seg->back().position().xy()};
        auto it = known_.find(key);
        // Segments no longer than 0.05 are not line-tested.
        if (it != known_.end() && Vector2::Distance(it->second.front, it->second.back) <= 0.05f) continue;
        if (!seg) {
            piceSave.erase(piceSave.begin() + i);
            known_.erase(key);
            continue;
        }
        RaycastHit hit;
        if (!Physics::Linecast(seg->front().position(), seg->back().position(), layer, hit)) continue;
        GameObject* crossed = hit.collider ? hit.collider->gameObject() : nullptr;
        if (!crossed) continue;
        if (level) {
            if (crossed->CompareTag("Player2")) level->modelClose = true;
            if (crossed->CompareTag("Player3")) level->modelClose2 = true;
        }
        // A trap decides for itself what a hit means, so watching goes on and its HitMe may be
        // called again next frame.
        if (auto* trap = crossed->GetComponent<TrapGame>()) {
            trap->HitMe();
            continue;
        }
        // The catcher is noted before Thua starts the loss. Clearing Check then stops Update, so
        // the loss is raised once.
        if (level) level->NoteCaughtBy(crossed);
        if (hand) hand->Thua();
        Check = false;
        ShowImpactMarker(hit.point);
        return;
    }
}

} // namespace lq
