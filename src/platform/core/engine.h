#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/assets/asset_source.h"
#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/input_state.h"
#include "platform/core/scene_library.h"
#include "platform/core/scene_settings.h"
#include "platform/core/scheduler.h"
#include "platform/services/app_services.h"
#include "platform/services/frame_clock.h"
#include "platform/services/log.h"

namespace pb {

class Preferences;
class Random;
class SeedSource;

struct EngineConfig {
  std::string contentDir;  // folder of the content root: manifest.json, scenes/, sounds/, ...
  std::string prefsDir;    // folder of the preferences; empty: in memory only
  PlatformKind platform = PlatformKind::Other;
  std::string language = "English";
  std::uint32_t seed = 5489u;  // of the random service
  // Of the generators components make for themselves; empty: from the system.
  std::optional<std::uint32_t> generatorSeed;
  bool quietLog = false;  // no log output (tests)
  // Where the log's lines go (not owned, outlives the engine); none: standard error.
  LogSink* logSink = nullptr;
  // The maker's promo server (banner settings, banner picture, sample
  // requests), without a trailing slash; by default the build's
  // PB_PROMO_ENDPOINT, the local server that scripts/run starts.
  std::string promoEndpoint = buildPromoEndpoint();

  static std::string buildPromoEndpoint();

  // Defaults with the log kept off the console: tests and benchmarks.
  static EngineConfig quiet() {
    EngineConfig c;
    c.quietLog = true;
    return c;
  }
};

// The engine: the scene, the services and the frame loop.
//
// One frame (Engine::step), in this order:
//   1. the clock advances; the driver has set the frame's input
//   2. input phase of the systems: touches become gesture events, web
//      requests move on (HttpClient)
//   3. start steps: every enabled component that has not started yet
//   4. per-frame steps (update) of every started, enabled component
//   5. scheduled calls that are due, then resumable routines
//   6. physics steps, with contact and trigger callbacks
//   7. destroyed objects are removed; preference writes the store could not
//      take yet are tried again
//   8. a scene load asked for during the frame replaces the scene
// Components enabled during a frame start in the next one. Within steps 2
// and 6 the systems take their turns in SystemOrder.
//
// A component whose moment (enable, start, update, a gesture handler, an
// operation, a scheduled call, a routine, a physics callback) throws is
// logged once with its kind and object path and switched off, with its
// scheduled calls and routines; the frame and the game go on.
class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Services.
  FrameClock& clock() { return clock_; }
  const FrameClock& clock() const { return clock_; }
  InputState& input() { return input_; }
  Random& random() { return *random_; }
  SeedSource& seeds() { return *seeds_; }
  Preferences& prefs() { return *prefs_; }
  AppServices& app() { return app_; }
  Log& log() { return log_; }
  Trace& trace() { return trace_; }
  Scheduler& scheduler() { return scheduler_; }
  RoutineRunner& routines() { return routines_; }
  SceneLibrary& scenes() { return scenes_; }
  // Every content file is read through this (empty contentDir: none).
  const AssetSource& assets() const { return assets_; }
  const EngineConfig& config() const { return config_; }

