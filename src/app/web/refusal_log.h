// Connections the front door refused, said on the console at most once a minute with how many
// there were: another user's flood of connections must not flood the journal too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tarnwick::web {

class RefusalLog {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit RefusalLog(std::function<void(const std::string&)> note,
                      Clock now = std::chrono::steady_clock::now);

  // A connection of `owner` (nullopt: owner unknown) was refused. The first refusal is said at
  // once; later ones are counted and said together once a minute has passed since the last line.
  void Refused(std::optional<uid_t> owner);
  // Says what is counted and not said yet (at stop).
  void Flush();

  static constexpr std::chrono::minutes kInterval{1};

 private:
  static std::string Whose(std::optional<uid_t> owner);
  void SayCounted();

  std::function<void(const std::string&)> note_;
  Clock now_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_said_;
  unsigned long long counted_ = 0;
  std::optional<uid_t> last_owner_;
};

}  // namespace tarnwick::web
