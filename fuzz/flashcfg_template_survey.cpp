// The record of a board configuration template's walk as the installation's
// tmp or data folder gives it back: one decoded for the key it names encodes
// to exactly its bytes and keeps every position inside the region; anything
// else is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ByteOrder.h"
#include "flashcfg/BoardConfigSurvey.h"

namespace {
void Require(bool ok) {
  if (!ok) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  fwarea::BoardConfigSurveyKey key;
  if (size >= 32) {
    key.vcxType = hbacore::Le32(data + 8);
    key.regionSize = hbacore::Le32(data + 12);
    key.length = hbacore::Le64(data + 16);
    key.digest = hbacore::Le64(data + 24);
  }
  fwarea::BoardConfigSurvey survey;
  if (!fwarea::DecodeBoardConfigSurvey(bytes, key, &survey)) return 0;
  Require(survey.boardChecksumAt + 4 <= key.regionSize && survey.serdesChecksumAt + 4 <= key.regionSize);
  Require(survey.serdesStart <= survey.endOffset && survey.endOffset <= key.regionSize);
  Require(survey.fecPorts < 16 && survey.bbcrPorts < 16);
  Require(fwarea::EncodeBoardConfigSurvey(key, survey) == bytes);
  // The same bytes are no record of another template's bytes.
  fwarea::BoardConfigSurveyKey other = key;
  other.digest ^= 1;
  Require(!fwarea::DecodeBoardConfigSurvey(bytes, other, &survey));
  return 0;
}
