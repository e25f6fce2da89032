/*
 * Runs the game frame by frame and keeps the scene's objects. objects_ owns them, while
 * components_ holds bare pointers to their components, so both lists have to shrink together,
 * which removeDestroyed sees to. Destroyed objects and scenes asked for through loadScene are only
 * noted during a frame and dealt with at the end of step, so a phase can finish its loop over the
 * components first. A new scene comes in through adoptScene, which unloads the old one, takes over
 * the objects and only then activates them.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/scene_loader.h"
#include "platform/services/preferences.h"
#include "platform/services/random.h"

namespace pb {

std::string EngineConfig::buildPromoEndpoint() { return PB_PROMO_ENDPOINT; }

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(std::make_unique<Random>(config_.seed)),
      seeds_(std::make_unique<SeedSource>(config_.generatorSeed ? SeedSource(*config_.generatorSeed)
                                                                : SeedSource())),
      log_(trace_, config_.logSink),
      app_(trace_, log_),
      prefs_(nullptr),
      assets_(config_.contentDir.empty() ? AssetSource() : AssetSource(config_.contentDir)),
      scenes_(config_.contentDir.empty() ? SceneLibrary() : SceneLibrary(assets_)) {
  log_.setQuiet(config_.quietLog);
  // Made after setQuiet, so anything logged while the preferences are set up already follows the
  // quiet setting.
  prefs_ = std::make_unique<Preferences>(config_.prefsDir, log_);
  app_.platform = config_.platform;
  app_.systemLanguage = config_.language;
}

Engine::~Engine() {
  // Without the flag unloadScene takes the kept trees too, and their disable steps run while the
  // services still exist.
  for (auto& o : objects_) o->keptAlive_ = false;
  unloadScene();
  templates_.clear();
  systems_.clear();
  // Drops only the map's share of each service; serviceOrder_ holds on to them and frees them from
  // the back. A service that made another in its constructor was listed after it and so goes
  // first.
  services_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

void Engine::step(double dt) {
  // The first step leaves the clock where it stands: three steps of 0.5 s advance the time by 1.0
  // s.
  if (stepped_) {
    clock_.time += dt;
    ++clock_.frame;
  }
  stepped_ = true;
  clock_.deltaTime = dt;
  trace_.setFrame(clock_.frame);

  for (auto* s : systems_) s->inputPhase();

  // Index loops: components made during a phase join the list but wait for
  // the next frame.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->running_ && !c->started_) {
      // Set before the call, so a start that throws is not run again when the component is enabled
      // later.
      c->started_ = true;
      guard(*c, "start", [c] { c->start(); });
    }
  }
  // Counted anew: components added by a start step are now in range, but started_ is still false
  // and the loop passes over them.
  n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->running_ && c->started_) guard(*c, "update", [c] { c->update(); });
  }

  scheduler_.run(clock_.time);
  routines_.run(clock_.frame, clock_.time);

  for (auto* s : systems_) s->physicsPhase(dt);

  removeDestroyed();
  prefs_->retryPending();

  if (pendingLoad_) {
    // Copied and cleared before loading, so that a loadScene call from an enable step of the new
    // scene is kept for the end of the next frame.
    std::string name = *pendingLoad_;
    pendingLoad_.reset();
    performLoad(name);
  }
}

double Engine::nextChangeIn() const {
  if (pendingLoad_ || !pendingDestroy_.empty() || !input_.touches.empty()) return 0.0;
  double soonest = Component::kNoChangeDue;
  for (const Component* c : components_) {
    if (!c->running_) continue;
    if (!c->started_) return 0.0;
    // The flag is known only after the default update() has run once; until then the component
    // asks for frames like any other.
    if (!c->hasUpdate()) continue;
    soonest = std::min(soonest, c->nextChangeIn());
    if (soonest <= 0.0) return 0.0;
  }
  // The scheduler and the routines answer in game time, components and systems in seconds from
  // now. A call due at 12.5 with the clock at 10 gives 2.5; an overdue one goes below zero and is
  // raised to 0 at the end.
  soonest = std::min(soonest, scheduler_.nextDue() - clock_.time);
  soonest = std::min(soonest, routines_.nextDue(clock_.time) - clock_.time);
  for (const EngineSystem* s : systems_) soonest = std::min(soonest, s->nextChangeIn());
  return std::max(0.0, soonest);
}

void Engine::addSystem(EngineSystem& system) {
  // upper_bound finds the place after all systems of the same order, which keeps those in the
  // order of first use.
  auto at =
      std::upper_bound(systems_.begin(), systems_.end(), system.order(),
                       [](SystemOrder order, const EngineSystem* s) { return order < s->order(); });
  systems_.insert(at, &system);
}

// A repeated failure of the same component is neither counted nor logged, but its calls and
// routines are still cancelled and it is switched off again.
void Engine::componentFailed(Component& c, std::string_view moment, std::string_view what) {
  if (!c.failed_) {
    c.failed_ = true;
    ++componentFailures_;
    log_.error(std::string(c.kind()) + " on " + c.gameObject().path() + " failed in " +
               std::string(moment) + " and is switched off: " + std::string(what));
  }
  scheduler_.cancelAll(c);
  routines_.stopAll(c);
  c.setEnabled(false);
}

void Engine::loadScene(std::string_view name) { pendingLoad_ = std::string(name); }

void Engine::loadSceneNow(std::string_view name) {
  // An earlier request is dropped, or the end of the next step would replace the scene loaded
  // here.
  pendingLoad_.reset();
  performLoad(std::string(name));
}

void Engine::performLoad(const std::string& name) {
  auto file = scenes_.find(name);
  // An unknown name leaves the present scene running.
  if (!file) {
    log_.error(scenes_.missingMessage(name));
    return;
  }
  SceneLoader::loadFile(*this, *file, *scenes_.canonicalName(name));
}

void Engine::loadSceneText(const std::string& text, const std::string& label) {
  SceneLoader::loadText(*this, text, label, label);
}

void Engine::releaseUnusedAssets() {
  for (auto& [owner, release] : assetReleasers_) release();
}

void Engine::addAssetReleaser(const void* owner, std::function<void()> release) {
  assetReleasers_.emplace_back(owner, std::move(release));
}

void Engine::removeAssetReleasers(const void* owner) {
  std::erase_if(assetReleasers_, [owner](const auto& r) { return r.first == owner; });
}

void Engine::unloadScene() {
  // Everything goes except the trees kept alive; destroy runs the disable
  // steps. The scene-load line stands for all of them in the trace.
  unloading_ = true;
  // roots() returns a list of its own, so disable steps may add objects without disturbing this
  // loop.
  for (auto* root : roots())
    if (!root->keptAlive_) destroy(*root);
  removeDestroyed();
  unloading_ = false;
}

void Engine::adoptScene(std::vector<std::unique_ptr<GameObject>> objects,
                        std::vector<std::unique_ptr<GameObject>> templates, SceneSettings settings,
                        const std::string& name) {
  unloadScene();
  templates_ = std::move(templates);
  sceneSettings_ = std::move(settings);
  sceneName_ = name;
  std::vector<GameObject*> newRoots;
  for (auto& o : objects) {
    if (!o->parent_) newRoots.push_back(o.get());
    for (auto& c : o->components_) components_.push_back(c.get());
    takeObject(std::move(o));
  }
  trace_.event("scene-load", name);
  // Activation waits until every object is in objects_, so an enable step can reach each of them
  // with findPath. Objects under later roots may still be inactive, and find and the tag searches
  // skip those.
  for (auto* r : newRoots) placeInScene(*r);
  for (auto* s : systems_) s->sceneLoaded();
}

void Engine::placeInScene(GameObject& root) {
  auto mark = [](auto& self, GameObject& o) -> void {
    o.inScene_ = true;
    for (auto* c : o.children_) self(self, *c);
  };
  // The whole tree is marked before any enable step runs, because addComponentTo leaves components
  // of unmarked objects out of components_.
  mark(mark, root);
  root.refreshActive(root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

// Destroyed roots are still included until removeDestroyed takes them out.
std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_) out.push_back(o.get());
  return out;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

GameObject* Engine::find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* Engine::findPath(std::string_view path) const {
  const std::vector<std::unique_ptr<GameObject>>* pool = &objects_;
  if (path.starts_with("templates/")) {
    pool = &templates_;
    path.remove_prefix(10);
  }
  // "GUI/Dialog/Ok" splits into the root "GUI" and the rest "Dialog/Ok". Roots may share a name,
  // so when one lacks the rest the search goes on to the next.
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& o : *pool) {
    if (o->parent_ || o->destroyed_ || o->name_ != first) continue;
    if (slash == std::string_view::npos) return o.get();
    if (auto* d = o->findDescendant(path.substr(slash + 1))) return d;
  }
  return nullptr;
}

GameObject& Engine::takeObject(std::unique_ptr<GameObject> o) {
  // Numbers start at 1 and are not reused after an object is removed.
  o->sceneOrder_ = ++objectsTaken_;
  objects_.push_back(std::move(o));
  return *objects_.back();
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  GameObject& o = takeObject(std::make_unique<GameObject>(*this, std::move(name)));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  // Comes after linking, so the object takes its active state from the parent.
  placeInScene(o);
  return o;
}

void Engine::addComponentTo(GameObject& object, std::unique_ptr<Component> c) {
  Component* raw = c.get();
  object.attachComponent(std::move(c));
  // Components of a tree not yet in the scene are listed by adoptScene when it takes the tree
  // over.
  if (object.isTemplate_ || !object.inScene_) return;
  components_.push_back(raw);
  raw->refreshRunning();
}

// Copies a parent before its children, so made.front() is the root of the copy. Nothing is
// activated here, and references still point into the original until instantiate remaps them.
void Engine::copyTree(const GameObject& src, GameObject* parent, RefRemap& map,
                      std::vector<GameObject*>& made) {
  GameObject& o = takeObject(std::make_unique<GameObject>(*this, src.name_));
  made.push_back(&o);
  map[&src] = &o;
  o.tag_ = src.tag_;
  o.activeOwn_ = src.activeOwn_;
  o.localPosition_ = src.localPosition_;
  o.localRotation_ = src.localRotation_;
  o.localScale_ = src.localScale_;
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  for (auto& sc : src.components_) {
    auto c = sc->info_->create();
    c->info_ = sc->info_;
    c->enabled_ = sc->enabled_;
    for (auto& f : sc->info_->fields) f.copy(*sc, *c);
    components_.push_back(c.get());
    o.attachComponent(std::move(c));
  }
  for (auto* child : src.children_) copyTree(*child, &o, map, made);
}

GameObject& Engine::instantiate(const GameObject& original, const glm::vec3& position,
                                const glm::quat& rotation) {
  RefRemap map;
  std::vector<GameObject*> made;
  copyTree(original, nullptr, map, made);
  GameObject& root = *made.front();
  root.localPosition_ = position;
  root.setLocalRotation(rotation);
  // Needs the finished map, since a first child may refer to the second. References out of the
  // tree are not in the map and stay as they are. Done before placeInScene, so enable steps
  // already see the copy's own objects.
  for (auto* o : made)
    for (auto& c : o->components_)
      for (auto& f : c->info_->fields)
        if (f.remap) f.remap(*c, map);
  trace_.event("copy", original.path() + " " + root.path());
  placeInScene(root);
  return root;
}

void Engine::destroy(GameObject& object) {
  if (object.destroyed_ || object.isTemplate_) return;
  if (!unloading_) trace_.event("destroy", object.path());
  auto mark = [this](auto& self, GameObject& o) -> void {
    o.destroyed_ = true;
    pendingDestroy_.push_back(&o);
    for (auto& c : o.components_) scheduler_.cancelAll(*c);
    for (auto* ch : o.children_) self(self, *ch);
  };
  mark(mark, object);
  // The tree is marked by now, so a disable step that destroys part of it again returns at once.
  object.refreshActive(false);
}

void Engine::keepAlive(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  // unloadScene looks at this flag on roots only.
  root->keptAlive_ = true;
}

void Engine::removeDestroyed() {
  if (pendingDestroy_.empty()) return;
  std::vector<GameObject*> gone;
  gone.swap(pendingDestroy_);
  for (auto* o : gone) {
    for (auto& c : o->components_) {
      c->removed_ = true;
      routines_.stopAll(*c);
      // destroy cancelled these already, but a disable step may have scheduled new calls since.
      scheduler_.cancelAll(*c);
    }
    for (auto* s : systems_) s->objectRemoved(*o);
  }
  // The bare pointers go before objects_ frees the components they point to.
  std::erase_if(components_, [](Component* c) { return c->removed_; });
  for (auto* o : gone) {
    // Only a surviving parent needs its list corrected. This must come before the erase below,
    // which frees parents that go in the same pass.
    if (o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o);
  }
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

}  // namespace pb
