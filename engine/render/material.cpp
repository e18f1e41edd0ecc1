/*
 * Loads materials from JSON and answers texture offsets by property name. A loader registered
 * during static initialisation reads the file and passes its text to fromJson, which checks the
 * fields and fetches the sprite through the engine. findMaterial is the way in for other code and
 * reports failures through the shared asset lookup.
 */
#include "engine/render/material.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/render/asset_lookup.h"
#include "engine/render/json_values.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

const char* kMainTexture = "_MainTex";

const bool kMaterialKindRegistered = [] {
  Engine::registerAssetKind(Material::kAssetKind, [](Engine& e, const std::string& name) -> std::shared_ptr<void> {
    // The name becomes part of a file path, so separators and ".." are refused before the path is
    // built.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "..")
      throw std::runtime_error("'" + name + "' is not a material name");
    const auto path = e.contentDir() / "materials" / (name + ".json");
    // A missing file gives null, while a file that exists but cannot be used throws with its path
    // in the message.
    if (!std::filesystem::exists(path)) return nullptr;
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
      return Material::fromJson(e, ss.str(), name);
    } catch (const std::exception& ex) {
      throw std::runtime_error("materials/" + name + ".json: " + ex.what());
    }
  });
  return true;
}();

}  // namespace

Vec2 Material::getTextureOffset(const std::string& property) const {
  if (property == kMainTexture) return mainTextureOffset;
  auto it = otherOffsets_.find(property);
  // An offset that was not set reads as zero, without adding an entry.
  return it == otherOffsets_.end() ? Vec2{} : it->second;
}

void Material::setTextureOffset(const std::string& property, Vec2 offset) {
  if (property == kMainTexture) mainTextureOffset = offset;
  else otherOffsets_[property] = offset;
}

std::shared_ptr<Material> Material::fromJson(Engine& engine, const std::string& jsonText, const std::string& name) {
  nlohmann::json j;
  try {
    j = parseJsonText(jsonText);
  } catch (const JsonTextError& e) {
    throw std::runtime_error(e.what());
  }
  if (!j.is_object()) throw std::runtime_error("a material is a JSON object");
  // Unknown keys are errors, so a misspelt "tilling" is reported instead of silently leaving the
  // default tiling.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "texture" && it.key() != "tiling" && it.key() != "offset" && it.key() != "color")
      throw std::runtime_error("unknown field '" + it.key() + "'");
  auto m = std::make_shared<Material>();
  m->name = name;
  if (!j.contains("texture") || !j["texture"].is_string()) throw std::runtime_error("missing \"texture\" (a sprite name)");
  std::string err;
  m->texture = std::static_pointer_cast<Sprite>(engine.asset(Sprite::kAssetKind, j["texture"].get<std::string>(), &err));
  // The lookup's own message is preferred; an empty one means that the sprite is simply unknown.
  if (!m->texture)
    throw std::runtime_error("texture: " + (err.empty() ? "unknown sprite '" + j["texture"].get<std::string>() + "'" : err));
  if (j.contains("tiling")) m->mainTextureScale = jsonVec2(j["tiling"], "tiling");
  if (j.contains("offset")) m->mainTextureOffset = jsonVec2(j["offset"], "offset");
  if (j.contains("color")) m->color = jsonColor(j["color"], "color");
  return m;
}

std::shared_ptr<Material> findMaterial(Engine& engine, const std::string& name, std::string* error) {
  return findLoggedAsset<Material>(engine, name, error, "material");
}

}  // namespace engine
