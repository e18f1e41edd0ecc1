/*
 * Serves reads from one map in memory and records each real change a second time, in the pending
 * sets that save() hands to commit(). A key is never in both changed_ and removed_, so its latest
 * change wins.
 */
#include "engine/core/prefs.h"

namespace engine {

int32_t Prefs::getInt(const std::string& key, int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return def;
}

float Prefs::getFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return def;
}

std::string Prefs::getString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return def;
}

bool Prefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::set(const std::string& key, PrefValue v) {
  auto it = values_.find(key);
  // The comparison covers the held type too: writing the integer 1 over the float 1 is still a
  // change.
  if (it != values_.end() && it->second == v) return;
  values_[key] = v;
  changed_[key] = std::move(v);
  removed_.erase(key);
  dirty_ = true;
}

void Prefs::setInt(const std::string& key, int32_t v) { set(key, v); }
void Prefs::setFloat(const std::string& key, float v) { set(key, v); }
void Prefs::setString(const std::string& key, const std::string& v) { set(key, v); }

void Prefs::deleteKey(const std::string& key) {
  if (!values_.erase(key)) return;
  changed_.erase(key);
  removed_[key] = true;
  dirty_ = true;
}

void Prefs::deleteAll() {
  values_.clear();
  changed_.clear();
  removed_.clear();
  // One flag stands for all the old keys; values set afterwards gather in changed_ and are
  // committed on top of it.
  cleared_ = true;
  dirty_ = true;
}

void Prefs::save() {
  if (!dirty_) return;
  if (!commit(changed_, removed_, cleared_)) return;
  changed_.clear();
  removed_.clear();
  cleared_ = false;
  dirty_ = false;
}

}  // namespace engine
