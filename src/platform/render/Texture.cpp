#include "platform/render/Texture.h"

namespace lq {

Texture::Texture(int width, int height, TextureFormat format) : width_(width), height_(height), format_(format) {
    pixels_.assign(size_t(width) * height * bytesPerPixel(), 0);
}
Texture::~Texture() { ReleaseDevice(); }
std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, const uint8_t* rgba) {
    auto t = std::make_shared<Texture>();
    t->SetPixelsRGBA(width, height, rgba);
    return t;
}
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface*) { return nullptr; }
std::shared_ptr<Texture> Texture::LoadFile(const std::string&, std::string*) { return nullptr; }
Color Texture::GetPixel(int, int) const { return Color::clear(); }
void Texture::SetPixel(int, int, Color) {}
void Texture::SetPixelsRGBA(int width, int height, const uint8_t* rgba) {
    width_ = width;
    height_ = height;
    format_ = TextureFormat::RGBA32;
    pixels_.assign(rgba, rgba + size_t(width) * height * 4);
    Apply();
}
bool Texture::ReadPixels(Rect, int, int) { return false; }
std::vector<uint8_t> Texture::EncodeToPNG() const { return {}; }
std::shared_ptr<Texture> Texture::Silhouette() const { return nullptr; }
SDL_Texture* Texture::DeviceTexture(SDL_Renderer*) { return nullptr; }
void Texture::ReleaseDevice() {}

} // namespace lq
