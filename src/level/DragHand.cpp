#include "level/DragHand.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "gamecore/GameFlow.h"
#include "gamecore/Utility.h"
#include "level/LevelContent.h"
#include "level/TrapGame.h"
#include "level/handHint.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PolylineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/rope/Rope.h"
#include "platform/tween/Tween.h"

namespace lq {

LQ_REFLECT(DragHand) {
    Reflect<DragHand>("DragHand")
        .field("rdMe", &DragHand::rdMe)
        .field("playerLook", &DragHand::playerLook)
        .field("myPosition", &DragHand::myPosition)
        .field("direction", &DragHand::direction)
        .field("posStart", &DragHand::posStart)
        .field("Block", &DragHand::Block)
        .field("boxFind", &DragHand::boxFind)
        .field("move", &DragHand::move)
        .field("posmoveve", &DragHand::posmoveve)
        .field("speednow", &DragHand::speednow)
        .field("movementSpeed", &DragHand::movementSpeed)
        .field("GameOver", &DragHand::GameOver)
        .field("hand", &DragHand::hand)
        .field("handShow", &DragHand::handShow)
        .field("sprMe", &DragHand::sprMe)
        .field("posCotay", &DragHand::posCotay)
        .field("taycam", &DragHand::taycam)
        .field("Lvme", &DragHand::Lvme)
        .field("gocStart", &DragHand::gocStart)
        .field("offSet", &DragHand::offSet)
        .field("MoveTarget", &DragHand::MoveTarget)
        .field("ObjectHint", &DragHand::ObjectHint)
        .field("meshHand", &DragHand::meshHand)
        .field("CreatHint", &DragHand::CreatHint)
        .field("checkkeutay", &DragHand::checkkeutay)
        .field("layerTrap", &DragHand::layerTrap)
        .field("ChekTarget", &DragHand::ChekTarget)
        .field("MoveAgain", &DragHand::MoveAgain)
        .field("boxMoveAgain", &DragHand::boxMoveAgain)
        .field("target", &DragHand::target)
        .field("posBoc", &DragHand::posBoc)
        .field("sttTarget", &DragHand::sttTarget)
        .field("Tutorial", &DragHand::Tutorial)
        .field("contacStt", &DragHand::contacStt)
        .field("grabBurst", &DragHand::grabBurst)
        .method("Thua", &DragHand::Thua);
}

namespace {

// The marker at the point where the hand was caught shows this long.
constexpr float kImpactShown = 0.233f;
// The retracting hand counts as arrived this close to its next point (world units).
constexpr float kArrivedDistance = 0.05f;
// How hard the hand is pulled toward the finger: velocity per unit of distance left, per second.
constexpr float kDragPull = 500.0f;
// Within this many screen pixels of the finger the hand has caught up; turning would only jitter.
constexpr float kTurnDeadZonePixels = 0.2f;
// How fast the hand turns toward where it is dragged (share of the way per second).
constexpr float kTurnRate = 13.0f;
// The level settles this long before the target's mark hides and the pointer tutorial shows.
constexpr float kTutorialDelay = 0.1f;
// The grab: the prize flies into the hand and the hand turns back, each taking this long, and
// then the pull home starts.
constexpr float kGrabSeconds = 0.3f;
// The grab's burst grows from this size to the next while it fades, in kGrabSeconds.
constexpr float kBurstStartScale = 0.4f;
constexpr float kBurstEndScale = 1.5f;
// Recording a hint: the drawn path joins the hint this long after the grab.
constexpr float kRecordedPathDelay = 0.3f;
// Home with the prize: the level's ending starts this long after the hand arrives.
constexpr float kWinEndingDelay = 1.0f;
// Caught: the level's ending starts this long after the catch.
constexpr float kLoseEndingDelay = 0.5f;
// A prize dropped by a caught hand falls this far (world units) while it fades, in this time.
constexpr float kDropDistance = 1.0f;
constexpr float kDropSeconds = 1.0f;
// The target's mark hides this long into a drag and shows again this long after letting go,
// growing or shrinking in kMarkScaleSeconds.
constexpr float kMarkHideAfterPress = 5.0f;
constexpr float kMarkShowAfterRelease = 3.0f;
constexpr float kMarkScaleSeconds = 0.5f;

bool IsTrapTag(const GameObject* go) {
    return go->CompareTag("Player") || go->CompareTag("Player2") || go->CompareTag("Player3");
}

Vector3 Flat(Vector3 p) {
    return {p.x, p.y, 0};
}

} // namespace

void ShowImpactMarker(Vector3 point) {
    ScreenFlow* ui = ScreenFlow::Current();
    Ref<GameObject> marker = ui ? ui->ImpactMarker() : nullptr;
    if (!marker) return;
    marker->transform()->SetPosition(Flat(point));
    marker->SetActive(true);
    Utility::Delay(
        [marker] {
            if (marker) marker->SetActive(false);
        },
        kImpactShown);
}

void DragHand::Awake() {
    rdMe = GetComponent<Rigidbody>();
    Transform* t = transform();
    if (Transform* c0 = t->GetChild(0)) sprMe = c0->gameObject()->GetComponent<SpriteRenderer>();
    posCotay = t->GetChild(1);
    if (hand) meshHand = hand->gameObject()->GetComponent<MeshRenderer>();
}

void DragHand::Start() {
    // Home is where the hand rests beside the shoulder, taken before any press can move it: a
    // press in the level's first moments must not leave home wherever the pointer dragged it.
    posStart = transform()->position().xy();
    gocStart = transform()->eulerAngles();
    Ref<DragHand> self = this;
    Utility::Delay(
        [self] {
            DragHand* h = self;
            if (!h) return;
            h->ShowOff();
            // Not in a level that is already over (the capture copy is posed as won from the
            // start): the pointer would show in the shared picture.
            if (h->Tutorial && !(h->Lvme && h->Lvme->BlockLv)) h->Tutorial->SetActive(true);
        },
        kTutorialDelay);
}

Vector2 DragHand::PointerWorld() const {
    Vector3 screen = Input::mousePosition();
    Camera* cam = Camera::main();
    if (!cam) return screen.xy();
    return cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
}

void DragHand::Update() {
    if (Lvme && Lvme->BlockLv) return;
    Transform* t = transform();

    if (move) {
        speednow = movementSpeed * Time::deltaTime();
        Vector2 p = Vector2::MoveTowards(t->position().xy(), posmoveve, speednow);
        t->SetPosition({p.x, p.y, 0});
        if (handShow && posCotay && handShow->positionCount() > 0)
            handShow->SetPosition(handShow->positionCount() - 1, posCotay->position());
        if (Vector2::Distance(t->position().xy(), posmoveve) <= kArrivedDistance) SetTarget();
        CheckMove();
    }

    bool dragging = Block;
    if (Input::GetMouseButtonDown(0)) {
        // No new drag from the grab until the arm has pulled back home: the prize is on its way.
        if (move || grabbing_) return;
        if (Tutorial) Tutorial->SetActive(false);
        ManagerStt(true);
        offSet = t->position().xy() - PointerWorld();
        MoveTarget = t->position().xy();
        ChekTarget = false;
        if (boxFind) boxFind->SetEnabled(true);
        if (boxMoveAgain) boxMoveAgain->SetEnabled(false);
        Block = true;
        dragging = true;
    }

    if (dragging) {
        MoveTarget = PointerWorld() + offSet;
        playerLook = MoveTarget;
        myPosition = t->position().xy();
        direction = playerLook - myPosition;
        // The pull grows with the distance left; the drag has no speed cap.
        Vector2 v = direction * kDragPull * Time::deltaTime();
        if (rdMe) {
            rdMe->SetVelocity({v.x, v.y, 0});
            if (!checkkeutay && rdMe->velocity().sqrMagnitude() >= 1e-10f) {
                checkkeutay = true;
                if (SoundManager::instance) SoundManager::instance->PlaySlide();
            }
        }
    }

    if (Input::GetMouseButtonUp(0) && Block) {
        Block = false;
        checkkeutay = false;
        ManagerStt(false);
        if (rdMe) rdMe->SetVelocity({0, 0, 0});
        ChekTarget = true;
        if (boxFind) boxFind->SetEnabled(false);
        if (boxMoveAgain) boxMoveAgain->SetEnabled(true);
        if (Tutorial) Tutorial->SetActive(true);
    }

    if (Input::touchCount() == 0 && rdMe) rdMe->SetVelocity({0, 0, 0});
}

void DragHand::LateUpdate() {
    if (!Block) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Transform* t = transform();
    Vector3 s1 = cam->WorldToScreenPoint(t->position());
    Vector3 s2 = cam->WorldToScreenPoint({MoveTarget.x, MoveTarget.y, 0});
    // Within a fraction of a pixel the hand has caught up; turning then would only jitter.
    if (Vector2::Distance(s1.xy(), s2.xy()) <= kTurnDeadZonePixels) return;
    float angle = std::atan2(s2.y - s1.y, s2.x - s1.x) * Mathf::Rad2Deg;
    Quaternion wanted = Quaternion::Euler(0, 0, angle);
    t->SetRotation(Quaternion::Lerp(t->rotation(), wanted, Time::deltaTime() * kTurnRate));
}

void DragHand::SetArmTexture(const std::shared_ptr<Texture>& texture) {
    if (meshHand) meshHand->material()->mainTexture = texture;
}

void DragHand::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    if (go->name == "target") {
        if (!ChekTarget) {
            if (LevelFlow* game = LevelFlow::Current())
                SetArmTexture(game->HandTexture(LevelFlow::HandLook::Highlight));
            auto* trap = go->GetComponent<TrapGame>();
            if ((!trap || trap->targetTrue) && Lvme) Lvme->Hint(false);
        } else {
            Grab(go);
        }
    }
    if (!TrapTouched(go)) return;
    Ref<Transform> self = transform();
    Vector3 fallback = transform()->position();
    Utility::Delay(
        [self, fallback] {
            Transform* t = self;
            ShowImpactMarker(t ? t->position() : fallback);
        },
        0.0f);
    Thua();
}

