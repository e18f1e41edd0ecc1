/*
 * Turns save records into stored text and back, refusing bad input with a SaveError. Writing goes
 * from field values to an XML document, then through Triple DES and Base64; reading runs the same
 * steps backwards and checks size, encoding and structure on the way. The cipher key is derived
 * anew for each run from the one shared passphrase, so configure() or setPassphrase() has to
 * succeed before Encrypt() or Decrypt() is used.
 */
#include "persistence/SaveHelper.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace Orlu::Data {

// The passphrase text itself, despite the name; makeKey() checks it again at each use because it
// can be assigned directly.
std::string SaveHelper::hash;

namespace {

constexpr size_t passphraseLength = 50;
// DES works on 8-byte blocks, so cipher text is always a whole number of them.
constexpr size_t desBlock = 8;

// OpenSSL keeps failures in a per-thread queue; a refused record must not leave
// entries there for some later, unrelated caller to trip over.
[[noreturn]] void fail(const std::string& what) {
  ERR_clear_error();
  throw SaveError("save record: " + what);
}

// These deleters free the OpenSSL contexts even when fail() throws halfway through a step.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// The 16-byte two-key Triple DES key; wiped when it goes out of scope.
struct CipherKey {
  // Sized for OpenSSL's largest digest, so the final digest call cannot overrun it; MD5 fills the
  // first 16 bytes.
  unsigned char bytes[EVP_MAX_MD_SIZE] = {};
  // OPENSSL_cleanse is used because a plain memset on a dying object may be optimised away.
  ~CipherKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Fills the caller's key in place, so no second copy of the bytes is left unwiped.
void makeKey(CipherKey& key) {
  if (!SaveHelper::isValidPassphrase(SaveHelper::hash)) fail("no valid passphrase is configured");
  MdCtx md(EVP_MD_CTX_new());
  unsigned int len = 0;
  if (!md || EVP_DigestInit_ex(md.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(md.get(), SaveHelper::hash.data(), SaveHelper::hash.size()) != 1 ||
      EVP_DigestFinal_ex(md.get(), key.bytes, &len) != 1 || len != 16)
    fail("cannot make the cipher key");
}

CipherCtx makeCipher(const CipherKey& key, bool encrypt) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  // The IV is null because ECB mode takes none.
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key.bytes, nullptr, encrypt ? 1 : 0) != 1)
    fail("cannot set up the cipher");
  // Padding fills the last block: 5 bytes gain 3, while a full 8 bytes gain a whole extra block,
  // so the end can be found again when decrypting.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  return ctx;
}

// All of `in` through the cipher under the save key, one way or the other; the
// messages tell a failed run from a failed last block (bad padding, when
// decrypting).
std::string runCipher(const std::string& in, bool encrypt, const char* runFailed, const char* lastBlockFailed) {
  CipherKey key;
  makeKey(key);
  CipherCtx ctx = makeCipher(key, encrypt);
  // One spare block leaves room for the padding: 12 bytes in become 16 out, within the 20
  // reserved.
  std::string result(in.size() + desBlock, '\0');
  int n = 0, tail = 0;
  auto* out = reinterpret_cast<unsigned char*>(result.data());
  // The length fits the cast only because Encrypt() and Decrypt() cap their input first; keep such
  // a cap in any new caller.
  if (EVP_CipherUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    fail(runFailed);
  if (EVP_CipherFinal_ex(ctx.get(), out + n, &tail) != 1) fail(lastBlockFailed);
  // Cuts the buffer to what was written, which is less than the input when decrypting removes
  // padding.
  result.resize(static_cast<size_t>(n + tail));
  return result;
}

bool isBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string decodeBase64(const std::string& in) {
  if (in.size() % 4 != 0) fail("stored text is not Base64 (its length is not a multiple of 4)");
  size_t pad = 0;
  // At most two trailing '=' count as padding; one anywhere else fails the alphabet check below.
  if (!in.empty() && in.back() == '=') pad = (in.size() >= 2 && in[in.size() - 2] == '=') ? 2 : 1;
  // Checked by hand because OpenSSL's block decoder tolerates surrounding white space, and this
  // also gives the offset for the message.
  for (size_t i = 0; i + pad < in.size(); ++i)
    if (!isBase64Char(static_cast<unsigned char>(in[i])))
      fail("stored text is not Base64 (bad character at offset " + std::to_string(i) + ")");
  std::string out(in.size() / 4 * 3, '\0');
  if (in.empty()) return out;
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0 || static_cast<size_t>(n) != out.size()) fail("stored text is not Base64");
  // The decoder returns three bytes per four characters, padding included. "QUI=" decodes to 3
  // bytes, and taking off 1 leaves "AB".
  out.resize(out.size() - pad);
  return out;
}

