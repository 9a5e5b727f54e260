// Writes the survey record of one of the installation's FC board
// configuration templates (see flashcfg/BoardConfigSurvey.h) into its data
// folder, so that the first command that reads a port's FEC or credit
// recovery bytes need not walk the template.
//
//   write_template_survey TEMPLATE CHIP-FAMILY REGION-SIZE RECORD
//
// RECORD must be named as the library looks for it (TEMPLATE's file name,
// ".walk-" and the chip family).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "flashcfg/BoardConfigPortBytes.h"
#include "flashcfg/TemplateDataFile.h"

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: write_template_survey TEMPLATE CHIP-FAMILY REGION-SIZE RECORD\n");
    return 2;
  }
  FwAreaAdapterInfo adapter{};
  adapter.VCXType = static_cast<uint32_t>(strtoul(argv[2], nullptr, 0));
  const uint32_t size = static_cast<uint32_t>(strtoul(argv[3], nullptr, 0));
  const std::string record = argv[4];
  fwarea::BoardConfigSurveyKey key;
  fwarea::BoardConfigSurvey survey;
  const uint32_t status = WalkBoardConfigTemplate(&adapter, argv[1], size, &key, &survey);
  if (status) {
    fprintf(stderr, "write_template_survey: %s: status %u: %s\n", argv[1], status, GetFwAreaLastError());
    return 1;
  }
  if (record.substr(record.rfind('/') + 1) != fwarea::BoardConfigSurveyName(key)) {
    fprintf(stderr, "write_template_survey: the record of %s is named %s\n", argv[1],
            fwarea::BoardConfigSurveyName(key).c_str());
    return 1;
  }
  const std::string bytes = fwarea::EncodeBoardConfigSurvey(key, survey);
  std::ofstream out(record, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    fprintf(stderr, "write_template_survey: %s cannot be written\n", record.c_str());
    return 1;
  }
  return 0;
}
