// Lines of text, by the form of their reader.
#include "core/LineReader.h"

#include <cstring>

namespace hbacore {

namespace {

// Where a line's characters go: a buffer of room + 1 bytes, or a text.
struct BufferSink {
  char *line;
  size_t n = 0;
  size_t size() const { return n; }
  void put(char c) { line[n++] = c; }
};
struct TextSink {
  std::string &line;
  size_t size() const { return line.size(); }
  void put(char c) { line.push_back(c); }
};

// The characters of a line before its line feed, and where the last one
// other than a carriage return ends.
struct Content {
  size_t total = 0, kept = 0;
  void count(int c) {
    ++total;
    if (c != '\r') kept = total;
  }
};

// Reads to the end of the line (its line feed, or the end of the input).
void DropRest(FILE *f) {
  int c;
  while ((c = getc_unlocked(f)) != EOF && c != '\n') {
  }
}

template <class Sink>
LineRead ReadWith(FILE *f, const LineForm &form, Sink &sink, Content &content) {
  bool any = false, dropping = false;
  for (;;) {
    if (!dropping && sink.size() == form.room) {
      // The room is full and the line goes on (its line feed would have
      // ended it).
      if (form.longLine == LongLine::kSplit) return LineRead::kLine;
      dropping = true;
    }
    const int c = getc_unlocked(f);
    if (c == EOF) {
      if (ferror(f)) return LineRead::kError;
      return any ? LineRead::kLine : LineRead::kEnd;
    }
    any = true;
    if (c == '\n') {
      if (!dropping) sink.put('\n');
      return LineRead::kLine;
    }
    if (c == 0 && form.nul == NulByte::kRefuse && !dropping) {
      // The rest of the line goes, so that the next read is the next line.
      DropRest(f);
      return LineRead::kNul;
    }
    content.count(c);
    if (form.longLine == LongLine::kRefuse && sink.size() + 1 == form.room) {
      // One more than the room: the character stays unread.
      ungetc(c, f);
      return LineRead::kTooLong;
    }
    if (!dropping) sink.put(static_cast<char>(c));
  }
}

}  // namespace

LineRead ReadTextLine(FILE *f, const LineForm &form, char *line, size_t *length, size_t *content) {
  BufferSink sink{line};
  Content counted;
  flockfile(f);
  const LineRead read = ReadWith(f, form, sink, counted);
  funlockfile(f);
  line[sink.n] = 0;
  if (length) *length = sink.n;
  if (content) *content = counted.kept;
  return read;
}

LineRead ReadTextLine(FILE *f, const LineForm &form, std::string &line, size_t *content) {
  line.clear();
  TextSink sink{line};
  Content counted;
  flockfile(f);
  const LineRead read = ReadWith(f, form, sink, counted);
  funlockfile(f);
  if (content) *content = counted.kept;
  return read;
}

namespace {
const size_t kReadAhead = 64 * 1024;
}

LineReader::LineReader(FILE *f, const LineForm &form)
    : f_(f), form_(form), own_(new char[kReadAhead]), data_(own_.get()) {}

LineReader::LineReader(const char *text, size_t length, const LineForm &form)
    : form_(form), data_(text), end_(text ? length : 0) {}

bool LineReader::Fill() {
  if (error_ || !f_) return false;
  const size_t n = fread(own_.get(), 1, kReadAhead, f_);
  if (n == 0) {
    error_ = ferror(f_) != 0;
    return false;
  }
  pos_ = 0;
  end_ = n;
  return true;
}

void LineReader::DropLine() {
  for (;;) {
    if (pos_ == end_ && !Fill()) return;
    const char *start = data_ + pos_;
    const char *nl = static_cast<const char *>(memchr(start, '\n', end_ - pos_));
    if (nl) {
      pos_ += static_cast<size_t>(nl - start) + 1;
      return;
    }
    pos_ = end_;
  }
}

LineRead LineReader::Next(char *line, size_t *length) {
  size_t n = 0;
  bool any = false;
  LineRead read = LineRead::kLine;
  for (;;) {
    if (n == form_.room) {
      // The room is full and the line goes on: with kCut the rest of it
      // goes.
      if (form_.longLine == LongLine::kCut) {
        DropLine();
        if (error_) read = LineRead::kError;
      }
      break;
    }
    if (pos_ == end_ && !Fill()) {
      read = error_ ? LineRead::kError : any ? LineRead::kLine : LineRead::kEnd;
      break;
    }
    any = true;
    const char *start = data_ + pos_;
    const size_t room = form_.room - n;
    // The characters this line may still take (a line feed there ends it).
    const size_t look = end_ - pos_ < room ? end_ - pos_ : room;
    const char *nl = static_cast<const char *>(memchr(start, '\n', look));
    const size_t span = nl ? static_cast<size_t>(nl - start) : look;
    if (form_.nul == NulByte::kRefuse) {
      if (const char *zero = static_cast<const char *>(memchr(start, 0, span))) {
        // The rest of the line goes, so that the next read is the next line.
        pos_ += static_cast<size_t>(zero - start) + 1;
        DropLine();
        read = LineRead::kNul;
        break;
      }
    }
    if (nl) {
      memcpy(line + n, start, span + 1);
      n += span + 1;
      pos_ += span + 1;
      break;
    }
    if (form_.longLine == LongLine::kRefuse && span == room) {
      // One more than the room: that character stays unread.
      memcpy(line + n, start, span - 1);
      n += span - 1;
      pos_ += span - 1;
      read = LineRead::kTooLong;
      break;
    }
    memcpy(line + n, start, span);
    n += span;
    pos_ += span;
  }
  line[n] = 0;
  *length = n;
  return read;
}

}  // namespace hbacore