std::string encodeBase64(const std::string& in) {
  // The extra byte is for the terminating zero EVP_EncodeBlock writes; 2 bytes of input need 4 *
  // (4 / 3) + 1 = 5, and the returned 4 trims it.
  std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) fail("cannot encode Base64");
  out.resize(static_cast<size_t>(n));
  return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Returns the offset of the first bad byte, or npos.
size_t firstBadUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // The lead range starts at C2 because C0 and C1 could only begin overlong forms.
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return i;
    }
    // A sequence cut off by the end of the text is reported at its lead byte, before any read past
    // the end.
    if (i + len > s.size()) return i;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return i;
      // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 would decode to 0, and ED A0 80 to the
    // surrogate D800.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return i;
    i += len;
  }
  return std::string_view::npos;
}

std::string quoted(std::string_view s) {
  // Limits how much of a bad value an error message repeats; control characters become '?' so the
  // message stays on one line.
  constexpr size_t shown = 32;
  std::string out = "\"";
  for (char c : s.substr(0, shown)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  if (s.size() > shown) out += "...";
  return out + "\"";
}

// XML's own four white-space characters, independent of the locale, unlike std::isspace.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimXmlSpace(std::string_view s) {
  while (!s.empty() && isXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  // pugixml may deliver the document in several chunks, so each is appended.
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

constexpr const char* xsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* xsdNamespace = "http://www.w3.org/2001/XMLSchema";

// True when the element declares a default namespace other than none: its
// name then belongs to another vocabulary.
bool inOtherNamespace(const pugi::xml_node& n) {
  pugi::xml_attribute a = n.attribute("xmlns");
  // An empty xmlns="" means no namespace and does not count.
  return a && *a.value() != '\0';
}

bool rootMarkedNil(const pugi::xml_node& root) {
  for (pugi::xml_attribute a : root.attributes()) {
    std::string_view name = a.name();
    size_t colon = name.find(':');
    if (colon == std::string_view::npos || name.substr(colon + 1) != "nil") continue;
    std::string decl = "xmlns:" + std::string(name.substr(0, colon));
    // The prefix is resolved through the root's own declarations, so any prefix bound to the
    // schema-instance namespace works, and a "nil" under another namespace is ignored.
    if (std::string_view(root.attribute(decl.c_str()).value()) != xsiNamespace) continue;
    std::string_view v = trimXmlSpace(a.value());
    return v == "true" || v == "1";
  }
  return false;
}

}  // namespace

namespace detail {

// The pointer leads into the vector, so adding an element may invalidate it.
const RecordDocument::Element* RecordDocument::find(std::string_view name) const {
  for (const Element& e : elements)
    if (e.name == name) return &e;
  return nullptr;
}

void refuseMarkup(const char* field) { fail(std::string("element ") + quoted(field) + " holds markup instead of a value"); }

std::string formatValue(bool v) { return v ? "true" : "false"; }
std::string formatValue(int32_t v) { return std::to_string(v); }

// Takes the words and the digits 1 and 0, in lower case only; on failure `out` is left untouched.
void parseValue(std::string_view text, const char* field, bool& out) {
  std::string_view v = trimXmlSpace(text);
  if (v == "true" || v == "1")
    out = true;
  else if (v == "false" || v == "0")
    out = false;
  else
    fail(std::string(field) + " is not true or false: " + quoted(text));
}

void parseValue(std::string_view text, const char* field, int32_t& out) {
  std::string_view v = trimXmlSpace(text);
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept '+'. Only one is removed, so
  // "+-5" fails the digit check.
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  if (v.empty() || v.find_first_not_of("0123456789") != std::string_view::npos)
    fail(std::string(field) + " is not a whole number: " + quoted(text));
  while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
  int64_t magnitude = 0;
  // Ten digits are enough for any 32-bit value once leading zeros are gone. The 64-bit magnitude
  // lets -2147483648 through, whose positive half does not fit in 32 bits.
  if (v.size() > 10 || std::from_chars(v.data(), v.data() + v.size(), magnitude).ec != std::errc() ||
      magnitude > (negative ? 2147483648LL : 2147483647LL))
    fail(std::string(field) + " is out of the 32-bit range: " + quoted(text));
  out = static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string writeRecordDocument(const char* root, const std::vector<std::pair<const char*, std::string>>& fields) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  // The label the in-memory text has always carried; the bytes are UTF-8 and readers ignore it.
  decl.append_attribute("encoding") = "utf-16";
  pugi::xml_node r = doc.append_child(root);
  r.append_attribute("xmlns:xsd") = xsdNamespace;
  r.append_attribute("xmlns:xsi") = xsiNamespace;
  // Fields are written in the order given, and pugixml escapes characters such as '&' and '<' in
  // their values.
  for (const auto& [name, value] : fields) r.append_child(name).text() = value.c_str();
  StringWriter w;
  doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
  // Drops the line break pugixml puts after the root, so the text ends with the closing tag.
  if (!w.out.empty() && w.out.back() == '\n') w.out.pop_back();
  return w.out;
}

// The raw bytes are checked for size, encoding and control characters before the parser sees them.
// The result copies names and values, so it does not depend on the parsed document after return.
RecordDocument readRecordDocument(std::string_view text, const char* root) {
  if (text.size() > SaveHelper::maxDocumentSize)
    fail("document too large (" + std::to_string(text.size()) + " bytes)");
  if (size_t bad = firstBadUtf8(text); bad != std::string_view::npos)
    fail("document is not UTF-8 (bad byte at offset " + std::to_string(bad) + ")");
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // XML 1.0 allows only tab, line feed and carriage return below 0x20.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      fail("document holds a control character at offset " + std::to_string(i));
  }

  // Only the five predefined escapes and character references are expanded; a
  // document type declaration, the only way to define entities or point at an
  // outside document, is refused below rather than interpreted.
  constexpr unsigned options =
      pugi::parse_escapes | pugi::parse_cdata | pugi::parse_eol | pugi::parse_declaration | pugi::parse_doctype;
  pugi::xml_document doc;
  pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!res)
    fail(std::string("document is not well-formed XML: ") + res.description() + " at offset " +
         std::to_string(res.offset));

  pugi::xml_node r;
  for (pugi::xml_node n : doc.children()) {
    if (n.type() == pugi::node_doctype) fail("document type declarations are not accepted");
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) fail("document holds text outside its root");
    if (n.type() != pugi::node_element) continue;
    if (r) fail("document has more than one root element");
    r = n;
  }
  if (!r) fail("document has no root element");
  if (std::string_view(r.name()) != root)
    fail(std::string("document root is ") + quoted(r.name()) + ", expected " + root);
  if (inOtherNamespace(r)) fail(std::string("document root ") + root + " is in another namespace");

  RecordDocument out;
  out.nil = rootMarkedNil(r);
  // A root marked nil stands for no record, so its children are not read.
  if (out.nil) return out;
  for (pugi::xml_node e : r.children()) {
    if (e.type() != pugi::node_element) continue;
    std::string_view name = e.name();
    // Prefixed or otherwise namespaced elements are not fields of the record;
    // like any unknown element they are skipped. The first of a name counts.
    if (name.find(':') != std::string_view::npos || inOtherNamespace(e) || out.find(name)) continue;
    RecordDocument::Element el{std::string(name), {}, false};
    // Text and CDATA pieces are joined, so "a" followed by a CDATA "b" gives "ab". A child element
    // only sets a flag here, leaving unused fields with markup harmless to the rest of the record.
    for (pugi::xml_node c : e.children()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
        el.text += c.value();
      else if (c.type() == pugi::node_element)
        el.markup = true;
    }
    out.elements.push_back(std::move(el));
  }
  return out;
}

}  // namespace detail

