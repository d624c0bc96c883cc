/*
 * Fills and queries a name table of a node's descendants, giving those it reaches a VornObject on
 * the way. The table is built on the first children() call, and later changes to the tree show
 * only after Update().
 */
#include "game/core/vorn_object.hpp"

VornObject::VornChildren::VornChildren(engine::GameObject& root) : transform(&root) {
    walk(root);
}

void VornObject::VornChildren::Update() {
    // Old entries are not cleared first, so names that have left the tree stay.
    if (auto* root = transform.get()) walk(*root);
}

void VornObject::VornChildren::walk(engine::GameObject& node) {
    for (engine::GameObject* child : node.children()) {
        // Skips the whole subtree as well, so no component is added below a dying object.
        if (child->pendingDestroy()) continue;
        VornObject* v = child->getComponent<VornObject>();
        if (!v) v = &child->addComponent<VornObject>();
        entries_[child->name()] = v->ref<VornObject>();
        walk(*child);
    }
}

VornObject* VornObject::VornChildren::at(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) throw Vorn::KeyNotFoundError(name);
    return it->second.get();
}

VornObject* VornObject::VornChildren::find(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

VornObject::VornChildren& VornObject::children() {
    if (!_children) _children.emplace(gameObject());
    return *_children;
}
