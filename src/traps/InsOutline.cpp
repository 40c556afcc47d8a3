#include "traps/InsOutline.h"

#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/rope/Rope.h"
#include "traps/ManagerLight.h"

namespace lq {

LQ_REFLECT(InsOutline) {
    Reflect<InsOutline>("InsOutline")
        .field("SpriteMe", &InsOutline::SpriteMe)
        .field("sprIns", &InsOutline::sprIns)
        .field("managerMe", &InsOutline::managerMe);
}

void InsOutline::On(RopeSegment* picedata, ManagerLight* cha) {
    managerMe = cha;
    SpriteMe = picedata;
    if (!picedata) return;
    GameObject* attached = picedata->front().attachedTo();
    if (!attached) return;
    Transform* anchor = attached->transform()->parent();
    if (!anchor) return;
    sprIns = anchor->gameObject()->GetComponent<SpriteRenderer>();
    if (sprIns && managerMe) sprIns->SetSharedMaterial(managerMe->mater);
}

// A lose ending that hides the arm (it is not destroyed) takes the outline with it: the wrapped
// obstacle must not stay outlined in the lose popup's picture of the level.
void InsOutline::OnEnable() {
    ManagerLight* m = managerMe;
    if (sprIns && m) sprIns->SetSharedMaterial(m->mater);
}

void InsOutline::OnDisable() {
    ManagerLight* m = managerMe;
    if (sprIns && m) sprIns->SetSharedMaterial(m->materStart);
}

void InsOutline::OnDestroy() {
    if (!sprIns) return;
    if (ManagerLight* m = managerMe) {
        sprIns->SetSharedMaterial(m->materStart);
        m->DeleteNeo(sprIns->gameObject());
    }
}

} // namespace lq
