/*
 * Counts sends, refusals and verdicts, and renders them as Prometheus text on demand. `sent` bumps
 * an atomic without the lock. `turnedAway`, `verified` and `text` all take the one mutex, so a
 * rendering never shows a verdict counted but its times not yet added. The queue length and open
 * connections are not kept here: the caller passes them to `text`. `refusalKind` turns a refusal's
 * sentence into a short word, which is suited to a label.
 */
#include "hall/metrics.hpp"

#include <cstdio>
#include <string_view>

namespace hall {

void Metrics::Histogram::add(double value) {
  // The buckets are cumulative, as the format expects. A value counts in every bucket whose bound
  // it does not exceed: 0.03 raises the six buckets from 0.05 to 5, and 7 raises none, only
  // `count` and `sum`.
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (value <= kBuckets[i]) ++below[i];
  }
  ++count;
  sum += value;
}

void Metrics::Histogram::write(std::string& out, const char* name, const char* help) const {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " histogram\n";
  char line[160];
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    std::snprintf(line, sizeof line, "%s_bucket{le=\"%g\"} %lld\n", name, kBuckets[i], below[i]);
    out += line;
  }
  // Every value lies at or below +Inf, so that bucket is the total count and needs no array slot
  // of its own.
  std::snprintf(line, sizeof line, "%s_bucket{le=\"+Inf\"} %lld\n%s_sum %.6f\n%s_count %lld\n",
                name, count, name, sum, name, count);
  out += line;
}

void Metrics::turnedAway(const std::string& reason) {
  std::lock_guard lock(mutex_);
  ++turnedAway_[reason];
}

void Metrics::verified(const std::string& refusal, double cpuSeconds, double waitSeconds) {
  std::lock_guard lock(mutex_);
  ++verifications_;
  if (!refusal.empty()) ++refusals_[refusal];
  verifyCpu_.add(cpuSeconds);
  wait_.add(waitSeconds);
}

// The lock is held for the whole rendering, so the counters and histograms read together come from
// one moment; `submissions_` is an atomic read on its own.
std::string Metrics::text(long long queueLength, int connectionsOpen) const {
  std::lock_guard lock(mutex_);
  std::string out;
  out +=
      "# HELP pelkaronde_hall_submissions_total Games sent to the hall.\n"
      "# TYPE pelkaronde_hall_submissions_total counter\n"
      "pelkaronde_hall_submissions_total " +
      std::to_string(submissions_.load()) + "\n";
  out +=
      "# HELP pelkaronde_hall_turned_away_total Sends not taken, by reason.\n"
      "# TYPE pelkaronde_hall_turned_away_total counter\n";
  // A std::map iterates in key order, so the reasons come out sorted and in the same order on
  // every scrape.
  for (const auto& [reason, n] : turnedAway_) {
    out +=
        "pelkaronde_hall_turned_away_total{reason=\"" + reason + "\"} " + std::to_string(n) + "\n";
  }
  out +=
      "# HELP pelkaronde_hall_verifications_total Games verified.\n"
      "# TYPE pelkaronde_hall_verifications_total counter\n"
      "pelkaronde_hall_verifications_total " +
      std::to_string(verifications_) + "\n";
  out +=
      "# HELP pelkaronde_hall_refusals_total Games verified and refused, by reason.\n"
      "# TYPE pelkaronde_hall_refusals_total counter\n";
  for (const auto& [reason, n] : refusals_) {
    out += "pelkaronde_hall_refusals_total{reason=\"" + reason + "\"} " + std::to_string(n) + "\n";
  }
  out +=
      "# HELP pelkaronde_hall_queue_length Games waiting to be verified.\n"
      "# TYPE pelkaronde_hall_queue_length gauge\n"
      "pelkaronde_hall_queue_length " +
      std::to_string(queueLength) + "\n";
  out +=
      "# HELP pelkaronde_hall_connections_open Connections being read or answered.\n"
      "# TYPE pelkaronde_hall_connections_open gauge\n"
      "pelkaronde_hall_connections_open " +
      std::to_string(connectionsOpen) + "\n";
  verifyCpu_.write(out, "pelkaronde_hall_verify_seconds", "Processor time of a game's replay.");
  wait_.write(out, "pelkaronde_hall_verdict_wait_seconds",
              "Time from a game's sending to its verdict.");
  return out;
}

std::string refusalKind(const std::string& refusal) {
  static constexpr std::pair<std::string_view, const char*> kKinds[] = {
      {"it is no recording", "format"},
      {"it does not say which rules", "format"},
      {"it is larger than", "size"},
      {"it needs more memory", "memory"},
      {"it was played by other rules", "rules"},
      {"it was played on other data", "data"},
      {"it would play for longer", "length"},
      {"no game in it came to its end", "unfinished"},
      {"its replay needed more processor time", "cpu"},
      {"its replay took longer", "time"},
      {"its replay failed", "failed"},
      {"it is the same game as", "same"},
      {"its verification was cut short", "cut_short"},
      {"this recording parts ways", "parted"},
  };
  // The first entry whose words begin the refusal gives its kind. A refusal starting "its replay
  // failed" counts as "failed", and any sentence matching no entry counts as "other".
  for (const auto& [start, kind] : kKinds) {
    if (std::string_view(refusal).starts_with(start)) return kind;
  }
  return "other";
}

}  // namespace hall
