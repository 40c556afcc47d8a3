/*
 * Builds tweens that read and write a component's alpha or colour through a getter and a setter
 * working on an array of floats.
 */
#include "platform/ui/UiTweens.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace lq {

TweenRef UiTweens::Fade(CanvasGroup* group, float to, float duration) {
    if (!group) return {};
    // The lambdas hold a Ref and test it on each call, as the component may be gone by then.
    Ref<CanvasGroup> g(group);
    return Tweens::To(
        group, 1, [g](float* out) { out[0] = g ? g->alpha : 0.0f; },
        [g](const float* in) {
            if (CanvasGroup* p = g) p->alpha = in[0];
        },
        &to, duration);
}

TweenRef UiTweens::Fade(Graphic* graphic, float to, float duration) {
    if (!graphic) return {};
    Ref<Graphic> g(graphic);
    return Tweens::To(
        graphic, 1, [g](float* out) { out[0] = g ? g->color.a : 0.0f; },
        [g](const float* in) {
            // Writes alpha alone, so red, green and blue can change independently meanwhile.
            if (Graphic* p = g) p->color.a = in[0];
        },
        &to, duration);
}

TweenRef UiTweens::Color(Graphic* graphic, lq::Color to, float duration) {
    // A null component gives an empty TweenRef and starts nothing.
    if (!graphic) return {};
    Ref<Graphic> g(graphic);
    const float end[4] = {to.r, to.g, to.b, to.a};
    return Tweens::To(
        graphic, 4,
        [g](float* out) {
            lq::Color c = g ? g->color : lq::Color::clear();
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
        },
        [g](const float* in) {
            if (Graphic* p = g) p->color = {in[0], in[1], in[2], in[3]};
        },
        end, duration);
}

} // namespace lq
