#pragma once
#include <string>

#include "platform/core/GameObject.h"

namespace lq {

/// Tells the player on screen that progress is not being saved ("Progress cannot be saved: the disk
/// is full"), for a few seconds each time the store reports a new fault. Post may be called from any
/// thread (the store reports from whichever thread wrote); the label is drawn on the main thread.
class StorageNotice : public Component {
  public:
    /// Seconds of game time the notice stays up.
    float seconds = 6.0f;

    static void Post(const std::string& reason);
    /// The text on screen now (empty when none), for tests and the driver.
    static std::string Shown();

    void Update() override;
    void OnGUI() override;

  private:
    std::string text_;
    float left_ = 0;
};

} // namespace lq
