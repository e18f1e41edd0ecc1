/*
 * These tests pin down how SaveHelper turns a SaveState into stored text and back. Writing goes
 * Serialize then Encrypt, reading goes Decrypt then Deserialize, and recorded vectors fix the
 * bytes at both stages. Encryption and decryption depend on the passphrase in the static
 * SaveHelper::hash, so tests that touch it hold a PassphraseScope to keep their change from
 * leaking into later tests. The Deserialize tests work on plain XML and need no passphrase.
 * Failures are expected as SaveError, while an empty optional means a well-formed document whose
 * root is marked nil.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>

#include "persistence/SaveHelper.h"
#include "persistence/save_test_support.h"

using Orlu::Data::SaveError;
using Orlu::Data::SaveHelper;
using savetest::PassphraseScope;

namespace {

// Runs the whole read path. Decrypt and Deserialize throw by themselves, and a nil root is turned
// into a SaveError here, so callers have one error type to handle.
SaveState readStored(const std::string& stored) {
  std::optional<SaveState> s = SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(stored));
  if (!s) throw SaveError("no record");
  return *s;
}

class SaveHelperTest : public ::testing::Test {
protected:
  // Held as a member so the vector passphrase is in place before the test body runs and the old
  // one returns when the fixture is destroyed.
  PassphraseScope pass{savetest::vectorPassphrase()};
};

TEST_F(SaveHelperTest, WriterReproducesRecordedVectorsByteForByte) {
  int written = 0;
  for (const auto& c : savetest::vectors().at("cases")) {
    // The reader test below has no such skip, so these cases are still checked in the reading
    // direction.
    if (!c.contains("xml_utf8_bytes")) continue;  // read-only cases
    SCOPED_TRACE(c.at("case").get<std::string>());
    SaveState s = savetest::recordFromJson(c.at("record"));
    std::string xml = SaveHelper::Serialize(s);
    EXPECT_EQ(xml, c.at("xml").get<std::string>());
    EXPECT_EQ(xml.size(), c.at("xml_utf8_bytes").get<size_t>());
    std::string stored = SaveHelper::Encrypt(xml);
    EXPECT_EQ(stored, c.at("stored").get<std::string>());
    ++written;
  }
  // Guards against passing without checking anything, which would happen if the vector file lost
  // its writer cases.
  EXPECT_GE(written, 4);
}

TEST_F(SaveHelperTest, ReaderTurnsEveryRecordedTextIntoItsRecord) {
  for (const auto& c : savetest::vectors().at("cases")) {
    SCOPED_TRACE(c.at("case").get<std::string>());
    EXPECT_EQ(SaveHelper::Decrypt(c.at("stored").get<std::string>()), c.at("xml").get<std::string>());
    EXPECT_EQ(readStored(c.at("stored").get<std::string>()), savetest::recordFromJson(c.at("record")));
  }
}

// Padding always adds 1 to 8 bytes. A plain text of 7 gives 8 cipher bytes, while 8 gives 16,
// because a full last block is followed by a block of padding.
TEST_F(SaveHelperTest, CipherTextGainsAWholeBlockWhenPlainTextFillsItsLastOne) {
  // Lengths 1..24 cover partial blocks and exact multiples of 8.
  for (size_t len = 1; len <= 24; ++len) {
    std::string plain(len, 'a');
    std::string stored = SaveHelper::Encrypt(plain);
    // Works back from Base64 to the byte count: 16 cipher bytes are 24 characters ending in "==",
    // so 24 / 4 * 3 - 2 = 16.
    size_t cipher = stored.size() / 4 * 3 - (stored.ends_with("==") ? 2 : stored.ends_with("=") ? 1 : 0);
    EXPECT_EQ(cipher, (len / 8 + 1) * 8) << "plain length " << len;
    EXPECT_EQ(SaveHelper::Decrypt(stored), plain);
  }
}

TEST_F(SaveHelperTest, RoundTripKeepsExtremeValues) {
  SaveState s;
  s.pack7PanelUnlocked = true;
  s.pack7levelUnlocked = INT32_MIN;
  s.packSevenlevelUnlockedTill = INT32_MAX;
  s.levelSelected = -1;
  s.coins = INT32_MIN;
  s.adId = 1;
  EXPECT_EQ(readStored(SaveHelper::Encrypt(SaveHelper::Serialize(s))), s);
}

TEST_F(SaveHelperTest, NewRecordCarriesTheDefaults) {
  SaveState s;
  // The 3 is pack7levelUnlocked with bits 0 and 1 set, so a new player starts with two levels of
  // that pack open.
  EXPECT_EQ(s, (SaveState{false, 3, 1, 0, 0, 0}));
}

struct ReadCase {
  const char* name;
  std::string body;
  SaveState expected;
};

TEST(SaveHelperDeserialize, ReadsTheDocumentsAToleratingReaderShouldAccept) {
  // Builds an expected record by changing a default one, so a case names just the fields its XML
  // sets and also proves that the others kept their defaults.
  auto with = [](auto f) {
    SaveState s;
    f(s);
    return s;
  };
  const ReadCase cases[] = {
      {"no fields at all keeps every default", "", SaveState{}},
      {"missing pack seven fields keep 3 and 1", "  <coins>9</coins>", with([](SaveState& s) { s.coins = 9; })},
      {"unknown elements are ignored", "  <gems>4</gems>\n  <adId>1</adId>", with([](SaveState& s) { s.adId = 1; })},
      {"unknown elements with markup are ignored", "  <gems><a><b/></a>x</gems>\n  <adId>1</adId>",
       with([](SaveState& s) { s.adId = 1; })},
      {"the first of two equal elements counts", "  <coins>1</coins>\n  <coins>2</coins>",
       with([](SaveState& s) { s.coins = 1; })},
      {"elements in any order", "  <adId>1</adId>\n  <pack7PanelUnlocked>true</pack7PanelUnlocked>",
       with([](SaveState& s) {
         s.adId = 1;
         s.pack7PanelUnlocked = true;
       })},
      {"surrounding whitespace and a plus sign", "  <coins>\n +17 \t</coins>", with([](SaveState& s) { s.coins = 17; })},
      {"leading zeros", "  <coins>-000042</coins>", with([](SaveState& s) { s.coins = -42; })},
      {"lowest 32-bit value", "  <coins>-2147483648</coins>", with([](SaveState& s) { s.coins = INT32_MIN; })},
      {"booleans as digits", "  <pack7PanelUnlocked>1</pack7PanelUnlocked>",
       with([](SaveState& s) { s.pack7PanelUnlocked = true; })},
      {"value in a character data section", "  <coins><![CDATA[33]]></coins>",
       with([](SaveState& s) { s.coins = 33; })},
      {"comment inside a value", "  <coins>4<!-- note -->4</coins>", with([](SaveState& s) { s.coins = 44; })},
      {"character reference", "  <coins>&#55;</coins>", with([](SaveState& s) { s.coins = 7; })},
      {"prefixed element is not a field", "  <xsi:coins>5</xsi:coins>", SaveState{}},
      {"element in another namespace is not a field", "  <coins xmlns=\"urn:x\">5</coins>", SaveState{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<SaveState> s = SaveHelper::Deserialize<SaveState>(savetest::documentWith(c.body));
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, c.expected);
  }
}

TEST(SaveHelperDeserialize, DocumentWithoutDeclarationOrNamespacesIsARecord) {
  std::optional<SaveState> s = SaveHelper::Deserialize<SaveState>("<SaveState><coins>3</coins></SaveState>");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->coins, 3);
  EXPECT_EQ(s->pack7levelUnlocked, 3);
}

// The nil mark is recognised by the namespace its prefix is bound to, so the prefix i works as
// well as the usual xsi.
TEST(SaveHelperDeserialize, RootMarkedNilHoldsNoRecord) {
  EXPECT_FALSE(SaveHelper::Deserialize<SaveState>(
                   "<SaveState xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\" />")
                   .has_value());
  // The same attribute name bound to another namespace means nothing.
  EXPECT_TRUE(SaveHelper::Deserialize<SaveState>("<SaveState xmlns:i=\"urn:other\" i:nil=\"true\" />").has_value());
}

TEST(SaveHelperDeserialize, DeeplyNestedUnknownElementUpToTheSizeCapIsSkipped) {
  // 6000 opening tags of 3 bytes and 6000 closing tags of 4 make 42000 bytes of nesting. Skipping
  // an unknown element must cope with that depth, and the coins after it must still be read.
  const int depth = 6000;
  std::string nest;
  for (int i = 0; i < depth; ++i) nest += "<a>";
  for (int i = 0; i < depth; ++i) nest += "</a>";
  std::string doc = savetest::documentWith("<gems>" + nest + "</gems><coins>4</coins>");
  // If the cap were lowered below this size, the document would be refused for its length and the
  // test would no longer exercise depth.
  ASSERT_LE(doc.size(), SaveHelper::maxDocumentSize);
  std::optional<SaveState> s = SaveHelper::Deserialize<SaveState>(doc);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->coins, 4);
}

TEST(SaveHelperDeserialize, HugeDocumentIsRefusedUnparsed) {
  // Four MiB of spaces are legal XML between elements, so size is the one ground for refusal.
  std::string doc = savetest::documentWith(std::string(4 << 20, ' ') + "<coins>1</coins>");
  EXPECT_THROW(SaveHelper::Deserialize<SaveState>(doc), SaveError);
}

TEST_F(SaveHelperTest, EveryBrokenStoredTextIsRefusedForItsOwnReason) {
  for (const auto& b : savetest::brokenRecords(savetest::vectorPassphrase())) {
    SCOPED_TRACE(b.name);
    try {
      readStored(b.stored);
      // Reached when readStored returns normally. ADD_FAILURE records the failure without
      // throwing, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const SaveError& e) {
      EXPECT_NE(std::string(e.what()).find(b.reason), std::string::npos) << e.what();
    }
  }
}

TEST_F(SaveHelperTest, ErrorsLeaveNoOpenSslFailuresQueued) {
  // Unpadded, the block decrypts to "12345678". Its last byte, '8', is 56 and no valid padding
  // length for an 8-byte block, so the failure arises in the padding step.
  EXPECT_THROW(SaveHelper::Decrypt(savetest::rawEncrypt("12345678", savetest::vectorPassphrase(), false)), SaveError);
  // OpenSSL keeps errors in a queue per thread. One left behind could be mistaken for the failure
  // of a later, unrelated call.
  EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(SaveHelperPassphrase, WithoutAValidPassphraseNothingIsEncryptedOrDecrypted) {
  PassphraseScope none{""};
  EXPECT_THROW(SaveHelper::Encrypt("x"), SaveError);
  EXPECT_THROW(SaveHelper::Decrypt(savetest::vectors().at("cases").at(0).at("stored").get<std::string>()), SaveError);
}

TEST(SaveHelperPassphrase, OnlyFiftyPrintableCharactersWithoutSpacesAreAccepted) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // The wrong-character cases are all 50 bytes long, so length cannot be what rejects them. The
  // non-ASCII one is 48 letters plus a two-byte character. '!' and '~' are the two ends of the
  // accepted range.
  const Case cases[] = {
      {"fifty letters", std::string(50, 'k'), true},
      {"every printable kind", "!~09AZaz{}[]()<>\"'\\/|&%$#@^*-_=+:;,.?`" + std::string(12, 'q'), true},
      {"forty-nine", std::string(49, 'k'), false},
      {"fifty-one", std::string(51, 'k'), false},
      {"empty", "", false},
      {"a space", std::string(25, 'k') + " " + std::string(24, 'k'), false},
      {"a tab", std::string(49, 'k') + "\t", false},
      {"a delete character", std::string(49, 'k') + "\x7F", false},
      {"non-ASCII", std::string(48, 'k') + "\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scope assigns hash directly, without validation, so it can plant a marker that
    // setPassphrase would refuse. The marker then shows whether a rejected call changed anything.
    PassphraseScope keep{"unchanged"};
    EXPECT_EQ(SaveHelper::isValidPassphrase(c.text), c.ok);
    if (c.ok) {
      SaveHelper::setPassphrase(c.text);
      EXPECT_EQ(SaveHelper::hash, c.text);
    } else {
      EXPECT_THROW(SaveHelper::setPassphrase(c.text), SaveError);
      EXPECT_EQ(SaveHelper::hash, "unchanged");
    }
  }
}

TEST(SaveHelperPassphrase, ConfigureReadsTheContentConfig) {
  PassphraseScope keep{""};
  const std::string good = std::string(50, 'w');
  SaveHelper::configure(nlohmann::json{{"passphrase", good}, {"other", 1}}.dump());
  EXPECT_EQ(SaveHelper::hash, good);

  const char* bad[] = {"", "not json", "[1,2]", "{}", "{\"passphrase\": 5}", "{\"passphrase\": \"short\"}"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(SaveHelper::configure(text), SaveError);
    // A failed configure must leave the earlier passphrase usable, whether the text fails to
    // parse, has the wrong shape or holds a bad value.
    EXPECT_EQ(SaveHelper::hash, good);
  }
}

TEST(SaveHelperPassphrase, ShippedContentConfigHoldsAValidPassphrase) {
  std::ifstream in(GAME_SOURCE_DIR "/content/config.json");
  ASSERT_TRUE(in) << "content/config.json is missing";
  std::stringstream s;
  s << in.rdbuf();
  // The scope is here for its destructor: configure overwrites hash, and the previous value has to
  // come back afterwards.
  PassphraseScope keep{""};
  EXPECT_NO_THROW(SaveHelper::configure(s.str()));
}

}  // namespace
