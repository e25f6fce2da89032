#pragma once

// The engine's core types by name, for headers that only hold references or
// pointers to them; include the type's own header to use one.

namespace pb {

class Engine;
struct EngineConfig;
class EngineSystem;
class GameObject;
class ObjectRef;
class Component;
struct ClassInfo;
struct FieldInfo;
class RefResolver;
class SceneValue;
class SceneWriter;
struct SceneSettings;
class SceneLibrary;
class Scheduler;
class Routine;
class RoutineRunner;
struct InputState;

}  // namespace pb