std::string SaveHelper::Encrypt(const std::string& input) {
  // Applies the same size and UTF-8 limits as the reading side, so text that could not be read
  // back is refused before it is stored.
  if (input.size() > maxDocumentSize) fail("document too large to store (" + std::to_string(input.size()) + " bytes)");
  if (size_t bad = firstBadUtf8(input); bad != std::string_view::npos)
    fail("text to store is not UTF-8 (bad byte at offset " + std::to_string(bad) + ")");
  return encodeBase64(runCipher(input, true, "encryption failed", "encryption failed"));
}

std::string SaveHelper::Decrypt(const std::string& input) {
  if (input.size() > maxStoredSize) fail("stored text too large (" + std::to_string(input.size()) + " bytes)");
  std::string cipher = decodeBase64(input);
  // Even an empty text encrypts to one block of padding, so zero bytes can never be a valid
  // record.
  if (cipher.empty() || cipher.size() % desBlock != 0)
    fail("cipher text length " + std::to_string(cipher.size()) + " is not a positive multiple of 8");
  std::string plain =
      runCipher(cipher, false, "decryption failed", "bad padding after decryption (wrong passphrase or damaged text)");
  // A wrong key can leave padding that looks valid by chance; this check catches most of those
  // cases.
  if (size_t bad = firstBadUtf8(plain); bad != std::string_view::npos)
    fail("decrypted text is not UTF-8 (bad byte at offset " + std::to_string(bad) + ")");
  return plain;
}

