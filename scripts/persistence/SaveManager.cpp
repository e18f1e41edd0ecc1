/*
 * Keeps the live record in step with its stored text. onCreate puts a usable passphrase in place
 * before Load, because encrypting and decrypting both depend on it. Load fills `state` from the
 * stored text, stores a default record when the key is absent, or hands unreadable text to
 * recover. UpdateStats writes before it reads, so changes to `state` must be complete by the time
 * it is called.
 */
#include "persistence/SaveManager.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "persistence/SaveHelper.h"

namespace Orlu::Data {

engine::Handle<SaveManager> SaveManager::Instance;
const engine::PerEngine kSaveManagerInstanceReset(SaveManager::Instance);

namespace {

engine::Registration<SaveManager> registration("SaveManager", [](auto& t) {
  t.op("UpdateStats", &SaveManager::UpdateStats);
});

// The mask keeps the shift between 0 and 31, where it is defined for 32 bits: index 33 picks the
// same bit as 1, and -1 picks bit 31.
uint32_t bitOf(int index) { return 1u << (static_cast<uint32_t>(index) & 31u); }

// The stored value as text, whatever type it was written with.
std::string storedText(const engine::PrefValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  return std::to_string(std::get<float>(v));
}

}  // namespace

void SaveManager::onCreate() {
  if (!Instance) {
    engine().dontDestroyOnLoad(object());
    Instance = this;
  } else if (&Instance->object() != &object()) {
    engine().destroy(&object());
  }
  if (!SaveHelper::isValidPassphrase(SaveHelper::hash)) SaveHelper::configure(engine().config().dump());
  Load();
}

void SaveManager::Load() {
  engine::Prefs& p = prefs();
  if (!p.hasKey(recordKey)) {
    state = SaveState{};
    Save();
    return;
  }
  const std::string stored = storedText(p.values().at(recordKey));
  try {
    std::optional<SaveState> read = SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(stored));
    if (!read) throw SaveError("save record: the stored document holds no record");
    state = *read;
  } catch (const SaveError& e) {
    // `state` is assigned only after a complete read, so a SaveError never leaves it half filled.
    recover(stored, e.what());
  }
}

std::string SaveManager::unreadableSlot(int age) {
  return age == 0 ? std::string(unreadableKey) : std::string(unreadableKey) + "." + std::to_string(age);
}

void SaveManager::recover(const std::string& stored, const std::string& why) {
  engine::Prefs& p = prefs();
  // The same text met again (the new record could not be stored last time) is
  // kept once, not pushed down over the earlier ones.
  std::string moved;
  if (!p.hasKey(unreadableKey) || storedText(p.values().at(unreadableKey)) != stored) {
    int used = 0;
    while (used < unreadableKept && p.hasKey(unreadableSlot(used))) ++used;
    // Copies from the oldest down, so each text is moved before its slot is overwritten. With 3
    // kept, slot 2 goes to 3, 1 to 2 and 0 to 1; with 8 kept, age starts at 7 and the oldest is
    // lost.
    for (int age = std::min(used, unreadableKept - 1); age >= 1; --age)
      p.setString(unreadableSlot(age), storedText(p.values().at(unreadableSlot(age - 1))));
    p.setString(unreadableKey, stored);
    if (used > 0) moved = " (the " + std::to_string(std::min(used, unreadableKept - 1)) + " before it now under \"" +
                          unreadableSlot(1) + "\" and on)";
  }
  engine::Log::warning("the stored save record cannot be read (" + why + "); it is kept under \"" +
                       unreadableKey + "\"" + moved + " and a new record is started");
  state = SaveState{};
  Save();
}

void SaveManager::Save() { prefs().setString(recordKey, SaveHelper::Encrypt(SaveHelper::Serialize(state))); }

void SaveManager::UpdateStats() {
  Save();
  Load();
}

void SaveManager::ResetSave() { prefs().deleteKey(recordKey); }

bool SaveManager::IsPack7LevelUnlocked(int index) const {
  return (static_cast<uint32_t>(state.pack7levelUnlocked) & bitOf(index)) != 0;
}

// Works in unsigned so that the sign bit can serve as a level too. From the default 3, index 2
// gives 7. Nothing is stored until UpdateStats runs.
void SaveManager::UnlockPack7Level(int index) {
  state.pack7levelUnlocked = static_cast<int32_t>(static_cast<uint32_t>(state.pack7levelUnlocked) | bitOf(index));
}

}  // namespace Orlu::Data
