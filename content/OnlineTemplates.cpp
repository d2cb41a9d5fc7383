/*
 * Makes networked versions of existing templates by wrapping their builders. RegisterOnlineForm
 * copies the offline builder into a new one, and each time that one runs it builds the offline
 * object first and then hands its root to AddParts, which adds the networking components. The
 * offline template must therefore be registered before its online form.
 */
#include "content/OnlineTemplates.h"

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "game/net/NetworkRigidbody.h"
#include "game/net/NetworkSmoothing.h"
#include "game/net/SyncTransform.h"
#include "game/world/BulletGameplay4.h"

namespace vh {

namespace {

// Views are numbered in the order they are made, the same on every client: the root's first,
// then its parts' in hierarchy order.
void AddParts(GameObject& root, OnlineParts parts) {
    root.AddComponent<NetworkView>();
    switch (parts) {
        case OnlineParts::Gun:
            root.AddComponent<NetworkSmoothing>();
            root.AddComponent<NetworkRigidbody>();
            break;
        case OnlineParts::Target:
            root.AddComponent<NetworkSmoothing>();
            // Only direct children are looked at; an "Enemy" object nested deeper gets no view.
            for (int i = 0; i < root.transform().childCount(); ++i) {
                GameObject& child = root.transform().GetChild(i).gameObject();
                if (child.CompareTag("Enemy")) child.AddComponent<NetworkView>();
            }
            break;
        case OnlineParts::Placed:
            root.AddComponent<SyncTransform>();
            for (BulletGameplay4* pickup : root.GetComponentsInChildren<BulletGameplay4>(true))
                pickup->gameObject().AddComponent<NetworkView>();
            break;
        case OnlineParts::Plain: break;
    }
}

}  // namespace

void RegisterOnlineForm(App& app, std::string onlineName, std::string_view offlineName, OnlineParts parts) {
    const TemplateBuilder* offline = app.FindTemplate(offlineName);
    if (!offline) {
        app.log.Error("no template '" + std::string(offlineName) + "' to make a networked form of");
        return;
    }
    // The builder is captured by value, so when both names are the same the new template calls the
    // old builder and not itself.
    app.RegisterTemplate(std::move(onlineName), [build = *offline, parts](Scene& scene) -> GameObject& {
        GameObject& root = build(scene);
        AddParts(root, parts);
        return root;
    });
}

}  // namespace vh