bool SaveHelper::isValidPassphrase(std::string_view passphrase) {
  if (passphrase.size() != passphraseLength) return false;
  // Bytes of 0x80 and up fail whether char is signed or not: as negative numbers they fall under
  // the first test, otherwise under the second.
  for (char c : passphrase)
    if (c <= 0x20 || c >= 0x7F) return false;
  return true;
}

void SaveHelper::setPassphrase(std::string_view passphrase) {
  // Checked before the assignment, so a refused passphrase leaves the earlier one in place; the
  // message gives its length but not its text.
  if (!isValidPassphrase(passphrase))
    throw SaveError("save passphrase must be " + std::to_string(passphraseLength) +
                    " printable ASCII characters without spaces (got " + std::to_string(passphrase.size()) +
                    " characters)");
  hash = std::string(passphrase);
}

void SaveHelper::configure(std::string_view configJson) {
  // With exceptions switched off, malformed JSON comes back as a discarded value and is reported
  // as a SaveError like the other cases.
  nlohmann::json config = nlohmann::json::parse(configJson, nullptr, false);
  if (config.is_discarded() || !config.is_object()) throw SaveError("content config is not a JSON object");
  auto it = config.find("passphrase");
  if (it == config.end()) throw SaveError("content config has no \"passphrase\" entry");
  if (!it->is_string()) throw SaveError("content config \"passphrase\" is not a text");
  // The temporary string lives until the call returns, and setPassphrase() keeps its own copy.
  setPassphrase(it->get<std::string>());
}

}  // namespace Orlu::Data
