// The rows of the command matrix: every namespace and verb of the program on
// the built-in fleet, as a user meets them on a fresh installation. The
// end-to-end matrix runs them and checks each outcome; scripts/bench counts
// the instructions of each (bench/matrix-rows prints them). Built from the
// C++ standard library and the fixture builders alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace matrix {

// One command of a matrix: its words after the program name, whether it
// answers in XML, the refusal it expects (null message: success), the
// sequence it runs in (the rows of one sequence run in order) and the board
// of the identifier it names ("" when it names none).
struct Row {
  std::vector<std::string> args;
  bool xml;
  const char *message;
  const char *reason;
  size_t lane = 0;
  const char *board = "";
  // A row of the play: the word it changed ("" where it left words out).
  std::string named = "";
};

// Each read verb and its text twin on every adapter, port, target and LUN,
// the help of every namespace and verb group and the lists; the reads of
// each board form a sequence of their own. A verb that writes a file is given
// a fresh path in the folder `files`.
std::vector<Row> ReadRows(const std::string &files);

// The changing verbs, each once, in an order in which each leaves the next a
// sensible state (a staged file before its set, for example), to run on a
// fresh copy of the built-in state; the images and tables they read are
// written into the folder `files` (which must exist).
std::vector<Row> ChangeRows(const std::string &files);

// The play of refused words: every row of both tables above (and the help of
// every namespace) again with words that name nothing or are not taken: an
// identifier in capitals, of no port, malformed or left out; each word after
// it, and one more, a word no verb takes; the words from each one on left
// out; each data rate and frame size on every port. Each row names the word
// it changed ("" where it left words out); it keeps its lane and expects
// nothing (the play looks at what it answers).
std::vector<Row> PlayRows(const std::string &files);

// Writes text to the file at path, replacing it.
void WriteFile(const std::string &path, const std::string &text);

}  // namespace matrix
