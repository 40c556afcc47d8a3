#pragma once
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace lq {

/// Builds scene objects from templates (JSON trees) and writes live subtrees back as templates.
///
/// A template node: {"name", "tag", "layer", "active", "transform": {"position": [x, y, z],
/// "rotation": z-degrees or [ex, ey, ez], "scale": s or [x, y, z]}, "components": [{"type": "T",
/// field: value…, "enabled": false}], "children": […]}. A node {"prefab": "prefabs/HandRig", …} builds
/// that template and then applies its own keys as overrides: name/tag/layer/active and each given
/// transform key replace the prefab root's; the n-th "components" entry of a type sets only its
/// fields on the root's n-th component of that type (added when there is none); "children" are
/// appended; "overrides": {"Path/In/Prefab": {…}} does the same for descendants. Object references
/// are paths from the root of the file the text is written in ("." is that root), so a prefab's
/// own references point into its instance and an including file's into the including file.
///
/// Building runs in phases: create every object (no callbacks) → set fields → resolve references →
/// Awake and OnEnable for everything active in the hierarchy (Scene::ActivateTree); Start follows
/// before the first Update. Any fault (unknown type or field, wrong value, unresolved reference,
/// missing asset, bad or cyclic prefab) is collected as "file.json: /json/path: message", logged with
/// Log::Error, and the partial tree is destroyed before any callback ran: the result is null and the
/// scene is as it was. Assets of types that degrade (sounds, pictures: Resources::Degrades) are the
/// exception: their faults are logged and listed the same way, the field is left empty and the tree is
/// built. Main thread only.
class Templates {
  public:
    /// Loads the template at `resourcePath` (no extension; cached by Resources::LoadJson) and builds it
    /// under `parent` (null: scene root). Fault lines are appended to `errors` when given.
    static GameObject* Instantiate(const std::string& resourcePath, Transform* parent = nullptr,
                                   std::vector<std::string>* errors = nullptr);
    /// Builds a template already in memory; `fileName` ("Level/lv7.json") names it in fault lines.
    static GameObject* Build(const Json& j, const std::string& fileName, Transform* parent = nullptr,
                             std::vector<std::string>* errors = nullptr);
    /// Writes `root`'s subtree in the template format (prefab structure is not kept: the result is flat).
    /// Fields equal to a default-constructed component's are left out; references are paths from
    /// `root`. A reference leaving the subtree, an ambiguous path or an unregistered component type
    /// cannot be written: it is logged with Log::Error (references are then written as null).
    static Json Save(GameObject* root);
};

/// Deep copy of `original`'s subtree under `parent` (null: scene root): the same names, tags, layers,
/// active flags, local transforms and components in the same order, fields copied through their
/// registrations. References into the subtree point into the copy; references outside it are kept.
/// The copy gets its own Awake and OnEnable (after every field is set), then Start in the next frame
/// step, like a fresh instance. Components of unregistered types are not copied (each logged with
/// Log::Error naming the type); references to them inside the copy read as null.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

} // namespace lq
