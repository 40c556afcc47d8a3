#include "level/handHint.h"

#include <string>

#include "platform/reflect/Reflect.h"
#include "platform/render/PolylineRenderer.h"

namespace lq {

LQ_REFLECT(handHint) {
    Reflect<handHint>("handHint")
        .field("lineme", &handHint::lineme)
        .field("CheckHint", &handHint::CheckHint)
        .field("PosTarGet", &handHint::PosTarGet)
        .field("PosTarGetSave", &handHint::PosTarGetSave);
}

void handHint::Start() {
    lineme = GetComponent<PolylineRenderer>();
    if (!lineme) return;
    Transform* t = transform();
    if (CheckHint) {
        lineme->SetPositionCount(t->childCount());
        for (int i = 0; i < t->childCount(); ++i)
            lineme->SetPosition(i, t->GetChild(i)->position());
    } else if (PosTarGet) {
        PosTarGetSave = PosTarGet->position();
    }
    lineme->sortingOrder = -4;
    lineme->startWidth = 0.05f;
    lineme->endWidth = 0.05f;
}

void handHint::AddLine(PolylineRenderer* pos) {
    if (!pos) return;
    if (!lineme) lineme = GetComponent<PolylineRenderer>();
    if (!lineme) return;
    int n = pos->positionCount();
    lineme->SetPositionCount(n);
    for (int i = 0; i < n; ++i) {
        Vector3 p = pos->GetPosition(n - 1 - i);
        lineme->SetPosition(i, {p.x, p.y, 0});
    }
    if (n > 0) lineme->SetPosition(0, PosTarGetSave);
    for (int i = 0; i < n; ++i) {
        auto* point = new GameObject("HintPoint" + std::to_string(i));
        point->transform()->SetParent(transform(), false);
        point->transform()->SetPosition(lineme->GetPosition(i));
    }
}

} // namespace lq
