#include "platform/render/Sprite.h"

namespace lq {
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float ppu) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu;
    return s;
}
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float ppu) {
    Rect r(0, 0, float(texture ? texture->width() : 0), float(texture ? texture->height() : 0));
    return Create(std::move(texture), r, pivot, ppu);
}
std::shared_ptr<Sprite> Sprite::LoadFile(const std::string&, std::string*) { return nullptr; }
std::shared_ptr<Texture> Sprite::TextureFor(float, float, Rect& uv) {
    uv = Rect(0, 0, 1, 1);
    return texture_;
}
std::shared_ptr<Texture> Sprite::texture() { return texture_; }
} // namespace lq
