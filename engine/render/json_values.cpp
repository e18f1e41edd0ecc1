/*
 * Turns JSON values into floats, vectors and colours, throwing std::runtime_error led by `what` on
 * a bad one; vectors and array colours read each part through the float reader, so its checks
 * cover them too.
 */
#include "engine/render/json_values.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

float jsonFloat(const nlohmann::json& j, const char* what) {
  if (!j.is_number()) throw std::runtime_error(std::string(what) + ": expected a number, got " + j.dump());
  float v = j.get<float>();
  // Tested after narrowing: 1e39 is finite as a double but infinite as a float.
  if (!std::isfinite(v)) throw std::runtime_error(std::string(what) + ": not a finite number");
  return v;
}

Vec2 jsonVec2(const nlohmann::json& j, const char* what) {
  if (!j.is_array() || j.size() != 2) throw std::runtime_error(std::string(what) + ": expected [x, y], got " + j.dump());
  return {jsonFloat(j[0], what), jsonFloat(j[1], what)};
}

Color jsonColor(const nlohmann::json& j, const char* what) {
  auto bad = [&] { return std::runtime_error(std::string(what) + ": expected \"#rrggbb\" or [r, g, b, a], got " + j.dump()); };
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) throw bad();
    if (s[0] != '#') throw bad();
    float parts[4] = {1, 1, 1, 1};
    // Checked before std::stoi, which would accept "+5" or stop quietly after the 1 in "1g".
    for (size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) throw bad();
    // "#ff8000" takes three passes, giving 1, 128/255 and 0; alpha keeps its preset 1.
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i)
      parts[i] = static_cast<float>(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
    return {parts[0], parts[1], parts[2], parts[3]};
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    Color c{jsonFloat(j[0], what), jsonFloat(j[1], what), jsonFloat(j[2], what), j.size() == 4 ? jsonFloat(j[3], what) : 1.0f};
    // Rejected, not clamped: [255, 0, 0] throws.
    for (float v : {c.r, c.g, c.b, c.a})
      if (v < 0 || v > 1) throw std::runtime_error(std::string(what) + ": colour parts run from 0 to 1");
    return c;
  }
  throw bad();
}

}  // namespace engine
