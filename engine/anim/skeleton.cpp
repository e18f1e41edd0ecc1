/*
 * Turns skeleton JSON into SkeletonData and evaluates poses from it. Loading goes through
 * parseSkeleton, which reads bones first because shapes and animations store indices found by bone
 * name; a failed check throws LoadError, which becomes the result's message. At run time
 * SkeletonPose holds the state: setToSetup and apply write the local poses, updateWorld derives
 * the world transforms, and poseShapes uses those to place the shapes. The order matters, since
 * poseShapes reads only world and sees no change to local until updateWorld has run.
 */
#include "engine/anim/skeleton.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/asset_file.h"
#include "engine/core/json_file.h"
#include "engine/core/polygon.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Each rounded corner becomes 4 segments, so 5 points, and a rounded rectangle has at most 20
// corners.
constexpr int kCornerSegments = 4;
// Filling an outline costs the square of its corners; past this a file is
// more likely broken than detailed.
constexpr size_t kMaxPolygonPoints = 256;
// Bone names are looked up by a linear scan for each bone, shape and timeline, so this also bounds
// the cost of loading.
constexpr size_t kMaxBones = 512;

// Internal only: every check throws this and parseSkeleton turns it into the
// result's message, so no exception leaves the loader.
struct LoadError {
  std::string message;
};

// Being noreturn lets callers carry on after a check as if it had passed, with no return value to
// test. An empty where leaves out the "where: " prefix.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw LoadError{where.empty() ? what : where + ": " + what};
}

using anim_detail::inQuotes;

void requireObject(const json& j, const std::string& where) {
  if (!j.is_object()) fail(where, "must be an object");
}

// The object must already have passed requireObject, because only object iterators have a key().
// The message lists the allowed names so a misspelt field can be corrected from the log alone.
void checkFields(const json& obj, std::initializer_list<std::string_view> allowed, const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      std::string list;
      for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      fail(where, "unknown field " + inQuotes(it.key()) + " (allowed: " + list + ")");
    }
  }
}

// A missing field gives def, but a field of the wrong type is an error and does not fall back to
// it. The finite check comes after narrowing to float, so a value such as 1e39, valid as a double,
// is refused instead of spreading infinity through the transforms.
float number(const json& obj, const char* key, float def, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_number()) fail(where, "field " + inQuotes(key) + " must be a number");
  const float v = it->get<float>();
  if (!std::isfinite(v)) fail(where, "field " + inQuotes(key) + " is out of range");
  return v;
}

// The 0 passed as default is never returned, since absence has already failed here.
float requiredNumber(const json& obj, const char* key, const std::string& where) {
  if (!obj.contains(key)) fail(where, "missing field " + inQuotes(key));
  return number(obj, key, 0.0f, where);
}

// Accepts an empty string; callers that need a non-empty name check that themselves.
std::string text(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) fail(where, "missing field " + inQuotes(key));
  if (!it->is_string()) fail(where, "field " + inQuotes(key) + " must be a text");
  return it->get<std::string>();
}

Vec2 point(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    fail(where, "a point must be [x, y] with two numbers");
  return {j[0].get<float>(), j[1].get<float>()};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The same forms as colours in scene files: hex text, or parts from 0 to 1.
Color colour(const json& j, const std::string& where) {
  const std::string bad = "field \"color\" must be \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] with parts 0-1";
  // Alpha starts at 1, so the forms without an alpha part come out opaque.
  float parts[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // A length of 7 or 9 guarantees whole digit pairs after the '#', which keeps s[i + 1] in range
    // and the index below 4. For "#3060c0" the pair at i = 1 is "30", so parts[0] = 48 / 255,
    // about 0.19, and "c0" at i = 5 gives parts[2] = 192 / 255, about 0.75.
    if (s.size() != 7 && s.size() != 9) fail(where, bad);
    if (s[0] != '#') fail(where, bad);
    for (size_t i = 1; i < s.size(); i += 2) {
      int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) fail(where, bad);
      parts[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) fail(where, bad);
      const float v = j[i].get<float>();
      // Written as a negated range test so that NaN, which fails every comparison, is refused too.
      if (!(v >= 0.0f && v <= 1.0f)) fail(where, bad);
      parts[i] = v;
    }
  } else {
    fail(where, bad);
  }
  return {parts[0], parts[1], parts[2], parts[3]};
}

