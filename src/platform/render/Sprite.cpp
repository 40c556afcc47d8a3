#include "platform/render/Sprite.h"

#include <SDL_image.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"

namespace lq {

using namespace render_internal;

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float ppu) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu > 0 ? ppu : 60.0f;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float ppu) {
    Rect r(0, 0, float(texture ? texture->width() : 0), float(texture ? texture->height() : 0));
    return Create(std::move(texture), r, pivot, ppu);
}

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The quoted value of attribute `name` in an element's start tag; false when it is not there.
bool AttributeValue(const std::string& tag, const char* name, std::string& value) {
    const size_t n = std::strlen(name);
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsSpace(tag[at - 1])) continue; // part of a longer name ("stroke-width")
        size_t i = at + n;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        size_t close = tag.find(tag[i], i + 1);
        if (close == std::string::npos) return false;
        value = tag.substr(i + 1, close - i - 1);
        return true;
    }
    return false;
}

// A length attribute of the <svg> element in pixels; 0 when missing or not plain pixels ("100%").
float SvgLength(const std::string& tag, const char* name) {
    std::string v;
    if (!AttributeValue(tag, name, v)) return 0;
    size_t b = 0, e = v.size();
    while (b < e && IsSpace(v[b]))
        ++b;
    while (e > b && IsSpace(v[e - 1]))
        --e;
    if (e - b > 2 && v.compare(e - 2, 2, "px") == 0) e -= 2;
    while (e > b && IsSpace(v[e - 1]))
        --e;
    if (b == e) return 0;
    for (size_t i = b; i < e; ++i)
        if (!(std::isdigit((unsigned char)v[i]) || v[i] == '.')) return 0;
    return std::strtof(v.c_str() + b, nullptr);
}

// The four numbers of a viewBox ("0 0 120 80" or with commas).
bool ViewBox(const std::string& tag, float box[4]) {
    std::string v;
    if (!AttributeValue(tag, "viewBox", v)) return false;
    const char* p = v.c_str();
    for (int k = 0; k < 4; ++k) {
        while (*p && (IsSpace(*p) || *p == ','))
            ++p;
        char* end = nullptr;
        box[k] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
    }
    return true;
}

// Size of an SVG document in its own pixels: width/height attributes, else the viewBox.
bool SvgSize(const std::string& text, float& w, float& h) {
    size_t start = text.find("<svg");
    if (start == std::string::npos) return false;
    size_t end = text.find('>', start);
    if (end == std::string::npos) return false;
    std::string tag = text.substr(start, end - start);
    w = SvgLength(tag, "width");
    h = SvgLength(tag, "height");
    if (w > 0 && h > 0) return true;
    float box[4];
    if (!ViewBox(tag, box)) return false;
    w = box[2];
    h = box[3];
    return w > 0 && h > 0;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Rasterised sizes come in steps of 2^(1/4): close enough to look sharp, few enough to cache.
constexpr int kMinBucket = -24, kMaxBucket = 20;
} // namespace

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& fullPath, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Sprite> {
        if (error) *error = fullPath + ": " + why;
        return nullptr;
    };
    std::shared_ptr<Sprite> s;
    if (EndsWith(fullPath, ".svg")) {
        std::string text;
        if (!ReadFile(fullPath, text)) return fail("missing file");
        float w = 0, h = 0;
        if (!SvgSize(text, w, h)) return fail("not an SVG document with a width and height or viewBox");
        s = std::make_shared<Sprite>();
        s->svgPath_ = fullPath;
        s->rect = Rect(0, 0, w, h);
    } else {
        auto t = Texture::LoadFile(fullPath, error);
        if (!t) return nullptr;
        s = Create(t);
    }
    // Optional side file with pivot and scale.
    std::string meta;
    if (ReadFile(fullPath + ".json", meta)) {
        auto j = nlohmann::json::parse(meta, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return fail("side file " + fullPath + ".json is not a JSON object");
        if (j.contains("pivot")) {
            auto& p = j["pivot"];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                return fail("side file: \"pivot\" must be [x, y]");
            s->pivot = {p[0].get<float>(), p[1].get<float>()};
        }
        if (j.contains("pixelsPerUnit")) {
            if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<float>() <= 0)
                return fail("side file: \"pixelsPerUnit\" must be a positive number");
            s->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
        }
    }
    return s;
}

std::shared_ptr<Texture> Sprite::TextureFor(float pixelWidth, float pixelHeight, Rect& uv) {
    if (!isVector()) {
        uv = Rect(0, 0, 1, 1);
        if (texture_ && texture_->width() > 0 && texture_->height() > 0)
            uv = Rect(rect.x / texture_->width(), rect.y / texture_->height(), rect.width / texture_->width(),
                      rect.height / texture_->height());
        return texture_;
    }
    uv = Rect(0, 0, 1, 1);
    if (failed_ || rect.width <= 0 || rect.height <= 0) return nullptr;
    float scale = std::max(std::fabs(pixelWidth) / rect.width, std::fabs(pixelHeight) / rect.height);
    if (!(scale > 0)) scale = 1;
    int bucket = int(std::ceil(std::log2(scale) * 4.0f - 1e-3f));
    bucket = std::clamp(bucket, kMinBucket, kMaxBucket);
    auto it = raster_.find(bucket);
    if (it != raster_.end()) return it->second;

    float s = std::pow(2.0f, bucket / 4.0f);
    int w = std::clamp(int(std::ceil(rect.width * s)), 1, 4096);
    int h = std::clamp(int(std::ceil(rect.height * s)), 1, 4096);
    std::string text;
    SDL_Surface* surf = nullptr;
    if (ReadFile(svgPath_, text)) {
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
        surf = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
    }
    if (!surf) {
        failed_ = true;
        Log::Error("cannot rasterise " + svgPath_ + ": " + IMG_GetError());
        return nullptr;
    }
    auto t = Texture::FromSurface(surf);
    SDL_FreeSurface(surf);
    if (t) t->path = path;
    raster_[bucket] = t;
    return t;
}

std::shared_ptr<Texture> Sprite::texture() {
    if (!isVector()) return texture_;
    Rect uv;
    return TextureFor(rect.width, rect.height, uv);
}

namespace {
const bool g_spriteLoader = [] {
    Resources::RegisterLoader(std::type_index(typeid(Sprite)), [](const std::string& path, std::string& err) {
        std::shared_ptr<Sprite> s = Sprite::LoadFile(Resources::FullPath(path), &err);
        return std::static_pointer_cast<Asset>(s);
    });
    return true;
}();
} // namespace

} // namespace lq
