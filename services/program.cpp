/*
 * Hands the program's end and its state reporter to the host, and returns the music, random
 * generator, open files and music texts to a fresh program's state.
 */
#include "services/program.hpp"

#include "host/pc/host.hpp"
#include "services/music.hpp"
#include "services/music_references.hpp"
#include "services/random.hpp"
#include "services/text_files.hpp"

namespace services {

void endProgram(int status) {
  host::exitProgram(status);
}

void resetProgramState() {
  musicState = MusicState{};
  randomState = RandomState{};
  dropOpenFiles();
  forgetMusicReferences();
}

void reportStateWith(std::function<std::string()> reporter) {
  host::setStateReporter(std::move(reporter));
}

}  // namespace services
