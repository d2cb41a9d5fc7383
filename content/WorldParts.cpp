/*
 * Assembles scene objects in small steps: some functions create an object, as a child or a root,
 * and others attach a renderer, collider or light to one the caller already has. Each returns a
 * reference to what it made, so world builders can set further fields on it. No state is kept
 * between calls.
 */
#include "content/WorldParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"

namespace vh::world {

// Size and offset shape only the drawing; a collider needs its own AddBox with matching values, as
// the road piece does with offset and centre both {0, 0.5, 0}.
MeshRenderer& AddLook(GameObject& object, PrimitiveShape shape, Vector3 size, Vector3 color, Vector3 emission,
                      Vector3 offset) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.offset = offset;
    renderer.material.color = color;
    renderer.material.emission = emission;
    return renderer;
}

GameObject& AddChild(Scene& scene, GameObject& parent, std::string name, Vector3 localPosition,
                     Vector3 localEuler) {
    GameObject& child = scene.CreateObject(std::move(name), &parent);
    // Read in the parent's frame, so a gate's Tip at local z 4.1 swings with its pivot.
    child.transform().SetLocalPosition(localPosition);
    // A new object's rotation is the identity, which is what a zero turn gives: it is left as it is.
    if (localEuler != Vector3::Zero()) child.transform().SetLocalEulerAngles(localEuler);
    return child;
}

GameObject& AddObject(Scene& scene, std::string name, Vector3 position, Vector3 euler) {
    GameObject& object = scene.CreateObject(std::move(name));
    object.transform().SetPosition(position);
    if (euler != Vector3::Zero()) object.transform().SetEulerAngles(euler);
    return object;
}

BoxCollider& AddBox(GameObject& object, Vector3 size, Vector3 center, bool trigger) {
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.center = center;
    box.isTrigger = trigger;
    return box;
}

GameObject& AddBlock(Scene& scene, std::string name, Vector3 position, Vector3 size, Vector3 color,
                     Vector3 emission) {
    GameObject& block = AddObject(scene, std::move(name), position);
    // Neither part gets an offset, so collider and look stay centred on the block's position.
    AddBox(block, size);
    AddLook(block, PrimitiveShape::Box, size, color, emission);
    return block;
}

Light& AddLight(GameObject& object, Light::Type type, Vector3 color, float intensity, float range, float spotAngle) {
    auto& light = object.AddComponent<Light>();
    light.type = type;
    light.color = color;
    light.intensity = intensity;
    light.range = range;
    light.spotAngle = spotAngle;
    return light;
}

}  // namespace vh::world
