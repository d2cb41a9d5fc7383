/*
 * Keeps a component's enabled state and its membership of the scene's frame phases, and hands its
 * routines to the scene. The base FixedUpdate, Update and LateUpdate only leave their phase, so an
 * override that calls its base version leaves it as well.
 */
#include "engine/core/Component.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"

namespace vh {

Component::~Component() = default;

App& Component::app() const { return owner->app(); }

void Component::LeavePhase(unsigned char phase) {
    idlePhases |= phase;
    scene().LeavePhase(static_cast<Scene::Phase>(phase));
}

void Component::FixedUpdate() { LeavePhase(Scene::FixedPhase); }
void Component::Update() { LeavePhase(Scene::UpdatePhase); }
void Component::LateUpdate() { LeavePhase(Scene::LatePhase); }

void Component::SetUpdating(bool on) {
    if (!on) {
        LeavePhase(Scene::UpdatePhase);
        return;
    }
    // Only a component that has left the phase rejoins, so repeated calls with true do not add it
    // twice.
    if (!(idlePhases & Scene::UpdatePhase)) return;
    idlePhases &= ~Scene::UpdatePhase;
    scene().Rejoin(*this, Scene::UpdatePhase);
}

bool Component::isActiveAndEnabled() const { return isEnabled && !destroyed && owner->activeInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (isEnabled == value) return;
    isEnabled = value;
    if (value && owner) owner->scene().startsDue = true;
    if (!awoken || destroyed || !owner->activeInHierarchy()) return;
    // enableNotified pairs each OnEnable with one OnDisable; it changes before the handler runs,
    // so a handler that calls SetEnabled sees the new state.
    if (value && !enableNotified) {
        SetEnableNotified(true);
        OnEnable();
    } else if (!value && enableNotified) {
        SetEnableNotified(false);
        OnDisable();
    }
}

void Component::StartRoutine(Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    if (destroyed || !owner->isLive() || !owner->activeInHierarchy()) {
        app().log.Warn("a routine was started on the inactive object '" + owner->name + "' and dropped");
        // Release gave up the routine's ownership, so a dropped handle must be destroyed here or
        // it leaks.
        h.destroy();
        return;
    }
    scene().AddRoutine(*this, h);
}

void Component::StopAllRoutines() { scene().StopRoutines(*this); }

}  // namespace vh
