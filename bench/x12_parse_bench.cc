// Reading a 10 MB X12 833 order of one applicant (in the first LX loop, then many loops of
// other parties and no co-applicant, so that the last-name comparison looks through the whole
// file) against its floor, copying the same bytes in memory: scripts/bench reports the ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "los/x12_order.h"

namespace tarnwick {
namespace {

// An 833 order of about 10 MB: "~" between elements, CR LF after each segment, the applicant
// in LX*1, no LX*2, then a loop of another party with line after line of its addresses.
const std::string& LargeOrder() {
  static const std::string order = [] {
    constexpr size_t kSize = 10 * 1024 * 1024;
    std::string text =
        "ISA~00~          ~00~          ~ZZ~SENDER         ~ZZ~RECEIVER       ~260101~1200~U~"
        "00401~000000001~0~P~:\r\nST~833~0001\r\nBMG~00~ORDER\r\nREF~55~SINGLE\r\n"
        "LX~1\r\nIN1~1~01~SY~123456789\r\nIN2~02~JOHN\r\nIN2~05~SMITH\r\n"
        "LX~3\r\nIN1~1~01~SY~987654321\r\nIN2~02~PAT\r\nIN2~05~LENDER\r\n";
    for (size_t n = 1; text.size() < kSize; ++n) {
      text += "N3~" + std::to_string(n) + " MAIN STREET\r\nN4~TOWN~ST~12345\r\n";
    }
    return text + "SE~1~0001\r\n";
  }();
  return order;
}

void BM_ParseX12Order(benchmark::State& state) {
  const std::string& order = LargeOrder();
  for (auto _ : state) {
    X12OrderFacts facts = ParseX12Order(order);
    bool differ = X12LastNamesDiffer(order);
    benchmark::DoNotOptimize(facts);
    benchmark::DoNotOptimize(differ);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * order.size()));
}
BENCHMARK(BM_ParseX12Order);

void BM_CopyX12Order(benchmark::State& state) {
  const std::string& order = LargeOrder();
  std::vector<char> copy(order.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), order.data(), order.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * order.size()));
}
BENCHMARK(BM_CopyX12Order);

}  // namespace
}  // namespace tarnwick
