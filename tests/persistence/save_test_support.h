// Shared by the save-record tests: the recorded vectors, a passphrase guard, raw
// Triple DES for crafting damaged records, and the table of unreadable texts.
#pragma once

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/SaveHelper.h"

namespace savetest {

// Parsed once, on first use, and kept for the whole run, so references into it stay valid. A
// missing file gives empty text, and the parse then throws instead of returning an empty set.
inline const nlohmann::json& vectors() {
  static const nlohmann::json v = [] {
    std::ifstream in(GAME_TEST_DATA "/vectors/save_records.json");
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str());
  }();
  return v;
}

inline std::string vectorPassphrase() { return vectors().at("passphrase").get<std::string>(); }

// Every field is required: at() throws when one is absent, so an incomplete vector cannot pass by
// falling back on a default.
inline SaveState recordFromJson(const nlohmann::json& j) {
  SaveState s;
  s.pack7PanelUnlocked = j.at("pack7PanelUnlocked").get<bool>();
  s.pack7levelUnlocked = j.at("pack7levelUnlocked").get<int32_t>();
  s.packSevenlevelUnlockedTill = j.at("packSevenlevelUnlockedTill").get<int32_t>();
  s.levelSelected = j.at("levelSelected").get<int32_t>();
  s.coins = j.at("coins").get<int32_t>();
  s.adId = j.at("adId").get<int32_t>();
  return s;
}

// Sets the passphrase for one test and puts the old one back afterwards.
class PassphraseScope {
public:
  // Assigns the static directly and skips the checks of setPassphrase, so tests can install an
  // empty or malformed passphrase. Nested scopes unwind in reverse order, each restoring what it
  // found.
  explicit PassphraseScope(const std::string& p) : old_(Orlu::Data::SaveHelper::hash) {
    Orlu::Data::SaveHelper::hash = p;
  }
  ~PassphraseScope() { Orlu::Data::SaveHelper::hash = old_; }

private:
  std::string old_;
};

// Encrypts bytes under the MD5 of `passphrase`, optionally without padding, so
// tests can build cipher texts the writer would never produce.
inline std::string rawEncrypt(const std::string& plain, const std::string& passphrase, bool pad) {
  // The buffer has room for the largest digest; MD5 fills 16 bytes, exactly the key length of
  // two-key Triple DES.
  unsigned char key[EVP_MAX_MD_SIZE];
  unsigned int klen = 0;
  EVP_Digest(passphrase.data(), passphrase.size(), key, &klen, EVP_md5(), nullptr);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // ECB takes no initialisation vector, so equal text and passphrase give equal output. The
  // byte-for-byte comparisons with recorded texts rely on that.
  EVP_EncryptInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key, nullptr);
  // With padding off, the plain text must be a multiple of 8 bytes long, or the final step fails.
  // Callers therefore add their own tail: "<SaveState/>" is 12 bytes and gets 4 more.
  EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
  // Leaves more than the one extra block that padding can add.
  std::string out(plain.size() + 16, '\0');
  int n = 0, m = 0;
  EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &m);
  out.resize(static_cast<size_t>(n + m));
  // Base64 needs 4 characters for every 3 bytes begun, and EVP_EncodeBlock also writes a
  // terminating NUL. For 16 bytes that is 24 + 1; the resize below drops the NUL.
  std::string b64(4 * ((out.size() + 2) / 3) + 1, '\0');
  int bn = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                           reinterpret_cast<const unsigned char*>(out.data()), static_cast<int>(out.size()));
  b64.resize(static_cast<size_t>(bn));
  return b64;
}

// The declaration says utf-16 although the string holds single-byte text, so a reader must go by
// the bytes and not by the label. The body is inserted unescaped, which lets cases supply markup,
// comments or broken bytes. The xsi prefix is bound here, so bodies may use it.
inline std::string documentWith(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<SaveState xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
         body + "\n</SaveState>";
}

// One damaged text and the words that tell its refusal apart from the others. Matching on the
// reason shows that the intended check fired and not an earlier one.
struct BrokenRecord {
  const char* name;
  std::string stored;
  const char* reason;  // words the error must contain
};