void DragHand::OnTriggerExit(Collider* other) {
    if (!other || other->gameObject()->name != "target" || ChekTarget) return;
    if (LevelFlow* game = LevelFlow::Current()) SetArmTexture(game->HandTexture(LevelFlow::HandLook::Normal));
}

void DragHand::OnCollisionEnter(const Collision& collision) {
    GameObject* go = collision.gameObject();
    if (!go) return;
    if (TrapTouched(go)) {
        if (auto* trap = go->GetComponent<TrapGame>()) trap->HitMe();
        Vector3 point =
            collision.contactCount() > 0 ? collision.GetContact(0).point : transform()->position();
        Utility::Delay([point] { ShowImpactMarker(point); }, 0.0f);
        Thua();
    }
    if (move && go->CompareTag("Respawn") && rdMe) rdMe->SetVelocity({0, 0, 0});
}

bool DragHand::TrapTouched(GameObject* other) {
    if (!MoveAgain || !IsTrapTag(other)) return false;
    if (Lvme) {
        Lvme->NoteCaughtBy(other);
        if (other->CompareTag("Player2")) Lvme->modelClose = true;
        if (other->CompareTag("Player3")) Lvme->modelClose2 = true;
    }
    return true;
}

void DragHand::Grab(GameObject* other) {
    if (SoundManager::instance) SoundManager::instance->PlayRollBack();
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->LeavePlayState();
    if (Lvme) Lvme->Hint(false);
    if (sttTarget) sttTarget->SetActive(false);
    if (Tutorial) Tutorial->SetActive(false);
    ChekTarget = false;
    grabbing_ = true;
    ShowGrabBurst(other->transform()->position());
    target = other->transform();
    if (auto* box = other->GetComponent<Collider>()) box->SetEnabled(false);
    if (posBoc) Tweens::Move(target, posBoc->position(), kGrabSeconds);
    Ref<TrapGame> noted = other->GetComponent<TrapGame>();
    Ref<DragHand> self = this;
    Utility::Delay(
        [self, noted] {
            if (TrapGame* trap = noted) trap->HitMe();
            DragHand* h = self;
            if (!h) return;
            Tweens::Rotate(h->transform(), h->gocStart, kGrabSeconds);
            if (h->target) {
                Tweens::Rotate(h->target, {0, 0, 0}, kGrabSeconds);
                h->target->SetParent(h->transform(), true);
            }
            if (h->sprMe) h->sprMe->sprite = h->taycam;
            h->MoveAgaint();
        },
        kGrabSeconds);
}

