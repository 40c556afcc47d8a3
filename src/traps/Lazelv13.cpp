/*
 * Changes the picture of DenBao when a touching object's name contains the expected word, whether
 * the contact comes as a trigger or as a collision; nothing here changes it back.
 */
#include "traps/Lazelv13.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

LQ_REFLECT(Lazelv13) {
    Reflect<Lazelv13>("Lazelv13").field("DenBao", &Lazelv13::DenBao).field("spr", &Lazelv13::spr);
}

void Lazelv13::OnTriggerEnter(Collider* other) {
    // The match is case-sensitive and may fall anywhere in the name.
    if (other && other->gameObject()->name.find("Hand") != std::string::npos && DenBao) DenBao->sprite = spr;
}

void Lazelv13::OnCollisionEnter(const Collision& collision) {
    if (collision.collider && collision.collider->gameObject()->name.find("hand") != std::string::npos &&
        DenBao)
        DenBao->sprite = spr;
}

} // namespace lq
