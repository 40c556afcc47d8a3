/*
 * Works out which raster sizes a level's vector sprites need and hands them to the sprite code in
 * one batch. PrepareLevelArt builds the template under an inactive holder, measures each vector
 * sprite for each camera that draws it, and destroys the holder again. The keeper and the
 * remembered path are shared with ReleasePreparedLevelArt, which uses the path to decide whether
 * the prepared rasters are still wanted.
 */
#include "game/LevelArt.h"

#include <set>
#include <vector>

#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

namespace {
Resources::Keeper& Prepared() {
    static auto* k = new Resources::Keeper(); // never destroyed: exit order cannot matter
    return *k;
}
// Template path of the latest preparation; empty before the first one and after a release.
std::string& PreparedPath() {
    static auto* p = new std::string();
    return *p;
}
} // namespace

void ReleasePreparedLevelArt(const std::string& builtTemplatePath) {
    Prepared().Release();
    // Prepared "A" and built "A" keeps the rasters; built "B" or an empty path drops them. The
    // empty test is needed because after a release both paths can be empty and would compare
    // equal.
    if (builtTemplatePath.empty() || builtTemplatePath != PreparedPath()) Sprite::DropPreparedRasters();
    PreparedPath().clear();
}

void PrepareLevelArt(const std::string& templatePath, Transform* levelParent, Transform* copyParent) {
    std::vector<Camera*> cameras = Camera::allCameras();
    // Without a camera there is no pixel size to work out. Returning here leaves an earlier
    // preparation as it was.
    if (cameras.empty()) return;

    // Built under an inactive holder, so nothing in it wakes; the holder stands where the level's
    // parent stands, then where the copy's does.
    auto* holder = new GameObject("PreparedLevelArt");
    holder->SetActive(false);
    auto standAt = [holder](Transform* parent) {
        Transform* t = holder->transform();
        t->SetPosition(parent ? parent->position() : Vector3{});
        t->SetRotation(parent ? parent->rotation() : Quaternion::identity());
        // The holder has no parent, so the parent's world scale can serve as its local scale.
        t->SetLocalScale(parent ? parent->lossyScale() : Vector3{1, 1, 1});
    };
    standAt(levelParent);
    // The previous level's hold goes first. Only the instantiation runs between Record and Stop,
    // so nothing else is recorded.
    Prepared().Release();
    Prepared().Record();
    GameObject* level = Templates::Instantiate(templatePath, holder->transform());
    Prepared().Stop();

    // A set, so sprites or cameras that need the same raster add one request between them.
    std::set<Sprite::RasterRequest> requests;
    // What DrawSprite will ask of `sprite` at transform `m` for every camera that draws `r`.
    auto want = [&](const Renderer& r, Sprite* sprite, const Matrix4x4& m, Vector2 size) {
        if (!sprite || !sprite->isVector()) return;
        Vector2 ws = sprite->worldSize();
        // A zero in `size` falls back to the sprite's own extent, separately per axis: size {2, 0}
        // on a 1 by 3 sprite gives w = 2, h = 3.
        float w = size.x != 0 ? size.x : ws.x, h = size.y != 0 ? size.y : ws.y;
        if (w == 0 || h == 0) return;
        // The lengths of the transformed edges carry the scale of the whole parent chain. An edge
        // of 2 under a scale of 1.5 is 3 units, so a camera at 100 pixels per unit needs 300
        // pixels.
        const float across = m.MultiplyVector({w, 0, 0}).magnitude();
        const float up = m.MultiplyVector({0, h, 0}).magnitude();
        for (Camera* cam : cameras) {
            if (!r.DrawnBy(cam)) continue;
            const float ppu = cam->pixelsPerUnit();
            Sprite::RasterRequest req;
            if (sprite->RasterFor(across * ppu, up * ppu, req)) requests.insert(req);
        }
    };
    auto wantAll = [&] {
        for (SpriteRenderer* r : level->GetComponentsInChildren<SpriteRenderer>(true))
            want(*r, r->sprite.get(), r->transform()->localToWorldMatrix(), r->size);
        // Skeleton parts at the rest pose (animations move them, mostly without resizing).
        for (SkeletonAnimation* sk : level->GetComponentsInChildren<SkeletonAnimation>(true)) {
            if (!sk->skeletonData) continue;
            for (const SkeletonData::Part& part : sk->skeletonData->parts) {
                Matrix4x4 m;
                if (sk->PartWorldMatrix(part.name, m)) want(*sk, sk->PartSprite(part.name).get(), m, {});
            }
        }
    };
    if (level) {
        wantAll();
        // The matrices are read afresh after the holder moves, and both passes fill the same set.
        if (copyParent) {
            standAt(copyParent);
            wantAll();
        }
    }
    Scene::Destroy(holder);
    // Also set when the template did not build; the request list is then empty.
    PreparedPath() = templatePath;
    Sprite::PrepareRasters({requests.begin(), requests.end()});
}

} // namespace lq
