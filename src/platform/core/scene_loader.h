#pragma once

#include <string>

#include "platform/core/fwd.h"

namespace pb {

// Reads a scene file and hands the finished objects to the engine. The file
// is read whole before anything changes: on any error a SceneError is thrown
// and the current scene stays as it is.
//
// File format (one JSON object):
//   "objects":   [object, ...]  the scene's root objects
//   "templates": [object, ...]  objects that are only copied
//   "settings":  {...}          scene-wide values (e.g. "physicsStep")
// object:
//   "name" (required), "tag", "active", "position" [x,y,z],
//   "rotation" [x,y,z] Euler degrees or [x,y,z,w] quaternion,
//   "scale" [x,y,z] or one number, "components": [component, ...],
//   "children": [object, ...]
// component: "kind" (required), "enabled", then its settings by exact name.
// Object references are paths of names from the root ("GUI/Dialog/Ok");
// template references start with "templates/" ("templates/Egg").
// Once every setting is read, each component runs its load check
// (ClassInfo::check), so a figure that lacks its marker, sound source or clip
// refuses the file with the same kind of message.
//
// Limits: objects nest at most 64 deep and the JSON text at most 256 levels;
// a name is one step of a path (not empty, not only white space, no '/', no
// control characters); a reference names exactly one object; numbers fit a
// float (whole numbers an int); collider sizes, radii and orthographic sizes
// are above 0; picture and sound paths stay inside the content folder.
// Loading takes time linear in the number of objects.
class SceneLoader {
 public:
  // `file` is a content path read through the engine's asset source.
  static void loadFile(Engine& engine, const std::string& file, const std::string& name);
  static void loadText(Engine& engine, const std::string& text, const std::string& label,
                       const std::string& name);
};

}  // namespace pb
