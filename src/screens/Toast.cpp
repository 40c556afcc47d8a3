/*
 * Shows one message at a time: the text is set, the box is activated and faded in, and a routine
 * fades it out and deactivates it later. Static callers go through the registered instance, and
 * without one their message is dropped. The routine's handle is kept so that a newer message can
 * cancel the older one's hiding.
 */
#include "screens/Toast.h"

#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "services/Bridge.h"

namespace lq {

Ref<Toast> Toast::instance;

LQ_REFLECT(Toast) {
    Reflect<Toast>("Toast")
        .field("box", &Toast::box)
        .field("group", &Toast::group)
        .field("label", &Toast::label)
        .field("infoText", &Toast::infoText)
        .method("ShowInfo", &Toast::ShowInfo);
}

namespace {
constexpr float kFade = 0.2f;
} // namespace

void Toast::Awake() {
    instance = this;
    if (GameObject* b = box) b->SetActive(false);
}

void Toast::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void Toast::Show(const std::string& text, float seconds) {
    if (Toast* t = instance) t->ShowMessage(text, seconds);
}

void Toast::ShowMessage(const std::string& text, float seconds) {
    if (Text* l = label) l->text = text;
    if (GameObject* b = box) b->SetActive(true);
    if (CanvasGroup* g = group) {
        // A fade-out left from the previous message would otherwise pull against this fade-in.
        Tweens::Kill(g);
        g->DOFade(1.0f, kFade);
    }
    // Without this the older message's timer would hide the new one too early.
    StopCoroutine(hiding_);
    hiding_ = StartCoroutine(HideAfter(seconds));
}

void Toast::ShowInfo() {
    std::string text = infoText;
    const std::string policy = Bridge::LinkUrl("links.policy");
    if (!policy.empty()) text += (text.empty() ? "" : "\n") + std::string("Privacy policy: ") + policy;
    ShowMessage(text, 5.0f);
}

std::string Toast::Shown() const {
    GameObject* b = box;
    const Text* l = label;
    return b && b->activeInHierarchy() && l ? l->text : std::string();
}

Routine Toast::HideAfter(float seconds) {
    co_await WaitSeconds(seconds);
    if (CanvasGroup* g = group) g->DOFade(0.0f, kFade);
    // The box stays active until the fade-out has had its time; deactivating it sooner would cut
    // the fade short.
    co_await WaitSeconds(kFade);
    if (GameObject* b = box) b->SetActive(false);
}

} // namespace lq