// Triangles all share corner 0, which fills only convex outlines correctly; polygons from files go
// through triangulatePolygon instead. For n = 4 the result is 0,1,2 and 0,2,3, keeping the
// outline's winding. Fewer than 3 corners give an empty list.
std::vector<int> fan(size_t n) {
  std::vector<int> tris;
  for (size_t i = 1; i + 1 < n; ++i) {
    tris.push_back(0);
    tris.push_back(static_cast<int>(i));
    tris.push_back(static_cast<int>(i + 1));
  }
  return tris;
}

// Rotates about the origin first and then moves, so x and y are not themselves rotated. The point
// (1, 0) with x = 2, y = 3 and 90 degrees lands on (2, 4).
Vec2 place(Vec2 p, float x, float y, float rotationDeg) {
  const float r = rotationDeg * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  return {cs * p.x - sn * p.y + x, sn * p.x + cs * p.y + y};
}

// Builds a counter-clockwise outline centred on the origin, starting at the bottom edge. The
// radius is cut to half the shorter side, so an oversized one gives a pill or a circle instead of
// overlapping arcs; radius 0 gives the plain four corners, which is how "rect" uses it.
std::vector<Vec2> roundedOutline(float w, float h, float radius) {
  const float hw = w * 0.5f, hh = h * 0.5f;
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  if (radius <= 0.0f) return {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  // Arc centres in the order bottom right, top right, top left, bottom left, matching start angles
  // of -90, 0, 90 and 180 degrees. With w = 2, h = 1 and radius 0.25 the first arc is centred on
  // (0.75, -0.25) and runs from (0.75, -0.5) to (1, -0.25).
  const Vec2 centres[4] = {{hw - radius, -hh + radius}, {hw - radius, hh - radius},
                               {-hw + radius, hh - radius}, {-hw + radius, -hh + radius}};
  std::vector<Vec2> out;
  for (int corner = 0; corner < 4; ++corner) {
    const float start = -90.0f + 90.0f * static_cast<float>(corner);
    for (int s = 0; s <= kCornerSegments; ++s) {
      const float a = (start + 90.0f * static_cast<float>(s) / kCornerSegments) * kDegToRad;
      Vec2 p{centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)};
      // When the radius is half a side, neighbouring arcs meet in one point. Skipping the repeat
      // avoids zero-area triangles in the fan: w = 2, h = 1, radius 0.5 gives 18 points, not 20.
      if (!out.empty() && std::abs(out.back().x - p.x) < 1e-6f && std::abs(out.back().y - p.y) < 1e-6f) continue;
      out.push_back(p);
    }
  }
  // The same repeat can occur between the last arc and the first, when the radius is half the
  // width, and the loop above compares only with the previous point.
  if (out.size() > 1 && std::abs(out.front().x - out.back().x) < 1e-6f &&
      std::abs(out.front().y - out.back().y) < 1e-6f)
    out.pop_back();
  return out;
}

