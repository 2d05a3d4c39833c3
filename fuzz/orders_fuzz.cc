// The order readers: Point's export record and the X12 833 file (separators, facts, names).
#include "fuzz/fuzz_input.h"
#include "los/point_export.h"
#include "los/x12_order.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  for (bool point_is_43 : {false, true}) {
    (void)ReadPointExport(text, "C:\\Export\\TELMARO.EXP", point_is_43);
  }
  (void)SplitExportRecord(text);
  (void)XmlCarriable(text);
  (void)FindX12Separators(text);
  (void)ParseX12Order(text);
  (void)X12LastNamesDiffer(text);
  return 0;
}
