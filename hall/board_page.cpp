#include "hall/board_page.hpp"

#include <chrono>
#include <cstdio>

namespace hall {

// Replaces the five characters with meaning in HTML text and attributes; every other byte,
// multibyte UTF-8 included, passes through.
std::string escapedHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string nameAsTyped(std::string_view sent) {
  std::string name;
  for (const char c : sent) {
    if (name.size() == 3) break;
    if (c < 65 || c > 122) continue;
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name.empty() ? "???" : name;
}

std::string dayOf(std::int64_t seconds) {
  using namespace std::chrono;
  // Floors to the UTC day, so any second before midnight gives that day; 16 bytes hold a
  // four-digit year with room to spare.
  const year_month_day day(floor<days>(sys_seconds(std::chrono::seconds(seconds))));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

namespace {

constexpr const char* kStyle = R"(
body{font-family:system-ui,sans-serif;margin:0;background:#000;color:#fff}
main{max-width:40rem;margin:0 auto;padding:1rem}
h1{color:#5ff;font-size:1.4rem;margin:.5rem 0}
nav a,nav strong{margin-right:1rem}
a{color:#f5f}
table{width:100%;border-collapse:collapse;margin:1rem 0}
th,td{padding:.4rem .3rem;text-align:left;border-bottom:1px solid #333}
td.n{text-align:right;font-variant-numeric:tabular-nums}
.pages{display:flex;justify-content:space-between}
)";

std::string periodLink(Period shown, Period p, const char* label) {
  // The shown period is bold text, not a link, so the page never links to itself.
  if (shown == p) return std::string("<strong>") + label + "</strong>";
  return std::string("<a href=\"/board?period=") + periodName(p) + "\">" + label + "</a>";
}

}  // namespace

std::string boardHtml(const BoardPage& board, Period period, long long page, int perPage) {
  std::string html =
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      "<title>PELKARONDE hall of fame</title><style>";
  html += kStyle;
  html += "</style></head><body><main><h1>PELKARONDE hall of fame</h1><nav>";
  html += periodLink(period, Period::all, "All time");
  html += periodLink(period, Period::month, "This month");
  html += periodLink(period, Period::week, "This week");
  html += "<a href=\"/play/\">Play</a></nav>";
  if (board.entries.empty()) {
    html += "<p>No game is on the board yet.</p>";
  } else {
    html +=
        "<table><thead><tr><th>#</th><th>Name</th><th>Score</th><th>Level</th><th>Date</th>"
        "<th></th></tr></thead><tbody>";
    for (const BoardEntry& e : board.entries) {
      html += "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + escapedHtml(e.name) +
              "</td><td class=\"n\">" + std::to_string(e.score) + "</td><td class=\"n\">" +
              std::to_string(e.level) + "</td><td>" + dayOf(e.sentAt) + "</td><td><a href=\"/g/" +
              escapedHtml(e.id) + "\">Watch</a></td></tr>";
    }
    html += "</tbody></table>";
  }
  // Ceiling division: 45 entries at 20 per page give 3 pages, and an empty board gives 0, which
  // hides the page count.
  const long long pages = (board.total + perPage - 1) / perPage;
  html += "<div class=\"pages\"><span>";
  // The ampersand is written as &amp; because it sits inside an href attribute.
  const std::string base = std::string("/board?period=") + periodName(period) + "&amp;page=";
  // Better leads to lower page numbers, which hold the higher ranks.
  if (page > 1) html += "<a href=\"" + base + std::to_string(page - 1) + "\">Better</a>";
  html += "</span><span>";
  if (pages > 0) html += "Page " + std::to_string(page) + " of " + std::to_string(pages);
  html += "</span><span>";
  // Next shows only while a later page exists; page counts from 1 here, while Board::page's first
  // counts from 0.
  if (page < pages) html += "<a href=\"" + base + std::to_string(page + 1) + "\">Next</a>";
  html += "</span></div></main></body></html>\n";
  return html;
}

}  // namespace hall