// Stored texts that no reader may accept, each encrypted under `passphrase`
// where it gets that far.
inline std::vector<BrokenRecord> brokenRecords(const std::string& passphrase) {
  // Pads properly, so these texts pass decryption and the fault is met in the decrypted document.
  auto enc = [&](const std::string& plain) { return rawEncrypt(plain, passphrase, true); };
  std::string valid = rawEncrypt(documentWith("  <coins>5</coins>"), passphrase, true);
  // The filler sits in an unknown element, which is otherwise ignored, so only its 200 KiB can
  // cause the refusal.
  std::string huge = documentWith("  <coins>5</coins>\n  <pad>" + std::string(200 * 1024, 'x') + "</pad>");
  // c expands to eight times b and b to eight times a, giving 64 digits. That is small, so the
  // document must be refused for having a document type at all, not for its size.
  std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE SaveState [<!ENTITY a \"1\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<SaveState><coins>&c;</coins></SaveState>";
  std::string outside =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE SaveState [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>\n"
      "<SaveState><coins>&x;</coins></SaveState>";
  // Ordered roughly by the stage that refuses: Base64, block length, padding, characters, XML
  // structure, field values, then document types and size. "AAAAAAAAAA==" decodes to 7 bytes. The
  // tail 01 02 03 04 claims four padding bytes but does not repeat 04. C0 B5 is a two-byte
  // spelling of '5'. The last text would decode to 786432 bytes, a multiple of 8, so its length
  // alone condemns it.
  return {
      {"empty text", "", "multiple of 8"},
      {"not Base64", "this is not base64!", "not Base64"},
      {"Base64 with a line break", valid.substr(0, 8) + "\n" + valid.substr(8), "not Base64"},
      {"Base64 padding in the middle", "AA==" + valid, "not Base64"},
      {"length not a multiple of 8", "AAAAAAAAAA==", "multiple of 8"},
      {"bad padding", rawEncrypt("<SaveState/>\x01\x02\x03\x04", passphrase, false), "padding"},
      {"padding byte zero", rawEncrypt(std::string("<SaveState/>") + std::string(4, '\0'), passphrase, false), "padding"},
      {"wrong passphrase", rawEncrypt(documentWith(""), std::string(50, 'Z'), true), "padding"},
      {"not UTF-8", enc(documentWith("  <coins>\xC3\x28</coins>")), "not UTF-8"},
      {"overlong UTF-8", enc(documentWith("  <coins>\xC0\xB5</coins>")), "not UTF-8"},
      {"control character", enc(documentWith("  <coins>5\x01</coins>")), "control character"},
      {"not XML", enc("coins=5"), "not well-formed"},
      {"unclosed root", enc("<SaveState><coins>5</coins>"), "not well-formed"},
      {"another root element", enc("<Other><coins>5</coins></Other>"), "root is"},
      {"root in another namespace", enc("<SaveState xmlns=\"urn:other\"><coins>5</coins></SaveState>"), "another namespace"},
      {"two roots", enc("<SaveState/><SaveState/>"), "more than one root"},
      {"non-numeric value", enc(documentWith("  <coins>many</coins>")), "not a whole number"},
      {"number with trailing text", enc(documentWith("  <coins>12abc</coins>")), "not a whole number"},
      {"empty number", enc(documentWith("  <coins></coins>")), "not a whole number"},
      {"sign only", enc(documentWith("  <coins>-</coins>")), "not a whole number"},
      {"above the 32-bit range", enc(documentWith("  <coins>2147483648</coins>")), "out of the 32-bit range"},
      {"below the 32-bit range", enc(documentWith("  <adId>-2147483649</adId>")), "out of the 32-bit range"},
      {"far out of range", enc(documentWith("  <levelSelected>99999999999999999999999</levelSelected>")), "out of the 32-bit range"},
      {"bad boolean", enc(documentWith("  <pack7PanelUnlocked>yes</pack7PanelUnlocked>")), "not true or false"},
      {"markup inside a value", enc(documentWith("  <coins><b>5</b></coins>")), "holds markup"},
      {"entity expansion", enc(laughs), "document type"},
      {"outside entity", enc(outside), "document type"},
      {"huge document", enc(huge), "too large"},
      {"huge stored text", std::string(1 << 20, 'A'), "too large"},
  };
}

}  // namespace savetest
