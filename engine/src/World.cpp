/*
 * Passes the calls made on World straight to the single WorldCore, which does the work, so a
 * change in behaviour belongs there. BuildScope is the exception: it adjusts the core's build
 * depth itself.
 */
#include "engine/World.h"

#include "WorldCore.h"

namespace Engine {

namespace {
WorldCore& Core() { return WorldCore::instance(); }
}  // namespace

World& World::instance() {
    static World world;
    return world;
}

void World::RunSystems(FrameStage stage) { Core().RunSystems(stage); }
void World::RunFirstFrameHooks() { Core().RunFirstFrameHooks(); }
void World::RunFixedStep() { Core().RunFixedStep(); }
void World::RunFrame() { Core().RunFrame(); }
void World::RunLateFrame() { Core().RunLateFrame(); }
void World::RunEndOfFrame() { Core().RunEndOfFrame(); }
void World::CarryOutDestruction() { Core().CarryOutDestruction(); }
void World::ProcessSceneLoads() { Core().ProcessSceneLoads(); }
void World::Step(const FrameCallbacks* callbacks) { Core().Step(callbacks); }
void World::SendPause(bool paused) { Core().SendPause(paused); }
void World::SendFocus(bool focused) { Core().SendFocus(focused); }
void World::Quit() { Core().Quit(); }
bool World::hasQuit() const { return Core().hasQuit(); }
// The returned id is what RemoveSystem takes, so a caller that wants to remove the system later
// must keep it.
int World::AddSystem(FrameStage stage, std::function<void()> fn) { return Core().AddSystem(stage, std::move(fn)); }
void World::RemoveSystem(int id) { Core().RemoveSystem(id); }
bool World::isBuilding() const { return Core().isBuilding(); }
void World::Awaken(SceneObject* root) { Core().Awaken(root); }
void World::Reset() { Core().Reset(); }
size_t World::routineCount() const { return Core().routineCount(); }
long World::fixedStepIndex() const { return Core().fixedStepIndex(); }

// A counter rather than a flag, so scopes can nest: two of them take it from 0 to 2 and back. The
// destructor lowers it even when an exception leaves the scope.
World::BuildScope::BuildScope() { ++Core()._buildDepth; }
World::BuildScope::~BuildScope() { --Core()._buildDepth; }

}  // namespace Engine
