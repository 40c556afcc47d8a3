#include "platform/render/Material.h"

namespace lq {
std::shared_ptr<Material> Material::Clone() const { return std::make_shared<Material>(*this); }
std::shared_ptr<Material> Material::Builtin(const std::string&) { return std::make_shared<Material>(); }
std::shared_ptr<Material> Material::FromJson(const nlohmann::json&, std::string&) { return nullptr; }
} // namespace lq
