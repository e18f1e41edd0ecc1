// The archery range's object pool: copies of the arrow and target templates
// are made once, handed out while free (inactive in the hierarchy) and taken
// back under the pool's own object, so nothing is made or destroyed in play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

// One kind of pooled object: the template, how many copies to make at once,
// and whether more may be made when every copy is in use.
struct PoolEntry {
  engine::TemplateRef obj;
  int pooledAmount = 0;
  bool willGrow = false;
};

// In content: {"obj": "<template>", "pooledAmount": 30, "willGrow": true}.
namespace engine {
template <>
struct FieldCodec<PoolEntry> {
  static void read(PoolEntry& v, const Json& j, BindContext& ctx);
  static void copy(const PoolEntry& s, PoolEntry& d, const Remap&) { d = s; }
};
}  // namespace engine

class ObjectsPooler : public engine::Component {
public:
  static ObjectsPooler* instance;

  // A free copy of `entryName` placed at `position` and `rotation` and
  // activated; null when none is free and its entry may not grow.
  engine::Object* InstantiatePooledObject(const std::string& entryName, engine::Vec3 position, engine::Quat rotation);
  // As above, and taken back after `time` seconds of game time.
  engine::Object* InstantiateAndDeactivatePooledObject(const std::string& entryName, engine::Vec3 position,
                                                       engine::Quat rotation, float time);
  // Takes a copy back at once: under the pool's object at its origin,
  // unrotated, its body kinematic, inactive.
  void ReturnToPool(engine::Object& go);
  // Whether `go` is one of the pool's copies.
  bool Owns(const engine::Object& go) const;

  // Every copy made, in the order made (tests, the range's score keeping).
  std::vector<engine::Object*> PooledObjects() const;
  size_t PooledCount() const { return pooledObjectList.size(); }
  void SetEntries(std::vector<PoolEntry> entries) { pooledObjectEntries = std::move(entries); }

  void onCreate() override;
  void onDestroy() override;

  template <class T> static void describe(T& t) { t.field("pooledObjectEntries", &ObjectsPooler::pooledObjectEntries); }

private:
  engine::Object* GetPooledObject(const std::string& entryName);
  void DeactivatePooledObjectAfterDelay(engine::Object& go, float time);
  engine::Routine DisableObject(engine::Handle<engine::Object> go, float time);
  engine::Object* MakeCopy(size_t entry);
  void SetUp();

  std::vector<PoolEntry> pooledObjectEntries;
  std::vector<engine::Handle<engine::Object>> pooledObjectList;
  // The templates' prototypes, one per entry, found once at set-up.
  std::vector<std::shared_ptr<const engine::Object>> prototypes_;
  bool setUp_ = false;
};
