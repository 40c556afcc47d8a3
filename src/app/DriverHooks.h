#pragma once
#include <string>

#include "platform/core/Math.h"

namespace lq {

class GameHost;
class DragHand;

/// What the driver and the solver bot read from and do to the running game, in one place.
namespace DriverHooks {
int ScreenWidth();
int ScreenHeight();
float PixelsPerUnit();
Vector2 WorldToScreen(Vector2 world);
/// Hands the driver's pointer to the game's input (and the UI's event system) for the next frame.
void FeedPointer(GameHost& host, bool down, float px, float py);

DragHand* CurrentHand();
bool LevelBlocked();
bool HandScreenPosition(Vector2& out, std::string& error);
/// The nearest active object in the level with this name or tag.
bool ObjectWorldPosition(const std::string& nameOrTag, Vector2& out, std::string& error);
bool ObjectScreenPosition(const std::string& nameOrTag, Vector2& out, std::string& error);
/// The one active, clickable button whose click calls `method` (for OnLevelButtonClick: level n).
bool FindButton(const std::string& method, int n, Vector2& screen, std::string& error);
bool FindUiObject(const std::string& path, Vector2& screen, std::string& error);
bool AdCloseControl(Vector2& screen, std::string& error);
bool Screenshot(GameHost& host, const std::string& file, std::string& error);

std::string ScreenName();
bool SoundOn();
bool HintShown();
std::string AdOverlayName();
bool RatePopupShown();
bool FadeActive();
std::string MusicName();
std::string LoadedLevelName();
/// The level list's scroll position, 0 (bottom) to 1 (top), to three decimals; -1 without a list.
double ListScroll();
} // namespace DriverHooks

} // namespace lq
