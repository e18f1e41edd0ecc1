// Turns a progress record into the text kept under the preference key "system"
// and back: an XML document, encrypted with Triple DES keyed by the MD5 of the
// configured passphrase, in Base64.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "persistence/SaveState.h"

namespace Orlu::Data {

// Every failure to write or read a stored record, and a missing or malformed passphrase.
class SaveError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One field of a record type as it appears in the document.
template <class T, class M>
struct RecordField {
  const char* name;
  M T::*member;
};

// Describes a record type to the serializer: its root element name and its
// fields in document order. Specialised for each record type.
template <class T>
struct RecordLayout;

template <>
struct RecordLayout<SaveState> {
  static constexpr const char* root = "SaveState";
  static constexpr auto fields = std::make_tuple(
      RecordField<SaveState, bool>{"pack7PanelUnlocked", &SaveState::pack7PanelUnlocked},
      RecordField<SaveState, int32_t>{"pack7levelUnlocked", &SaveState::pack7levelUnlocked},
      RecordField<SaveState, int32_t>{"packSevenlevelUnlockedTill", &SaveState::packSevenlevelUnlockedTill},
      RecordField<SaveState, int32_t>{"levelSelected", &SaveState::levelSelected},
      RecordField<SaveState, int32_t>{"coins", &SaveState::coins},
      RecordField<SaveState, int32_t>{"adId", &SaveState::adId});
};

namespace detail {

// A parsed record document: the first element of each name directly under the
// root, in document order. `nil` is set for a root marked as no record.
struct RecordDocument {
  struct Element {
    std::string name;
    std::string text;
    bool markup = false;  // holds elements of its own, so no plain value
  };
  bool nil = false;
  std::vector<Element> elements;
  const Element* find(std::string_view name) const;
};

std::string writeRecordDocument(const char* root, const std::vector<std::pair<const char*, std::string>>& fields);
RecordDocument readRecordDocument(std::string_view text, const char* root);

std::string formatValue(bool v);
std::string formatValue(int32_t v);
void parseValue(std::string_view text, const char* field, bool& out);
void parseValue(std::string_view text, const char* field, int32_t& out);
[[noreturn]] void refuseMarkup(const char* field);

}  // namespace detail

class SaveHelper {
public:
  // The passphrase the cipher key is made from; set from the content config at start.
  static std::string hash;

  // Stored texts and documents above these sizes are refused unread: a real
  // record is a few hundred bytes.
  static constexpr size_t maxStoredSize = 64 * 1024;
  static constexpr size_t maxDocumentSize = 48 * 1024;

  template <class T>
  static std::string Serialize(const T& toSerialize) {
    std::vector<std::pair<const char*, std::string>> out;
    std::apply([&](const auto&... f) { (out.emplace_back(f.name, detail::formatValue(toSerialize.*(f.member))), ...); },
               RecordLayout<T>::fields);
    return detail::writeRecordDocument(RecordLayout<T>::root, out);
  }

  // Empty when the document says it holds no record; throws SaveError when it is
  // not a document of this record type. Fields without an element keep their defaults.
  template <class T>
  static std::optional<T> Deserialize(const std::string& toDeserialize) {
    detail::RecordDocument doc = detail::readRecordDocument(toDeserialize, RecordLayout<T>::root);
    if (doc.nil) return std::nullopt;
    T record{};
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                if (const detail::RecordDocument::Element* e = doc.find(f.name)) {
                  if (e->markup) detail::refuseMarkup(f.name);
                  detail::parseValue(e->text, f.name, record.*(f.member));
                }
              }(),
              ...);
        },
        RecordLayout<T>::fields);
    return record;
  }

  static std::string Encrypt(const std::string& input);
  static std::string Decrypt(const std::string& input);

  // 50 printable ASCII characters, none of them a space.
  static bool isValidPassphrase(std::string_view passphrase);
  // Sets `hash`, or throws SaveError naming what is wrong.
  static void setPassphrase(std::string_view passphrase);
  // Reads the "passphrase" entry of the content config (its JSON text) into
  // `hash`; throws SaveError when it is missing or malformed. Call it once at start.
  static void configure(std::string_view configJson);
};

}  // namespace Orlu::Data