// Needs the bones already parsed into sk. Offsets and rotation are baked into the points here, so
// later code deals with bone space only. Each kind runs its own checkFields, so a field that
// belongs to another kind, such as "rotation" on a circle, is an error.
ShapeData parseShape(const json& j, size_t index, const SkeletonData& sk, const std::string& file) {
  std::string where = file + ": shape " + std::to_string(index);
  requireObject(j, where);
  const std::string boneName = text(j, "bone", where);
  ShapeData shape;
  shape.bone = sk.findBone(boneName);
  if (shape.bone < 0) fail(where, "unknown bone " + inQuotes(boneName));
  where += " (on bone " + inQuotes(boneName) + ")";
  const std::string kind = text(j, "kind", where);
  shape.color = j.contains("color") ? colour(j["color"], where) : Color{};
  // List position is the default order, so shapes without the field are drawn as listed, and an
  // explicit order competes with those positions.
  shape.order = static_cast<int>(index);
  if (j.contains("order")) {
    // Reads 64 bits for the range test before narrowing to int; otherwise a huge value could wrap
    // into the accepted range.
    if (!j["order"].is_number_integer() || j["order"].get<int64_t>() < -1000000 || j["order"].get<int64_t>() > 1000000)
      fail(where, "field \"order\" must be an integer between -1000000 and 1000000");
    shape.order = j["order"].get<int>();
  }
  auto positive = [&](const char* key) {
    const float v = requiredNumber(j, key, where);
    if (!(v > 0.0f)) fail(where, "field " + inQuotes(key) + " must be above 0");
    return v;
  };
  const float x = number(j, "x", 0.0f, where), y = number(j, "y", 0.0f, where);
  const float rotation = number(j, "rotation", 0.0f, where);

  if (kind == "rect" || kind == "roundrect") {
    const bool round = kind == "roundrect";
    if (round)
      checkFields(j, {"bone", "kind", "color", "order", "x", "y", "rotation", "width", "height", "radius"}, where);
    else
      checkFields(j, {"bone", "kind", "color", "order", "x", "y", "rotation", "width", "height"}, where);
    const float w = positive("width"), h = positive("height");
    float radius = 0.0f;
    if (round) {
      radius = requiredNumber(j, "radius", where);
      if (radius < 0.0f) fail(where, "field \"radius\" must not be negative");
    }
    shape.kind = round ? ShapeKind::RoundRect : ShapeKind::Rect;
    for (auto p : roundedOutline(w, h, radius)) shape.points.push_back(place(p, x, y, rotation));
    shape.triangles = fan(shape.points.size());
  } else if (kind == "circle") {
    checkFields(j, {"bone", "kind", "color", "order", "x", "y", "radius"}, where);
    shape.kind = ShapeKind::Circle;
    shape.radius = positive("radius");
    // Only the centre is stored and no triangles, because a circle is passed on as centre and
    // radius.
    shape.points = {{x, y}};
  } else if (kind == "polygon") {
    checkFields(j, {"bone", "kind", "color", "order", "x", "y", "rotation", "points"}, where);
    shape.kind = ShapeKind::Polygon;
    if (!j.contains("points") || !j["points"].is_array()) fail(where, "missing field \"points\" (a list of [x, y])");
    // The size is checked before any point is converted, so an oversized list costs nothing more.
    if (j["points"].size() > kMaxPolygonPoints)
      fail(where, "a polygon may have at most " + std::to_string(kMaxPolygonPoints) + " points");
    for (const auto& p : j["points"]) shape.points.push_back(place(point(p, where), x, y, rotation));
    if (shape.points.size() < 3) fail(where, "a polygon needs at least 3 points");
    // Reversal has to come before triangulation, because the triangles are indices into this point
    // order. A negative area means the file listed the corners clockwise.
    if (signedArea(shape.points) < 0.0f) std::reverse(shape.points.begin(), shape.points.end());
    shape.triangles = triangulatePolygon(shape.points);
    if (shape.triangles.empty()) fail(where, "the polygon's outline is degenerate or crosses itself");
  } else if (kind == "capsule" || kind == "line") {
    const bool line = kind == "line";
    checkFields(j, {"bone", "kind", "color", "order", "from", "to", line ? "width" : "radius"}, where);
    shape.kind = ShapeKind::Capsule;
    if (!j.contains("from") || !j.contains("to")) fail(where, "a " + kind + " needs \"from\" and \"to\" points");
    shape.points = {point(j["from"], where), point(j["to"], where)};
    // A line is a capsule given by its full width: width 0.02 becomes radius 0.01.
    shape.radius = line ? positive("width") * 0.5f : positive("radius");
  } else {
    fail(where, "unknown kind " + inQuotes(kind) + " (rect, roundrect, circle, polygon, capsule, line)");
  }
  return shape;
}

