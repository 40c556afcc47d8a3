// The smallest SDL2 program that does what the game's start does: opens a renderer (a window, or a
// software renderer on a memory surface with --headless), loads one SVG sprite, draws one frame
// and exits. bench_start measures the game against it.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool headless = false;
    const char* svg = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else
            svg = argv[i];
    }
    if (!svg) {
        std::fprintf(stderr, "usage: minimal_sdl [--headless] FILE.svg\n");
        return 2;
    }
    if (SDL_Init(headless ? 0 : SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
        window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
        renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    }
    if (!renderer) return 1;
    SDL_Surface* picture = IMG_Load(svg);
    if (!picture) return 1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
