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

/// The player's hand: drag, grab, retraction along the arm, losses.
class DragHand : public Component {
public:
    Ref<Rigidbody> rdMe;
    Vector2 playerLook{}, myPosition{}, direction{}, posStart{};
    bool Block = false;
    Ref<Collider> boxFind;
    bool move = false;
    Vector2 posmoveve{};
    float speednow = 0;
    float movementSpeed = 10;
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
    RoutineHandle demgiay;
    bool contacStt = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;

    void Thua();
    void MoveAgaint();
    void SetTarget();
    void CheckMove();
    void ManagerStt(bool model);
    Routine DemGiay(float Giay);
    void ShowOff();
};

} // namespace lq
