#include "level/handHint.h"

#include <string>
#include <vector>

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

// The line may be drawn in the hint's own frame so that it travels with the level when a popup
// moves and shrinks the level into its frame; the points are world positions either way.
static void SetWorldPoint(PolylineRenderer* line, int i, Vector3 world) {
    line->SetPosition(i, line->useWorldSpace ? world : line->transform()->InverseTransformPoint(world));
}

void handHint::Start() {
    lineme = GetComponent<PolylineRenderer>();
    if (!lineme) return;
    Transform* t = transform();
    if (CheckHint) {
        lineme->SetPositionCount(t->childCount());
        for (int i = 0; i < t->childCount(); ++i)
            SetWorldPoint(lineme.get(), i, t->GetChild(i)->position());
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
    std::vector<Vector3> points(n);
    for (int i = 0; i < n; ++i) {
        Vector3 p = pos->GetPosition(n - 1 - i);
        points[i] = {p.x, p.y, 0};
    }
    if (n > 0) points[0] = PosTarGetSave;
    lineme->SetPositionCount(n);
    for (int i = 0; i < n; ++i) {
        SetWorldPoint(lineme.get(), i, points[i]);
        auto* point = new GameObject("HintPoint" + std::to_string(i));
        point->transform()->SetParent(transform(), false);
        point->transform()->SetPosition(points[i]);
    }
}

} // namespace lq
