// Lines of text, as the parsers of the library read them: every line of a
// file, a template, a configuration file or the keyboard is read here, each
// reader saying how it takes a line by its form (how much a line holds, what
// a longer one is, what a NUL byte is); what a line says (its comments, its
// carriage returns) is the parser's.
//
// A stream is read one character at a time (its own buffer aside), so that
// it stands right after the line given: its reader may go on with it as it
// likes. A LineReader reads ahead instead (of text in memory, or of a stream
// nothing else reads meanwhile), with the same answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace hbacore {

// What a reader does with a line longer than its room.
enum class LongLine : uint8_t {
  kSplit,   // its first room characters are one line, the rest the next (what fgets gives)
  kCut,     // its first room characters are the line; the rest of it is read and dropped
  kRefuse,  // kTooLong with its first room - 1 characters; the rest of it stays unread
};

// What a reader does with a NUL byte in a line.
enum class NulByte : uint8_t {
  kKeep,    // a character of the line as any other
  kRefuse,  // kNul; the rest of the line is read and dropped (the next read gives the next line)
};

struct LineForm {
  // The characters a line holds, its line feed among them (without room
  // for it a line of room characters is long; kSplit then gives the line
  // feed as a line of its own, as fgets does).
  size_t room;
  LongLine longLine;
  NulByte nul;
};

// The lines fgets gives into a buffer of size bytes: at most size - 1
// characters each, NUL bytes kept.
constexpr LineForm PiecesOf(size_t size) { return LineForm{size - 1, LongLine::kSplit, NulByte::kKeep}; }

// Whole lines, however long, NUL bytes kept (what getline gives).
constexpr LineForm kWholeLines{SIZE_MAX - 1, LongLine::kSplit, NulByte::kKeep};

enum class LineRead : uint8_t {
  kLine,     // a line (the last one of the input may lack its line feed)
  kEnd,      // the end of the input: no character left
  kTooLong,  // a line longer than the room (LongLine::kRefuse)
  kNul,      // a line holding a NUL byte (NulByte::kRefuse)
  kError,    // a read error (the characters read before it are in line)
};

// Reads the next line of f into line, which holds room + 1 bytes: the
// line's characters (its line feed, when it fits), then a zero. *length (when
// given) is the number of characters given; *content (when given) the
// number of characters of the whole line before its line feed, the ones
// dropped by kCut counted, but for the carriage returns that end it.
LineRead ReadTextLine(FILE *f, const LineForm &form, char *line, size_t *length = nullptr,
                      size_t *content = nullptr);
// The same into a text (as many characters as the room lets).
LineRead ReadTextLine(FILE *f, const LineForm &form, std::string &line, size_t *content = nullptr);

// The next piece of a line into a buffer, as fgets(line, N, f) reads it:
// false at the end of the input (or after a read error).
template <size_t N>
bool ReadLinePiece(FILE *f, char (&line)[N]) {
  return ReadTextLine(f, PiecesOf(N), line) == LineRead::kLine;
}

// The lines of a stream, or of text in memory, read ahead through a buffer
// of the reader's own: answers as ReadTextLine's. A stream read so may be
// read by nothing else meanwhile (the reader has taken its next bytes).
class LineReader {
 public:
  LineReader(FILE *f, const LineForm &form);
  LineReader(const char *text, size_t length, const LineForm &form);
  // As ReadTextLine, into line (room + 1 bytes); *length the characters
  // given.
  LineRead Next(char *line, size_t *length);

 private:
  bool Fill();       // false at the end of the input or after a read error
  void DropLine();   // reads to the end of the line
  FILE *f_ = nullptr;
  LineForm form_;
  std::unique_ptr<char[]> own_;
  const char *data_ = nullptr;
  size_t pos_ = 0, end_ = 0;
  bool error_ = false;
};

}  // namespace hbacore
