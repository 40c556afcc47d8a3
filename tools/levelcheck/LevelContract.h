#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lq {

class GameObject;

/// Checks a built level instance (and the JSON it came from) against the contract every playable
/// template meets. Each breach is appended as "lvN.json: object/path: what".
void CheckContract(const std::string& file, const nlohmann::json& text, GameObject* root,
                   std::vector<std::string>& breaches);

/// Path of an object from the level root ("." for the root itself).
std::string ObjectPath(GameObject* root, GameObject* go);

} // namespace lq
