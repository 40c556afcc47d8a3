#pragma once
#include <string>

namespace lq {

class Transform;

/// Readies a level's pictures before it is shown. The level's template is built once out of sight,
/// without waking anything in it (no Awake, no physics, nothing drawn), the sizes at which the
/// cameras will draw its vector sprites are worked out from its transforms, the copy is dropped
/// again and a worker thread rasterises whatever the raster cache lacks. Loading the level then
/// reads pixels from the cache instead of rasterising in the frame that first draws it. Main thread
/// only; a template that does not build prepares nothing (its load reports the fault).
/// The templates and assets the copy used stay cached until ReleasePreparedLevelArt, so the unload
/// of the level before it does not drop what the load is about to read again. `copyParent` is where
/// a copy of the level will stand as well (the share picture's, with its win pose showing); its
/// sprites are drawn at the sizes they have there.
void PrepareLevelArt(const std::string& templatePath, Transform* levelParent,
                     Transform* copyParent = nullptr);
/// Called once the next level is built (it holds what it uses now; `builtTemplatePath` names it)
/// or when it is not going to be (empty). Pictures prepared for another level than the one built
/// are let go; the built level's not yet drawn stay ready for when they show.
void ReleasePreparedLevelArt(const std::string& builtTemplatePath = "");

} // namespace lq
