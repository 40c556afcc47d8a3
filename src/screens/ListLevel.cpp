/*
 * Builds the level list once from a hidden template, then reuses the tiles at each opening.
 * Opening shows the container, builds the tiles if needed, collapses the settings group, culls
 * tiles outside the visible band and scrolls to the wanted level. While the list moves,
 * OnChangeValue repeats the culling by comparing tile positions with two pivots. The sound switch
 * and the settings group work on their own, the latter with a timed lock against presses during
 * its animation.
 */
#include "screens/ListLevel.h"

#include "audio/SoundManager.h"
#include "gamecore/GameFlow.h"
#include "gamecore/SectionSettings.h"
#include "gamecore/TaskUtil.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/Templates.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "screens/ItemLevel.h"
#include "screens/ScrollRectExtension.h"

namespace lq {

LQ_REFLECT(ListLevel) {
    Reflect<ListLevel>("ListLevel")
        .field("scrollRect", &ListLevel::scrollRect)
        .field("levelUIContainer", &ListLevel::levelUIContainer)
        .field("itemLevelTemplate", &ListLevel::itemLevelTemplate)
        .field("topPivot", &ListLevel::topPivot)
        .field("bottomPivot", &ListLevel::bottomPivot)
        .field("soundImage", &ListLevel::soundImage)
        .field("soundEnableSprite", &ListLevel::soundEnableSprite)
        .field("soundDisableSprite", &ListLevel::soundDisableSprite)
        .field("listSettingButton", &ListLevel::listSettingButton)
        .field("container", &ListLevel::container)
        .method("OnOpen", &ListLevel::OnOpen)
        .method("OnClose", &ListLevel::OnClose)
        .method("UpdateCurrentLevel", &ListLevel::UpdateCurrentLevel)
        .method("OnChangeValue", &ListLevel::OnChangeValue)
        .method("OnBeginDrag", &ListLevel::OnBeginDrag)
        .method("OnSoundButtonClick", &ListLevel::OnSoundButtonClick)
        .method("OnSettingButtonClick", &ListLevel::OnSettingButtonClick)
        .method("ResetZoomSetting", &ListLevel::ResetZoomSetting)
        .method("ChangeScrollViewSizeForIphoneX", &ListLevel::ChangeScrollViewSizeForIphoneX);
}

namespace {
RectTransform* RectOf(const Ref<GameObject>& go) {
    return go ? go->GetComponent<RectTransform>() : nullptr;
}
} // namespace

// Runs its body once. If the template or the parent is missing, isInit stays false and the next
// opening tries again.
void ListLevel::Init() {
    if (isInit) return;
    GameObject* tmpl = itemLevelTemplate;
    GameObject* parent = levelUIContainer;
    if (!tmpl || !parent) return;
    // The culling in OnChangeValue uses this one height for all tiles, so the copies have to keep
    // the template's height.
    if (RectTransform* r = tmpl->GetComponent<RectTransform>()) height = r->rect().height;
    // Tiles are created in level order under the parent, which is why OnOpen can turn level n into
    // child index n - 1.
    for (int n = 1; n <= SectionSettings::TotalLevel; ++n) {
        GameObject* go = lq::Instantiate(tmpl, parent->transform());
        if (!go) continue;
        go->name = "Level" + std::to_string(n);
        // The template sits hidden beside the list; its copies are the buttons.
        go->SetActive(true);
        ItemLevel* item = go->GetComponent<ItemLevel>();
        if (!item) continue;
        item->Init(n);
        listItemLevel.emplace_back(item);
    }
    isInit = true;
    UpdateUI();
}

void ListLevel::UpdateUI() {
    // Positions are brought up to date first, then each tile reads the stored progress again.
    if (RectTransform* r = RectOf(levelUIContainer)) LayoutRebuilder::ForceRebuildLayoutImmediate(r);
    for (auto& item : listItemLevel)
        if (ItemLevel* i = item) i->UpdateUI();
}

void ListLevel::OnOpen(bool scrollToLast) {
    if (GameObject* c = container) c->SetActive(true);
    // The tiles have to exist before the culling and the scroll below can work on them; on later
    // openings this returns at once.
    Init();
    ScreenFlow* ui = ScreenFlow::Current();
    if (ui) ui->ShowBackground();
    ResetZoomSetting();
    OnChangeValue();
    if (ui) ui->LeavePlayState();
    // The layout is rebuilt before the scroll so that the centring does not start from stale tile
    // positions.
    if (RectTransform* r = RectOf(levelUIContainer)) LayoutRebuilder::ForceRebuildLayoutImmediate(r);

    LevelFlow* gc = LevelFlow::Current();
    int n = scrollToLast ? SectionSettings::TotalLevel : (gc ? gc->CurrentLevelId() : 1);
    if (GameObject* parent = levelUIContainer) {
        // With 80 children, level 0 gives index 0 and level 95 gives index 79. With no children
        // the inner max keeps the upper bound at 0, since std::clamp needs its low bound not to
        // exceed its high one.
        Transform* content = parent->transform();
        // A level number from a damaged store still opens the list, at its nearest end.
        int index = std::clamp(n - 1, 0, std::max(0, content->childCount() - 1));
        if (Transform* child = content->GetChild(index))
            ScrollRectExtension::CenterOnItem(scrollRect, child->gameObject()->GetComponent<RectTransform>());
    }
    UpdateSoundState();
}

void ListLevel::OnClose() {
    if (GameObject* c = container) c->SetActive(false);
}

// Refreshes the one tile with this ID and stops there, as Init gives each tile a different number.
// An unknown ID changes nothing.
void ListLevel::UpdateCurrentLevel(int id) {
    for (auto& item : listItemLevel) {
        ItemLevel* i = item;
        if (i && i->ID == id) {
            i->UpdateUI();
            return;
        }
    }
}

void ListLevel::OnChangeValue() {
    Transform* self = transform();
    GameObject* top = topPivot;
    GameObject* bottom = bottomPivot;
    if (!top || !bottom) return;
    const float topY = top->transform()->localPosition().y;
    const float bottomY = bottom->transform()->localPosition().y;
    for (auto& item : listItemLevel) {
        ItemLevel* i = item;
        if (!i) continue;
        // The tile's position is taken into this object's local space, while the pivots give
        // positions relative to their own parent. The comparison therefore relies on the pivots
        // sitting directly under this object.
        const float y = self->InverseTransformPoint(i->transform()->position()).y;
        // A tile is hidden only when it lies wholly outside the band. With topY 500 and height
        // 100, a tile centred at 560 has its lower edge at 510 and is hidden; one at 540 reaches
        // down to 490 and stays.
        if (topY < y - height / 2)
            i->HideByOptimize();
        else if (bottomY > y + height / 2)
            i->HideByOptimize();
        else
            i->ShowByOptimize();
    }
}

void ListLevel::OnBeginDrag() {
    if (SoundManager* sm = SoundManager::instance) sm->PlayNextPageLevel();
}

void ListLevel::OnSoundButtonClick() {
    if (SoundManager* sm = SoundManager::instance) sm->SetSoundEnable(!sm->soundEnable);
    UpdateSoundState();
}

// Also called on opening, so the icon follows a sound setting changed while the list was closed.
void ListLevel::UpdateSoundState() {
    SoundManager* sm = SoundManager::instance;
    if (!sm) return;
    if (Image* img = soundImage) img->sprite = sm->soundEnable ? soundEnableSprite : soundDisableSprite;
    sm->UpdateMusicBG();
}

void ListLevel::OnSettingButtonClick() {
    if (isPlaySettingAnim) return;
    if (settingGroupShowing)
        ZoomInSetting();
    else
        ZoomOutSetting();
}

void ListLevel::ZoomOutSetting() {
    PlaySettingTweens(true, "Out");
}

void ListLevel::ZoomInSetting() {
    PlaySettingTweens(false, "In");
}

void ListLevel::PlaySettingTweens(bool showing, const char* tweenId) {
    // The flag flips when the animation starts, so it tells where the group is heading, not
    // whether it has arrived.
    settingGroupShowing = showing;
    isPlaySettingAnim = true;
    for (auto& go : listSettingButton)
        Tweens::RestartById(go, tweenId);
    Ref<ListLevel> self(this);
    // The lock ends by time and not by the tweens' completion, so tweens longer than half a second
    // need a longer delay here.
    TaskUtil::Delay(
        this,
        [self] {
            if (ListLevel* l = self) l->isPlaySettingAnim = false;
        },
        0.5f);
}

void ListLevel::ResetZoomSetting() {
    // Both flags are cleared together with the scales, so the first press after opening expands
    // the group.
    settingGroupShowing = false;
    isPlaySettingAnim = false;
    for (auto& go : listSettingButton) {
        GameObject* g = go;
        if (!g) continue;
        // A pop-in still running would undo the collapse.
        Tweens::Kill(g->transform());
        g->transform()->SetLocalScale(Vector3::zero());
    }
}

void ListLevel::ChangeScrollViewSizeForIphoneX(float bottomSize) {
    ScrollRect* sr = scrollRect;
    RectTransform* r = sr ? sr->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!r) return;
    // Only the bottom edge moves; the left offset is written back unchanged.
    r->SetOffsetMin({r->offsetMin().x, bottomSize});
}

} // namespace lq
