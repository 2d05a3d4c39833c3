// The template patcher: walking Point's template records and replacing three fields; a
// template that holds the records patches to one that still does.
#include <map>

#include "fuzz/fuzz_input.h"
#include "los/template_file.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> fields = fuzz::Fields(data, size, 2);
  const std::string_view bytes = fields[1];
  (void)WalkTemplate(bytes);
  (void)FindTemplateEnd(bytes);
  const std::map<uint16_t, std::string> values = {
      {kTemplateLaunchProgram, fields[0]},
      {kTemplateOpenDocument, "https://reports.example/TARNWICK\\TARNWICK.ASP"},
      {kTemplateOutputFile, "C:\\Export\\TELMARO.EXP"}};
  if (fields[0].size() <= 255 && HoldsTemplateRecords(bytes, values)) {
    const std::string patched = ReplaceTemplateFields(bytes, values);
    fuzz::Require(HoldsTemplateRecords(patched, values));
  }
  return 0;
}
