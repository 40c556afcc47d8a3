#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

class DragHand;

/// Watches the arm's rope (it sits on the rope's object): limits its segment count, outlines the
/// objects it wraps around, and every frame line-tests the recorded segments: a crossed TrapGame
/// is hit, any other crossed object on `layer` loses the level. Main thread only.
class ManagerLight : public Component {
  public:
    /// Watching is on; the crossing loss clears it for good.
    bool Check = true;
    int chidSave = 0;
    /// Wrap anchors carrying an outline, oldest first (each at most once).
    std::vector<Ref<GameObject>> neoSave;
    std::shared_ptr<Material> mater;
    std::shared_ptr<Material> materStart;
    Ref<DragHand> hand;
    Ref<Rope> ropeme;
    /// Segment limit: never below 70, moves in steps of 60.
    int gioihan = 70;
    bool chekGioiHan = false;
    Ref<GameObject> cotay;
    Ref<RopeSegment> piceStart;
    bool isMaxPoint = false;
    bool kt = false;
    /// Recorded segments, oldest first.
    std::vector<Ref<RopeSegment>> piceSave;
    LayerMask layer;

    void Awake() override;
    void Update() override;
    /// An outlined anchor's highlight ended: lowers the limit by 60 (not below 70), forgets it.
    void DeleteNeo(GameObject* neoData);

  private:
    void UpdateSegments();
    void RegisterNewest(int childCount);
    void CheckCrossing();
    void SetArmTexture(const std::shared_ptr<Texture>& texture);

    struct KnownPoints {
        Vector2 front, back;
    };
    // Last points read from each recorded segment, so a segment that has gone still has them.
    std::unordered_map<uint64_t, KnownPoints> known_;
};

} // namespace lq
