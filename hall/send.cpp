/*
 * Runs `send`: it reads a named recording, posts it to the hall's /api/games, prints the game's
 * link, then polls the game until its state is neither queued nor verifying. It prints the game's
 * place on the board or the reason it was refused. Every failure is told on standard error through
 * said and gives exit status 1, or 2 for a bad command line.
 */
#include "hall/send.hpp"

#include <httplib.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "host/pc/shown_text.hpp"
#include "host/sim/recording_link.hpp"
#include "host/sim/script.hpp"

namespace hall {
namespace {

using Json = nlohmann::json;

// How long a verdict is waited for: a queue of a busy hall, and the replay.
constexpr auto kMostWait = std::chrono::seconds(120);

// Writes the message with its control bytes shown and passes the status through, so callers can
// `return said(...)`.
int said(const std::string& what, int status) {
  std::cerr << "pelkaronde-hall: " << host::shownText(what) << "\n";
  return status;
}

// A missing field, or a value that is not an object (such as a failed parse), gives an empty
// string; a value that is not a string is given as its JSON text, so a rank or score prints as
// digits.
std::string field(const Json& j, const char* name) {
  const auto it = j.find(name);
  if (it == j.end()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// What an answer says, or the HTTP status when it says nothing readable.
std::string answerText(const httplib::Result& r) {
  if (!r) return "no answer (" + httplib::to_string(r.error()) + ")";
  const Json j = Json::parse(r->body, nullptr, false);
  if (j.is_object() && j.contains("error")) return field(j, "error");
  return "HTTP " + std::to_string(r->status);
}

}  // namespace

int sendCommand(int argc, char** argv) {
  std::string name;
  int i = 0;
  // --name is recognized only as the first two arguments; after it, exactly a URL and a FILE must
  // remain.
  if (argc >= 2 && std::string(argv[0]) == "--name") {
    name = argv[1];
    i = 2;
  }
  if (argc - i != 2) return said("send takes [--name NAME] URL FILE", 2);
  std::string url = argv[i];
  const std::string file = argv[i + 1];
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    return said("the hall's address begins with http:// or https://, not " + url, 2);
  }
  std::string bytes;
  try {
    bytes = host::sim::namedRecordingBytes(file);
  } catch (const std::exception& error) {
    return said(error.what(), 1);
  }

  httplib::Client client(url);
  client.set_connection_timeout(std::chrono::seconds(10));
  client.set_read_timeout(std::chrono::seconds(30));
  client.set_write_timeout(std::chrono::seconds(30));
  std::string path = "/api/games";
  if (!name.empty()) path += "?name=" + httplib::detail::encode_query_param(name);
  const auto sent = client.Post(path, bytes, "application/octet-stream");
  // The hall answers 200 for a game it already knew and 202 for a new one it queued; any other
  // answer is a failure.
  if (!sent || (sent->status != 200 && sent->status != 202)) {
    return said("the hall did not take the game: " + answerText(sent), 1);
  }
  const Json taken = Json::parse(sent->body, nullptr, false);
  const std::string id = field(taken, "id");
  // A game's id is the first 16 hex digits of its digest, so an id of any other length means the
  // answer was no game.
  if (id.size() != 16) return said("the hall answered with no game's id", 1);
  std::cout << "sent: " << url << "/g/" << id << "\n" << std::flush;

  const auto until = std::chrono::steady_clock::now() + kMostWait;
  Json state = taken;
  // The loop starts from the state in the POST answer: a known game may already be on the board or
  // refused, and then no GET is made.
  while (field(state, "state") == "queued" || field(state, "state") == "verifying") {
    if (std::chrono::steady_clock::now() > until) {
      return said("no verdict yet: ask again at " + url + "/api/games/" + id, 1);
    }
    // Asks every quarter second; the deadline is checked before each ask.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto asked = client.Get("/api/games/" + id);
    if (!asked || asked->status != 200) {
      return said("the hall did not say what became of it: " + answerText(asked), 1);
    }
    state = Json::parse(asked->body, nullptr, false);
  }
  if (field(state, "state") == "board") {
    std::cout << "on the board: rank " << field(state, "rank") << ", "
              << host::shownText(field(state, "name")) << ", score " << field(state, "score")
              << ", level " << field(state, "level") << "\n";
    return 0;
  }
  // Any other state ends with status 1 and the reason field, which is empty if absent.
  return said("refused: " + field(state, "reason"), 1);
}

}  // namespace hall