  // A service of type T, made on first use as T(Engine&) and kept for the
  // engine's life. Services deriving from EngineSystem take part in frames.
  template <class T>
  T& service() {
    auto it = services_.find(typeid(T));
    if (it != services_.end()) return *static_cast<T*>(it->second.get());
    // A service of the folders below the engine that needs only game time
    // (the clock of the day) is made from the clock instead.
    std::shared_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Engine&>)
      made = std::make_shared<T>(*this);
    else
      made = std::make_shared<T>(std::as_const(clock_));
    T& ref = *made;
    services_.emplace(typeid(T), made);
    serviceOrder_.push_back(made);
    if constexpr (std::is_base_of_v<EngineSystem, T>) addSystem(ref);
    return ref;
  }
  template <class T>
  T* findService() {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Runs one frame of `dt` seconds (the order is above).
  void step(double dt);
  // Seconds of game time after the last frame until anything may change on
  // its own: 0 while touches are down, a component or system asks for every
  // frame, or something starts, loads or goes; otherwise the soonest
  // scheduled call, routine wake-up or component change
  // (Component::kNoChangeDue: nothing is due). Input can change things at
  // any time. A window sleeps that long when the last two frames asked for
  // no frame, so that what reacts to another's change gets its frame.
  double nextChangeIn() const;

  // Runs one moment of a component (`moment` names it in the log); an
  // exception it throws switches the component off (see above).
  template <class F>
  void guard(Component& c, std::string_view moment, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      componentFailed(c, moment, e.what());
    } catch (...) {
      componentFailed(c, moment, "an unknown error");
    }
  }
  // Components switched off by an error since the engine was made.
  int componentFailures() const { return componentFailures_; }

  // Scenes. loadScene asks for a load at the end of the frame (the last ask
  // wins); loadSceneNow replaces the scene at once, for drivers and tests.
  // Names are matched without regard to letter case. A scene file with
  // errors throws SceneError; an unknown name is logged and ignored.
  void loadScene(std::string_view name);
  void loadSceneNow(std::string_view name);
  // Loads a scene from JSON text (tests, tools); `label` names it in errors.
  void loadSceneText(const std::string& text, const std::string& label);
  const std::string& sceneName() const { return sceneName_; }
  const SceneSettings& sceneSettings() const { return sceneSettings_; }
  std::optional<std::string> pendingLoad() const { return pendingLoad_; }
  // Frees loaded pictures and sounds nothing uses any more, through the
  // releasers the presentation layer registers (owner: who to remove it by).
  void releaseUnusedAssets();
  void addAssetReleaser(const void* owner, std::function<void()> release);
  void removeAssetReleasers(const void* owner);

  // Objects of the scene (all, in creation order), active or not.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> roots() const;
  const std::vector<std::unique_ptr<GameObject>>& templates() const { return templates_; }
  // The first active object with this tag / name, or nullptr.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  GameObject* find(std::string_view name) const;
  // An object of the scene by path ("GUI/Dialog/Ok"), active or not, or a
  // template ("templates/Egg").
  GameObject* findPath(std::string_view path) const;

  // A new empty object in the scene, active, under `parent` or at the root.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A copy of `original` (a template or any object) and all its children, at
  // a world position and rotation, without a parent. References inside the
  // copied tree point into the copy.
  GameObject& instantiate(const GameObject& original, const glm::vec3& position,
                          const glm::quat& rotation);
  // Stops the object and its children now; they are removed at the end of
  // the frame.
  void destroy(GameObject& object);
  // Keeps the object's whole tree across scene loads.
  void keepAlive(GameObject& object);

  // Engine internals used by objects and components.
  void addComponentTo(GameObject& object, std::unique_ptr<Component> c);
  void adoptScene(std::vector<std::unique_ptr<GameObject>> objects,
                  std::vector<std::unique_ptr<GameObject>> templates, SceneSettings settings,
                  const std::string& name);

 private:
  void addSystem(EngineSystem& system);
  void componentFailed(Component& c, std::string_view moment, std::string_view what);
  void performLoad(const std::string& name);
  void unloadScene();
  void removeDestroyed();
  // Appends an object to objects_, numbering it (GameObject::sceneOrder).
  GameObject& takeObject(std::unique_ptr<GameObject> o);
  void placeInScene(GameObject& root);
  void freeObject(GameObject& object);
  void copyTree(const GameObject& src, GameObject* parent, RefRemap& map,
                std::vector<GameObject*>& made);

  EngineConfig config_;
  FrameClock clock_;
  InputState input_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<SeedSource> seeds_;
  Trace trace_;
  Log log_;
  AppServices app_;
  std::unique_ptr<Preferences> prefs_;
  Scheduler scheduler_;
  RoutineRunner routines_;
  AssetSource assets_;
  SceneLibrary scenes_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::uint64_t objectsTaken_ = 0;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::vector<Component*> components_;  // of scene objects, in creation order
  std::vector<GameObject*> pendingDestroy_;
  std::optional<std::string> pendingLoad_;
  std::string sceneName_;
  SceneSettings sceneSettings_;
  bool stepped_ = false;
  bool unloading_ = false;
  int componentFailures_ = 0;

  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::shared_ptr<void>> serviceOrder_;  // freed in reverse
  std::vector<EngineSystem*> systems_;
  std::vector<std::pair<const void*, std::function<void()>>> assetReleasers_;
};

}  // namespace pb
