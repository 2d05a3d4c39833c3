// Reading a 10 MB X12 833 order (many LX loops, the applicant in the first) against its
// floor, copying the same bytes in memory: scripts/bench reports the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "los/x12_order.h"

namespace tarnwick {
namespace {

// An 833 order of about `size` bytes: "~" between elements, CR LF after each segment, the
// applicant in LX*1, the co-applicant in LX*2, then loops of other applicants.
const std::string& LargeOrder() {
  static const std::string order = [] {
    constexpr size_t kSize = 10 * 1024 * 1024;
    std::string text =
        "ISA~00~          ~00~          ~ZZ~SENDER         ~ZZ~RECEIVER       ~260101~1200~U~"
        "00401~000000001~0~P~:\r\nST~833~0001\r\nBMG~00~ORDER\r\nREF~55~SINGLE\r\n";
    for (size_t n = 1; text.size() < kSize; ++n) {
      const std::string last = n == 1   ? "SMITH"
                               : n == 2 ? "Smith Jr"
                                        : "PERSON" + std::to_string(n);
      text += "LX~" + std::to_string(n) + "\r\nIN1~1~01~SY~" + std::to_string(100000000 + n) +
              "\r\nIN2~02~JOHN\r\nIN2~05~" + last + "\r\nN3~1 MAIN STREET\r\nN4~TOWN~ST~12345\r\n";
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