// Appends bones in file order, and that order is an invariant the rest relies on: a parent's index
// is lower than its child's, and bone 0 is the only root. Both lookups below search only the bones
// added so far, so they find duplicates and also reject a parent that is listed later or is the
// bone itself.
void parseBones(const json& root, SkeletonData& sk, const std::string& file) {
  if (!root.contains("bones") || !root["bones"].is_array() || root["bones"].empty())
    fail(file, "\"bones\" must be a non-empty list");
  if (root["bones"].size() > kMaxBones) fail(file, "at most " + std::to_string(kMaxBones) + " bones");
  for (size_t i = 0; i < root["bones"].size(); ++i) {
    const json& j = root["bones"][i];
    std::string where = file + ": bone " + std::to_string(i);
    requireObject(j, where);
    BoneData bone;
    bone.name = text(j, "name", where);
    where += " (" + inQuotes(bone.name) + ")";
    checkFields(j, {"name", "parent", "x", "y", "rotation", "scale", "length"}, where);
    if (bone.name.empty()) fail(where, "a bone name must not be empty");
    if (sk.findBone(bone.name) >= 0) fail(where, "a second bone with this name");
    // An explicit null parent counts as no parent, so it is accepted for the first bone only.
    if (j.contains("parent") && !j["parent"].is_null()) {
      const std::string parent = text(j, "parent", where);
      bone.parent = sk.findBone(parent);
      if (bone.parent < 0) fail(where, "parent " + inQuotes(parent) + " is not a bone listed before it");
    } else if (i > 0) {
      fail(where, "only the first bone may lack a parent");
    }
    bone.x = number(j, "x", 0.0f, where);
    bone.y = number(j, "y", 0.0f, where);
    bone.rotation = number(j, "rotation", 0.0f, where);
    bone.length = number(j, "length", 0.0f, where);
    if (bone.length < 0.0f) fail(where, "field \"length\" must not be negative");
    if (j.contains("scale")) {
      const json& s = j["scale"];
      if (s.is_number()) {
        bone.scaleX = bone.scaleY = s.get<float>();
      } else if (s.is_array()) {
        auto p = point(s, where);
        bone.scaleX = p.x;
        bone.scaleY = p.y;
      } else {
        fail(where, "field \"scale\" must be a number or [sx, sy]");
      }
    }
    sk.bones.push_back(std::move(bone));
  }
}

