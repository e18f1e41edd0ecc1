/*
 * Fills in-memory preference stores and checks the JSON made from them, either as exact text or by
 * parsing it back.
 */
#include "engine/store/prefs_dump.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

TEST(PrefsDump, OneLineObjectWithSortedKeysAndNativeTypes) {
  engine::MemoryPrefs prefs;
  prefs.setString("system", "ab\"c\\\n");
  prefs.setInt("level1:2", 0);
  // The expected text is 0.1, not the longer decimal that the float would show once widened to
  // double.
  prefs.setFloat("volume", 0.1f);
  prefs.setInt("Bullet Count", -3);
  EXPECT_EQ(engine::prefsToJson(prefs, -1),
            R"({"Bullet Count":-3,"level1:2":0,"system":"ab\"c\\\n","volume":0.1})");
}

TEST(PrefsDump, EmptyStoreIsAnEmptyObject) {
  engine::MemoryPrefs prefs;
  EXPECT_EQ(engine::prefsToJson(prefs, -1), "{}");
}

TEST(PrefsDump, AwkwardValuesStillGiveValidJson) {
  engine::MemoryPrefs prefs;
  prefs.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  prefs.setFloat("inf", std::numeric_limits<float>::infinity());
  // Neither 0xff nor 0xfe can occur in UTF-8; each becomes one U+FFFD, the bytes ef bf bd.
  prefs.setString("bytes", std::string("\xff\xfe ok", 5));
  // The explicit length 7 keeps the zero byte and the text after it.
  prefs.setString(std::string("nul\0key", 7), "\x01");
  prefs.setInt("min", std::numeric_limits<int32_t>::min());

  std::ostringstream out;
  engine::dumpPrefs(prefs, out);
  const nlohmann::json parsed = nlohmann::json::parse(out.str());
  ASSERT_TRUE(parsed.is_object());
  EXPECT_EQ(parsed.size(), 5u);
  // JSON has no way to write NaN or infinity as numbers.
  EXPECT_TRUE(parsed["nan"].is_null());
  EXPECT_TRUE(parsed["inf"].is_null());
  EXPECT_EQ(parsed["bytes"], "\xef\xbf\xbd\xef\xbf\xbd ok");
  EXPECT_EQ(parsed[std::string("nul\0key", 7)], "\x01");
  EXPECT_EQ(parsed["min"], std::numeric_limits<int32_t>::min());
}

}  // namespace
