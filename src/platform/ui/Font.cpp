#include "platform/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace lq {

namespace {

struct Fonts {
    bool initTried = false;
    bool ok = false;
    bool reported = false;
    std::map<std::pair<bool, int>, TTF_Font*> open;
    bool startedTtf = false;
    ~Fonts() {
        // Closing a font after TTF_Quit would touch freed FreeType state.
        if (TTF_WasInit())
            for (auto& [key, font] : open)
                TTF_CloseFont(font);
        if (startedTtf && TTF_WasInit()) TTF_Quit();
    }
};
Fonts& F() {
    static Fonts f;
    return f;
}

TTF_Font* Get(bool bold, int px) {
    auto& f = F();
    if (!f.initTried) {
        f.initTried = true;
        f.ok = TTF_WasInit() || (f.startedTtf = TTF_Init() == 0);
        if (!f.ok) Log::Error(std::string("Text: SDL_ttf does not start (") + TTF_GetError() + ")");
    }
    if (!f.ok) return nullptr;
    px = std::clamp(px, 1, 512);
    auto key = std::make_pair(bold, px);
    if (auto it = f.open.find(key); it != f.open.end()) return it->second;
    std::string path = Resources::FontDir() + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* font = TTF_OpenFont(path.c_str(), px);
    if (!font && !f.reported) {
        f.reported = true;
        Log::Error("Text: cannot open font " + path + " (" + TTF_GetError() + ")");
    }
    if (font) f.open[key] = font;
    return font;
}

int Width(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Where a word wider than the line is cut: after the last '/', backslash, '-', '_' or '.' that fits in the
// line's second half (a path or an address reads well broken there), else after the last whole
// character that fits, and never before its first character.
std::vector<std::string> SplitLongWord(TTF_Font* font, std::string rest, int wrapWidth) {
    std::vector<std::string> pieces;
    while (Width(font, rest) > wrapWidth) {
        size_t fit = 0, mark = 0;
        for (size_t i = 0; i < rest.size();) {
            size_t next = i + 1;
            while (next < rest.size() && (static_cast<unsigned char>(rest[next]) & 0xC0) == 0x80)
                ++next;
            if (fit > 0 && Width(font, rest.substr(0, next)) > wrapWidth) break;
            fit = next;
            if (std::string_view("/\\-_.").find(rest[i]) != std::string_view::npos) mark = next;
            i = next;
        }
        size_t cut = mark > fit / 2 ? mark : fit;
        if (cut >= rest.size()) break;
        pieces.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    pieces.push_back(rest);
    return pieces;
}

// Breaks at '\n', then at spaces so no line exceeds wrapWidth; a single word longer than the width
// is cut into pieces that fit (SplitLongWord) rather than run past the edge.
std::vector<std::string> BreakLines(TTF_Font* font, const std::string& text, int wrapWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapWidth <= 0) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            bool any = false;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                if (Width(font, word) > wrapWidth) {
                    if (any) lines.push_back(line);
                    std::vector<std::string> pieces = SplitLongWord(font, word, wrapWidth);
                    lines.insert(lines.end(), pieces.begin(), pieces.end() - 1);
                    line = pieces.back();
                } else {
                    std::string trial = line.empty() && !any ? word : line + " " + word;
                    if (any && Width(font, trial) > wrapWidth) {
                        lines.push_back(line);
                        line = word;
                    } else {
                        line = trial;
                    }
                }
                any = true;
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The text broken into lines and the block they fill: the widest line by the first line's height
// plus a line skip (scaled by the spacing) for every further line.
struct Block {
    std::vector<std::string> lines;
    int width = 0, height = 0, skip = 0;
};
Block LayOut(TTF_Font* font, const std::string& utf8, const Font::Layout& layout) {
    Block b;
    b.lines = BreakLines(font, utf8, layout.wrapWidth);
    for (auto& l : b.lines)
        b.width = std::max(b.width, Width(font, l));
    b.skip = int(TTF_FontLineSkip(font) * layout.lineSpacing + 0.5f);
    b.height = TTF_FontHeight(font) + b.skip * int(b.lines.size() - 1);
    return b;
}

} // namespace

bool Font::Available() {
    return Get(false, 16) != nullptr;
}

Vector2 Font::Measure(const std::string& utf8, int pixelSize, bool bold, const Layout& layout) {
    TTF_Font* font = Get(bold, pixelSize);
    if (!font || utf8.empty()) return {};
    Block b = LayOut(font, utf8, layout);
    return {float(b.width), float(b.height)};
}

std::shared_ptr<Texture> Font::Render(const std::string& utf8, int pixelSize, bool bold,
                                      const Layout& layout) {
    TTF_Font* font = Get(bold, pixelSize);
    if (!font || utf8.empty()) return nullptr;
    auto [lines, w, h, skip] = LayOut(font, utf8, layout);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block) return nullptr;
    SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    float ax = AnchorX(layout.alignment);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // Copy the glyph pixels as they are; blending onto the clear block would darken the edges.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect dst{int((w - s->w) * ax + 0.5f), int(i) * skip, s->w, s->h};
        SDL_BlitSurface(s, nullptr, block, &dst);
        SDL_FreeSurface(s);
    }
    auto tex = Texture::FromSurface(block);
    SDL_FreeSurface(block);
    return tex;
}

} // namespace lq
