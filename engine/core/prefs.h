// The preference store: integers, floats and texts by key, held in memory and
// committed to the backing storage in one go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

using PrefValue = std::variant<int32_t, float, std::string>;

class Prefs {
public:
  virtual ~Prefs() = default;

  // Reads give the default when the key is missing or holds another type.
  int32_t getInt(const std::string& key, int32_t def = 0) const;
  float getFloat(const std::string& key, float def = 0.0f) const;
  std::string getString(const std::string& key, const std::string& def = {}) const;
  bool hasKey(const std::string& key) const;

  void setInt(const std::string& key, int32_t v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  void deleteKey(const std::string& key);
  void deleteAll();

  // Commits every change since the last commit; does nothing when clean.
  // When the backend cannot write, the changes stay pending for the next save().
  void save();
  bool dirty() const { return dirty_; }
  // Why this run's progress cannot reach the backing storage, in words for
  // the player; empty while it can.
  virtual std::string savingProblem() const { return {}; }

  const std::map<std::string, PrefValue>& values() const { return values_; }

protected:
  // Writes the whole set of changes in one transaction. `changed` holds the
  // keys set since the last commit, `removed` the keys deleted, `cleared` is
  // true when deleteAll() ran (then every old key is gone before `changed`).
  // Returns false when nothing was written; the same changes, plus any made
  // meanwhile, are handed over again at the next save().
  virtual bool commit(const std::map<std::string, PrefValue>& changed,
                      const std::map<std::string, bool>& removed, bool cleared) = 0;
  // Lets a backend fill the map when it opens.
  void loadValue(const std::string& key, PrefValue v) { values_[key] = std::move(v); }

private:
  void set(const std::string& key, PrefValue v);
  std::map<std::string, PrefValue> values_;
  std::map<std::string, PrefValue> changed_;
  std::map<std::string, bool> removed_;
  bool cleared_ = false;
  bool dirty_ = false;
};

// Keeps everything in memory; for tests and for runs without a data folder.
class MemoryPrefs final : public Prefs {
public:
  int commits() const { return commits_; }

protected:
  bool commit(const std::map<std::string, PrefValue>&, const std::map<std::string, bool>&, bool) override {
    ++commits_;
    return true;
  }

private:
  int commits_ = 0;
};

}  // namespace engine
