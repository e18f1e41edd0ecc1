// The one persistent keeper of the progress record: every component changes
// `Instance->state` in place and then calls UpdateStats(), which stores the
// record under "system" and reads it back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "persistence/SaveState.h"
#include "progress/ProgressKeys.h"

namespace Orlu::Data {

class SaveManager : public engine::Component {
public:
  static constexpr const char* recordKey = ProgressKeys::saveRecord;
  // Where a stored text that cannot be read is kept for a maintainer, so that
  // the player can go on from a new record without the old one being lost.
  // The newest is kept there, the ones before it under "system.unreadable.1"
  // (the one before) to "system.unreadable.7"; an eighth earlier one is dropped.
  static constexpr const char* unreadableKey = ProgressKeys::unreadableSaveRecord;
  static constexpr int unreadableKept = 8;
  static std::string unreadableSlot(int age);

  static engine::Handle<SaveManager> Instance;

  // The live record. A value, not a pointer: Load() replaces its contents, so a
  // reference kept by a caller can never dangle, it only sees the new values.
  SaveState state;

  void onCreate() override;

  void UpdateStats();
  bool IsPack7LevelUnlocked(int index) const;
  void UnlockPack7Level(int index);

private:
  friend struct SaveManagerAccess;  // tests reach the private operations through it

  void Load();
  void Save();
  void ResetSave();
  // Keeps `stored` aside, logs why it was refused, and starts a new record.
  void recover(const std::string& stored, const std::string& why);
};

}  // namespace Orlu::Data