void DragHand::ShowGrabBurst(Vector3 at) {
    GameObject* burst = grabBurst;
    if (!burst) return;
    Transform* t = burst->transform();
    Tweens::Kill(t);
    t->SetPosition(Flat(at));
    t->SetLocalScale({kBurstStartScale, kBurstStartScale, 1});
    burst->SetActive(true);
    Tweens::Scale(t, Vector3{kBurstEndScale, kBurstEndScale, 1}, kGrabSeconds);
    if (auto* sr = burst->GetComponent<SpriteRenderer>()) {
        sr->color.a = 1;
        sr->FadeTo(0, kGrabSeconds);
    }
    Ref<GameObject> shown = burst;
    Utility::Delay(
        [shown] {
            if (shown) shown->SetActive(false);
        },
        kGrabSeconds);
}

void DragHand::MoveAgaint() {
    if (!handShow) return;
    handShow->SetPositionCount(0);
    std::vector<Vector3> points;
    Transform* ropeNode = hand ? hand->transform() : nullptr;
    if (ropeNode)
        for (Transform* child : ropeNode->children())
            if (auto* seg = child->gameObject()->GetComponent<RopeSegment>())
                points.push_back(Flat(seg->front().position()));
    if (posCotay) points.push_back(posCotay->position());
    handShow->SetPositions(points);

    int n = handShow->positionCount();
    posmoveve = n < 3 ? posStart : handShow->GetPosition(n - 2).xy();
    if (ropeNode) ropeNode->gameObject()->SetActive(false);
    handShow->gameObject()->SetActive(true);
    if (ropeNode)
        for (int i = ropeNode->childCount() - 1; i >= 0; --i)
            Scene::Destroy(ropeNode->GetChild(i)->gameObject());

    if (CreatHint) {
        // Recording: the path goes into the hint and the hand stays where it is.
        Ref<handHint> hint = ObjectHint;
        Ref<PolylineRenderer> line = handShow;
        Utility::Delay(
            [hint, line] {
                if (hint && line) hint->AddLine(line);
            },
            kRecordedPathDelay);
        return;
    }
    move = true;
}

