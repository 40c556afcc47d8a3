#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/routine/Routine.h"

namespace lq {

class LevelContent;
class TrapGame;
class handHint;

/// The player's hand: drag, grab, retraction along the arm, losses. Everything runs on the main
/// thread; its delays run on the tweening clock (they outlive a deactivation of the hand), the
/// target-marker timer is a routine on this component.
class DragHand : public Component {
  public:
    Ref<Rigidbody> rdMe;
    Vector2 playerLook{}, myPosition{}, direction{};
    /// Home of the hand: its position 0.1 s after the level started.
    Vector2 posStart{};
    /// A press is in progress.
    bool Block = false;
    Ref<Collider> boxFind;
    /// The retraction is in progress.
    bool move = false;
    Vector2 posmoveve{};
    float speednow = 0;
    /// Retraction speed, world units per second.
    float movementSpeed = 10;
    /// Arriving home with a target loses instead of winning.
    bool GameOver = false;
    Ref<Rope> hand;
    Ref<PolylineRenderer> handShow;
    Ref<SpriteRenderer> sprMe;
    Ref<Transform> posCotay;
    std::shared_ptr<Sprite> taycam;
    Ref<LevelContent> Lvme;
    Vector3 gocStart{};
    Vector2 offSet{}, MoveTarget{};
    Ref<handHint> ObjectHint;
    Ref<MeshRenderer> meshHand;
    /// Hint-recording mode: the retraction path is copied into the hint instead of travelled.
    bool CreatHint = false;
    bool checkkeutay = false;
    LayerMask layerTrap;
    bool ChekTarget = false;
    bool MoveAgain = true;
    Ref<Collider> boxMoveAgain;
    Ref<Transform> target;
    Ref<Transform> posBoc;
    Ref<GameObject> sttTarget;
    Ref<GameObject> Tutorial;
    /// A burst of light shown where the prize is caught (optional): it grows and fades in 0.3 s.
    Ref<GameObject> grabBurst;
    RoutineHandle demgiay;
    bool contacStt = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;

    /// The lose sequence; does nothing once the level is decided (Lvme->BlockLv).
    void Thua();
    /// `trap` caught the hero: it is noted as the catcher, the level ends in its second lose
    /// variant, and the lose sequence runs.
    void CaughtBy(GameObject* trap);
    void MoveAgaint();
    void SetTarget();
    void CheckMove();
    void ManagerStt(bool model);
    Routine DemGiay(float Giay);
    void ShowOff();

  private:
    void Grab(GameObject* other);
    void ShowGrabBurst(Vector3 at);
    /// A trap contact: flags for the lose variant from the tag.
    bool TrapTouched(GameObject* other);
    void SetArmTexture(const std::shared_ptr<Texture>& texture);
    Vector2 PointerWorld() const;
    /// From the grab until the retraction is home: presses are ignored.
    bool grabbing_ = false;
};

/// Shows the screen controller's impact marker at `point` (z = 0) and hides it 0.233 s later on the
/// tweening clock. Without a screen controller it does nothing.
void ShowImpactMarker(Vector3 point);

} // namespace lq
