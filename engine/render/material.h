// Materials: a picture repeated over a surface with a tiling and a texture
// offset that scrolls it. Shared: every renderer using the asset sees a change
// at once. Asset kind "material", content/materials/<name>.json:
//   {"texture": "<sprite name>", "tiling": [1, 1], "offset": [0, 0], "color": "#ffffff"}
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

class Engine;
class Sprite;

class Material {
public:
  static constexpr const char* kAssetKind = "material";

  std::string name;
  std::shared_ptr<Sprite> texture;  // the main texture
  Vec2 mainTextureScale{1, 1};      // tiling: repeats across the surface
  Vec2 mainTextureOffset{0, 0};     // in texture widths/heights; wraps when drawn
  Color color = Color::white();

  // Offsets by texture property name; "_MainTex" is the main texture's.
  Vec2 getTextureOffset(const std::string& property) const;
  void setTextureOffset(const std::string& property, Vec2 offset);

  // Throws std::runtime_error naming what is wrong.
  static std::shared_ptr<Material> fromJson(Engine& engine, const std::string& jsonText, const std::string& name);

private:
  std::map<std::string, Vec2> otherOffsets_;
};

std::shared_ptr<Material> findMaterial(Engine& engine, const std::string& name, std::string* error = nullptr);

}  // namespace engine