void DragHand::SetTarget() {
    if (!handShow) return;
    int n = handShow->positionCount();
    if (n > 2) {
        handShow->SetPositionCount(n - 1);
        n -= 1;
        if (n == 2) {
            posmoveve = posStart;
            return;
        }
        posmoveve = handShow->GetPosition(n - 2).xy();
    }
    if (n > 2) return;

    move = false;
    grabbing_ = false;
    if (hand) hand->gameObject()->SetActive(true);
    handShow->gameObject()->SetActive(false);
    if (!target) return;
    if (Lvme) Lvme->BlockLv = true;
    // Decided on arrival: a count completed during the next second does not change the outcome.
    bool lost = GameOver;
    Utility::Delay(
        [lost] {
            LevelFlow* gc = LevelFlow::Current();
            if (!gc) return;
            if (lost)
                gc->DoLose();
            else
                gc->DoWin();
        },
        kWinEndingDelay);
}

void DragHand::CheckMove() {
    if (!handShow) return;
    int n = handShow->positionCount();
    for (int i = 1; i < n; ++i) {
        RaycastHit hit;
        if (!Physics::Linecast(handShow->GetPosition(i - 1), handShow->GetPosition(i), layerTrap, hit))
            continue;
        move = false;
        if (Lvme && hit.collider) Lvme->NoteCaughtBy(hit.collider->gameObject());
        Thua();
        ShowImpactMarker(hit.point);
        return;
    }
}

void DragHand::CaughtBy(GameObject* trap) {
    if (LevelContent* level = Lvme) {
        level->NoteCaughtBy(trap);
        level->modelClose = true;
    }
    Thua();
}

void DragHand::Thua() {
    if (Lvme && Lvme->BlockLv) return;
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->LeavePlayState();
    if (sttTarget) sttTarget->SetActive(false);
    if (Tutorial) Tutorial->SetActive(false);
    if (Lvme) {
        Lvme->BlockLv = true;
        Lvme->Hint(false);
    }
    if (gameObject()->activeInHierarchy()) Tweens::Kill(transform());
    if (target) Tweens::Kill(target.get());
    MoveAgain = false;
    GameOver = true;
    move = false;
    Block = false;
    if (rdMe) rdMe->SetVelocity({0, 0, 0});
    Utility::Delay(
        [] {
            if (LevelFlow* gc = LevelFlow::Current()) gc->DoLose();
        },
        kLoseEndingDelay);

    if (Transform* held = target) {
        // The dropped target falls a little and fades out.
        held->SetParent(transform()->parent(), true);
        Ref<GameObject> dropped = held->gameObject();
        Tweens::MoveY(held, held->position().y - kDropDistance, kDropSeconds).OnComplete([dropped] {
            if (dropped) Scene::Destroy(dropped.get());
        });
        if (auto* sr = held->gameObject()->GetComponent<SpriteRenderer>()) sr->FadeTo(0, kDropSeconds);
    }
}

void DragHand::ManagerStt(bool model) {
    StopCoroutine(demgiay);
    demgiay = {};
    if (!sttTarget) return;
    float scaleX = sttTarget->transform()->localScale().x;
    if (model) {
        if (scaleX == 1.0f) {
            demgiay = StartCoroutine(DemGiay(kMarkHideAfterPress));
            contacStt = false;
        }
    } else if (scaleX < 1.0f) {
        demgiay = StartCoroutine(DemGiay(kMarkShowAfterRelease));
        contacStt = true;
    }
}

Routine DragHand::DemGiay(float Giay) {
    co_await WaitSeconds(Giay);
    ShowOff();
}

void DragHand::ShowOff() {
    StopCoroutine(demgiay);
    demgiay = {};
    if (!sttTarget) return;
    Vector3 to = contacStt ? Vector3{1, 1, 0} : Vector3{0, 0, 0};
    Tweens::Scale(sttTarget->transform(), to, kMarkScaleSeconds);
}

} // namespace lq
