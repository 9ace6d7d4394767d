/*
 * Builds an object from a template file and removes one whose root lacks the wanted component.
 * Both log their failure, so the create function in FromPath just returns null.
 */
#include "stage/PoolDictionary.hpp"

namespace detail {

engine::GameObject* InstantiatePoolTemplate(const std::string& path, engine::Transform* parent) {
    std::string error;
    engine::GameObject* object = engine::TemplateLibrary::Get().Instantiate(path, parent, &error);
    if (!object) spdlog::error("pool: cannot build '{}': {}", path, error);
    return object;
}

void DiscardPoolObject(engine::GameObject* object, const std::string& templateName, const char* wanted) {
    spdlog::error("pool: the root of '{}' carries no {}", templateName, wanted);
    engine::DestroyImmediate(object);
}

}  // namespace detail
