#include "VirtualClock.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
constexpr double kMsPerDay = 86400000.0;

template <typename Map>
std::vector<int> Ids(const Map& map) {
  std::vector<int> ids;
  ids.reserve(map.size());
  for (const auto& entry : map) ids.push_back(entry.first);
  return ids;
}
}  // namespace

VirtualClock::VirtualClock(uint32_t startTick, TDateTime start) : startTick_(startTick), start_(start) {}

VirtualClock::~VirtualClock() = default;

uint32_t VirtualClock::GetTickCount() {
  MoveTo(now_ + step_);
  return PeekTick();
}

TDateTime VirtualClock::Now() {
  MoveTo(now_ + step_);
  return PeekNow();
}

TDateTime VirtualClock::PeekNow() const { return start_ + static_cast<double>(now_) / kMsPerDay; }

void VirtualClock::ProcessMessages() {
  MoveTo(now_ + step_);
  RunPumpsAndTimers();
}

void VirtualClock::Advance(Ms ms) { MoveTo(now_ + ms); }

void VirtualClock::RunFor(Ms ms) { RunUntil(now_ + ms); }

void VirtualClock::RunUntil(Ms time) {
  while (now_ < time) {
    // A zero step must not stall the loop; never overshoot the target either.
    MoveTo(std::min(time, now_ + std::max<Ms>(step_, 1)));
    RunPumpsAndTimers();
  }
}

bool VirtualClock::RunUntil(const std::function<bool()>& done, Ms limit) {
  const Ms end = now_ + limit;
  while (!done() && now_ < end) {
    MoveTo(std::min(end, now_ + std::max<Ms>(step_, 1)));
    RunPumpsAndTimers();
  }
  return done();
}

int VirtualClock::AddListener(std::function<void(Ms)> listener) {
  const int id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

int VirtualClock::AddPump(std::function<void()> pump) {
  const int id = nextId_++;
  pumps_.emplace(id, std::move(pump));
  return id;
}

int VirtualClock::At(Ms time, std::function<void()> callback) {
  const int id = nextId_++;
  timers_.emplace(id, Timer{time, 0, std::move(callback), false});
  return id;
}

int VirtualClock::Every(Ms period, std::function<void()> callback) {
  // A zero period would fire on every round forever; a window timer cannot go below 1 ms either.
  period = std::max<Ms>(period, 1);
  const int id = nextId_++;
  timers_.emplace(id, Timer{now_ + period, period, std::move(callback), false});
  return id;
}

void VirtualClock::Remove(int id) {
  listeners_.erase(id);
  pumps_.erase(id);
  timers_.erase(id);
}

void VirtualClock::MoveTo(Ms time) {
  now_ = std::max(now_, time);
  // Listeners may add or remove listeners while they run; call only those still present.
  for (int id : Ids(listeners_)) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    auto listener = it->second;  // a copy: the listener may remove itself
    listener(now_);
  }
}

void VirtualClock::RunPumpsAndTimers() {
  for (int id : Ids(pumps_)) {
    auto it = pumps_.find(id);
    if (it == pumps_.end()) continue;
    auto pump = it->second;
    pump();
  }

  // Each timer that is due when the round starts fires at most once in it, earliest first, so a
  // callback that schedules another message for "now" cannot keep the round going for ever.
  std::vector<std::pair<Ms, int>> due;
  for (const auto& [id, timer] : timers_)
    if (timer.due <= now_ && !timer.running) due.emplace_back(timer.due, id);
  std::sort(due.begin(), due.end());
  for (const auto& entry : due) {
    auto it = timers_.find(entry.second);
    if (it == timers_.end() || it->second.running || it->second.due > now_) continue;
    const int id = it->first;
    auto callback = it->second.callback;
    if (it->second.period == 0) {
      timers_.erase(it);
      callback();
      continue;
    }
    Timer& timer = it->second;
    timer.due += timer.period;
    if (timer.due <= now_) timer.due = now_ + timer.period;  // late: skip the missed ticks
    timer.running = true;
    struct ClearRunning {
      VirtualClock* clock;
      int id;
      ~ClearRunning() {
        auto again = clock->timers_.find(id);
        if (again != clock->timers_.end()) again->second.running = false;
      }
    } clear{this, id};
    callback();
  }
}