// Splits each bone's keys into one list per channel, so a channel is interpolated only between the
// keys that carry it. Bones without keys get no timeline, and an animation may have no timelines
// at all.
void parseAnimation(const std::string& name, const json& j, SkeletonData& sk, const std::string& file) {
  std::string where = file + ": animation " + inQuotes(name);
  requireObject(j, where);
  checkFields(j, {"duration", "bones"}, where);
  if (name.empty()) fail(where, "an animation name must not be empty");
  AnimationData anim;
  anim.name = name;
  anim.duration = requiredNumber(j, "duration", where);
  if (!(anim.duration > 0.0f)) fail(where, "field \"duration\" must be above 0");
  if (j.contains("bones")) {
    if (!j["bones"].is_object()) fail(where, "field \"bones\" must be an object of bone name to key list");
    for (auto it = j["bones"].begin(); it != j["bones"].end(); ++it) {
      const std::string boneWhere = where + ", bone " + inQuotes(it.key());
      BoneTimeline timeline;
      timeline.bone = sk.findBone(it.key());
      if (timeline.bone < 0) fail(boneWhere, "unknown bone");
      if (!it->is_array() || it->empty()) fail(boneWhere, "must be a non-empty list of keys");
      float lastTime = 0.0f;
      for (size_t k = 0; k < it->size(); ++k) {
        const json& key = (*it)[k];
        const std::string keyWhere = boneWhere + ", key " + std::to_string(k);
        requireObject(key, keyWhere);
        checkFields(key, {"time", "rotation", "x", "y", "scale", "scaleX", "scaleY"}, keyWhere);
        const float t = requiredNumber(key, "time", keyWhere);
        if (t < 0.0f || t > anim.duration) {
          std::ostringstream os;
          os << "time " << t << " lies outside the animation's 0-" << anim.duration << " s";
          fail(keyWhere, os.str());
        }
        // Equal times pass, since they make a jump. sampleChannel's binary search depends on this
        // order.
        if (k > 0 && t < lastTime) fail(keyWhere, "key times must not go down");
        lastTime = t;
        if (key.contains("scale") && (key.contains("scaleX") || key.contains("scaleY")))
          fail(keyWhere, "give either \"scale\" or \"scaleX\"/\"scaleY\", not both");
        auto add = [&](BoneChannel ch, const char* field) {
          if (key.contains(field))
            timeline.channels[static_cast<int>(ch)].push_back({t, number(key, field, 0.0f, keyWhere)});
        };
        // "scale" feeds both scale channels. The check above stops a key from combining it with
        // "scaleX" or "scaleY", so one key adds at most one value to a channel.
        add(BoneChannel::Rotation, "rotation");
        add(BoneChannel::X, "x");
        add(BoneChannel::Y, "y");
        add(BoneChannel::ScaleX, "scale");
        add(BoneChannel::ScaleY, "scale");
        add(BoneChannel::ScaleX, "scaleX");
        add(BoneChannel::ScaleY, "scaleY");
        // "time" is required and unknown fields were refused, so a single field means the key
        // holds only its time.
        if (key.size() == 1) fail(keyWhere, "the key sets no channel");
      }
      anim.timelines.push_back(std::move(timeline));
    }
  }
  sk.animations.emplace(name, std::move(anim));
}

// Drops the folders and the last extension: "content/skeletons/hero.v2.json" gives "hero.v2". Only
// '/' separates folders.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

// Scales first, then rotates, then moves. The columns (a, b) and (c, d) are the images of the x
// and y axes: 90 degrees with scaleX 2 and scaleY 1 gives a = 0, b = 2, c = -1, d = 0, so (1, 0)
// goes to (tx, ty + 2).
BoneTransform BoneTransform::fromLocal(float x, float y, float rotationDeg, float scaleX, float scaleY) {
  const float r = rotationDeg * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

// The right-hand transform acts first, so the order of operands matters. Its axes pass through the
// linear part alone, while its origin also takes this transform's translation.
BoneTransform BoneTransform::operator*(const BoneTransform& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
          a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// Direction of the transformed x axis, from -180 to 180 degrees, so full turns are lost and a
// negative x scale shows up as a half turn.
float BoneTransform::rotationDeg() const { return std::atan2(b, a) / kDegToRad; }

// The determinant is the area factor, so axis scales 2 and 8 give sqrt(16) = 4. The absolute value
// keeps mirrored transforms, whose determinant is negative, from giving NaN.
float BoneTransform::uniformScale() const { return std::sqrt(std::abs(a * d - b * c)); }

// Returns -1 for an unknown name; callers test for it before indexing.
int SkeletonData::findBone(std::string_view boneName) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == boneName) return static_cast<int>(i);
  return -1;
}

// The pointer refers into the map, so it is valid only while this SkeletonData lives. The map's
// transparent comparator allows the lookup without building a std::string.
const AnimationData* SkeletonData::findAnimation(std::string_view animationName) const {
  auto it = animations.find(animationName);
  return it == animations.end() ? nullptr : &it->second;
}

std::vector<std::string> SkeletonData::animationNames() const {
  std::vector<std::string> names;
  for (const auto& [name, anim] : animations) names.push_back(name);
  return names;
}

