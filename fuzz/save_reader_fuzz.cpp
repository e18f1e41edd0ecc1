// Feeds arbitrary bytes to the save-record reader. The first byte picks the way
// in: as a stored text, as a document, or as a document encrypted first so the
// parser sees it through the whole read path. Any failure other than a refused
// record (a crash, a hang, a different exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "persistence/SaveHelper.h"

using Orlu::Data::SaveError;
using Orlu::Data::SaveHelper;

namespace {

void checkRecord(const std::optional<SaveState>& s) {
  if (!s) return;
  // Whatever was accepted must survive its own round trip unchanged.
  std::optional<SaveState> again =
      SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(SaveHelper::Encrypt(SaveHelper::Serialize(*s))));
  if (!again || !(*again == *s)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SaveHelper::setPassphrase("fuzz-passphrase-0123456789-abcdefghijklmnopqrstuvw");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0:
        checkRecord(SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(payload)));
        break;
      case 1:
        checkRecord(SaveHelper::Deserialize<SaveState>(payload));
        break;
      default:
        checkRecord(SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(SaveHelper::Encrypt(payload))));
        break;
    }
  } catch (const SaveError&) {
  }
  return 0;
}
