#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"

namespace lq {

enum class InterstitialPosition : int {
    LoadLevel = 0,
    NextButtonClick = 1,
    ShowWinPopup = 2,
    BackButtonClick = 3,
    BackToMainMenu = 4,
    ShowLosePopup = 5,
};
const char* InterstitialPositionName(InterstitialPosition p);

/// A reward event: a list of parameterless listeners.
struct RewardEvent {
    std::vector<Callback> listeners;
    void AddListener(Callback cb) { listeners.push_back(std::move(cb)); }
    void Invoke() const {
        for (auto& l : listeners) lq::Invoke(l);
    }
};

} // namespace lq