// The result's data is set only as the last step, so a failure leaves it null and a half-filled
// skeleton is not handed out. Text errors are rethrown as LoadError to share one exit, and errors
// raised by the JSON library itself get the source name added.
SkeletonLoadResult parseSkeleton(std::string_view jsonText, const std::string& sourceName) {
  SkeletonLoadResult result;
  try {
    json root;
    try {
      root = parseJsonText(jsonText);
    } catch (const JsonTextError& e) {
      fail(sourceName, e.what());
    }
    requireObject(root, sourceName);
    checkFields(root, {"bones", "shapes", "animations"}, sourceName);
    auto sk = std::make_shared<SkeletonData>();
    sk->name = baseName(sourceName);
    sk->source = sourceName;
    parseBones(root, *sk, sourceName);
    if (root.contains("shapes")) {
      if (!root["shapes"].is_array()) fail(sourceName, "\"shapes\" must be a list");
      for (size_t i = 0; i < root["shapes"].size(); ++i)
        sk->shapes.push_back(parseShape(root["shapes"][i], i, *sk, sourceName));
      // A stable sort keeps shapes of equal order in file order, so overlaps look the same on
      // every load.
      std::stable_sort(sk->shapes.begin(), sk->shapes.end(),
                       [](const ShapeData& a, const ShapeData& b) { return a.order < b.order; });
    }
    if (root.contains("animations")) {
      if (!root["animations"].is_object()) fail(sourceName, "\"animations\" must be an object of name to animation");
      for (auto it = root["animations"].begin(); it != root["animations"].end(); ++it)
        parseAnimation(it.key(), *it, *sk, sourceName);
    }
    result.data = std::move(sk);
  } catch (const LoadError& e) {
    result.error = e.message;
  } catch (const json::exception& e) {
    result.error = sourceName + ": " + e.what();
  }
  return result;
}

SkeletonLoadResult loadSkeletonFile(const std::string& path, const std::string& sourceName) {
  const std::string label = sourceName.empty() ? path : sourceName;
  std::string error;
  auto text = anim_detail::readAssetFile(path, label, "skeleton", error);
  if (!text) return {nullptr, error};
  return parseSkeleton(*text, label);
}

// Times outside the keys return the first or last value, which also guarantees that the search
// below finds a key with another one before it. At a jump the later key wins: with (0, 0), (0.5,
// 10), (0.5, 20), (1, 30), time 0.5 picks the key at 1 as next and gives 20.
float sampleChannel(const std::vector<AnimationKey>& keys, float time) {
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
  auto prev = next - 1;
  const float span = next->time - prev->time;
  // For rising keys the span is above 0, because next lies after time and prev does not. The guard
  // avoids a division by zero for keys built in some other order.
  if (span <= 0.0f) return next->value;
  const float f = (time - prev->time) / span;
  return prev->value + (next->value - prev->value) * f;
}

// Leaves world untouched, so updateWorld must follow before shapes are posed.
void SkeletonPose::setToSetup(const SkeletonData& skeleton) {
  local.resize(skeleton.bones.size());
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    const auto& b = skeleton.bones[i];
    local[i] = {b.x, b.y, b.rotation, b.scaleX, b.scaleY};
  }
}

// Values are combined with the setup pose, not with the current local pose, so repeated calls do
// not accumulate and a second animation replaces the channels it shares with the first. Call
// setToSetup first if channels left by an earlier animation should not remain.
void SkeletonPose::apply(const SkeletonData& skeleton, const AnimationData& animation, float time) {
  if (local.size() != skeleton.bones.size()) setToSetup(skeleton);
  time = std::clamp(time, 0.0f, animation.duration);
  for (const auto& tl : animation.timelines) {
    if (tl.bone < 0 || static_cast<size_t>(tl.bone) >= local.size()) continue;
    const BoneData& setup = skeleton.bones[tl.bone];
    BonePose& p = local[tl.bone];
    const auto& ch = tl.channels;
    // Indices 0 to 4 follow BoneChannel. With setup rotation 90 and keys 5 at 0 s and -5 at 0.25
    // s, time 0.125 samples 0 and gives 90; a lone y key of 0.02 on a setup y of 0.9 holds at
    // 0.92.
    if (!ch[0].empty()) p.rotation = setup.rotation + sampleChannel(ch[0], time);
    if (!ch[1].empty()) p.x = setup.x + sampleChannel(ch[1], time);
    if (!ch[2].empty()) p.y = setup.y + sampleChannel(ch[2], time);
    if (!ch[3].empty()) p.scaleX = setup.scaleX * sampleChannel(ch[3], time);
    if (!ch[4].empty()) p.scaleY = setup.scaleY * sampleChannel(ch[4], time);
  }
}

// One forward pass is enough, and reordering the bones would make children read a stale parent
// transform.
void SkeletonPose::updateWorld(const SkeletonData& skeleton) {
  if (local.size() != skeleton.bones.size()) setToSetup(skeleton);
  world.resize(local.size());
  for (size_t i = 0; i < local.size(); ++i) {
    const auto& p = local[i];
    BoneTransform t = BoneTransform::fromLocal(p.x, p.y, p.rotation, p.scaleX, p.scaleY);
    const int parent = skeleton.bones[i].parent;
    // Parents precede children (the loader enforces it), so theirs is ready.
    world[i] = parent >= 0 ? world[parent] * t : t;
  }
}

// Relies on skeleton.shapes being sorted already and keeps that order.
void poseShapes(const SkeletonData& skeleton, const SkeletonPose& pose, std::vector<PosedShape>& out) {
  out.resize(skeleton.shapes.size());
  for (size_t i = 0; i < skeleton.shapes.size(); ++i) {
    const ShapeData& s = skeleton.shapes[i];
    PosedShape& p = out[i];
    // Without a world transform for the bone, as before the first updateWorld, the shape is placed
    // by the identity. The reference extends the life of the temporary that the conditional
    // yields.
    const BoneTransform& t =
        static_cast<size_t>(s.bone) < pose.world.size() ? pose.world[s.bone] : BoneTransform{};
    p.kind = s.kind == ShapeKind::Circle    ? PosedShapeKind::Circle
             : s.kind == ShapeKind::Capsule ? PosedShapeKind::Capsule
                                            : PosedShapeKind::Polygon;
    p.points.resize(s.points.size());
    for (size_t k = 0; k < s.points.size(); ++k) p.points[k] = t.apply(s.points[k]);
    // Copied afresh on every call, because the mirrored case below rewrites the indices in place.
    p.triangles = s.triangles;
    // A mirrored bone would turn the outline clockwise; keep it counter-clockwise
    // so the renderer can rely on one winding.
    if (p.kind == PosedShapeKind::Polygon && t.a * t.d - t.b * t.c < 0.0f) {
      std::reverse(p.points.begin(), p.points.end());
      const int n = static_cast<int>(p.points.size());
      // Corner i now sits at n - 1 - i, so the indices are remapped to the same corners. For n = 4
      // the triangle 0,1,2 becomes 3,2,1, still clockwise once mirrored, and the swap makes it
      // 3,1,2.
      for (int& idx : p.triangles) idx = n - 1 - idx;
      for (size_t k = 0; k + 2 < p.triangles.size(); k += 3) std::swap(p.triangles[k + 1], p.triangles[k + 2]);
    }
    // Circles stay round under uneven scaling: scales 2 and 0.5 leave the radius as it is, though
    // the centre still moves with the full transform.
    p.radius = s.radius * t.uniformScale();
    p.color = s.color;
    p.order = s.order;
  }
}

std::vector<PosedShape> poseShapes(const SkeletonData& skeleton, const SkeletonPose& pose) {
  std::vector<PosedShape> out;
  poseShapes(skeleton, pose, out);
  return out;
}

}  // namespace engine
