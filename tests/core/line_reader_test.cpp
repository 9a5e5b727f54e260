// The one line reader of the parsers: each form gives the lines its readers
// gave before (fgets into a buffer, a cut line whose rest is dropped, a long
// line skipped whole, a long line or a NUL byte refused), from a stream read
// a character at a time and from one read ahead, with the stream left where
// the line ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/LineReader.h"

namespace {

using hbacore::LineForm;
using hbacore::LineRead;
using hbacore::LongLine;
using hbacore::NulByte;

FILE *Open(const std::string &input) {
  // fmemopen wants at least one byte; an empty input is a file of none.
  FILE *f = input.empty() ? tmpfile() : fmemopen(const_cast<char *>(input.data()), input.size(), "r");
  EXPECT_NE(f, nullptr);
  return f;
}

struct Got {
  LineRead read;
  std::string text;
  size_t content;
  long at;  // where the stream stands after the read
  bool operator==(const Got &o) const {
    return read == o.read && text == o.text && content == o.content && at == o.at;
  }
};

std::ostream &operator<<(std::ostream &out, const Got &g) {
  return out << static_cast<int>(g.read) << " \"" << g.text << "\" content " << g.content << " at " << g.at;
}

// Reads every line of the input with the form.
std::vector<Got> Lines(const std::string &input, const LineForm &form) {
  std::vector<Got> got;
  FILE *f = Open(input);
  std::vector<char> line(form.room + 1);
  for (int n = 0; n < 100000; ++n) {
    size_t length = 0, content = 0;
    const LineRead r = hbacore::ReadTextLine(f, form, line.data(), &length, &content);
    EXPECT_EQ(line[length], 0);
    got.push_back({r, std::string(line.data(), length), content, ftell(f)});
    if (r == LineRead::kEnd || r == LineRead::kError) break;
  }
  fclose(f);
  return got;
}

const std::vector<std::string> &Inputs() {
  static const std::vector<std::string> inputs = {
      "",
      "\n",
      "one\r\ntwo\r\n",
      "no final line feed",
      "a\r\r\n\r\nb\rc\r",
      std::string(9, 'a') + "\n" + std::string(10, 'b') + "\n" + std::string(11, 'c') + "\nshort\n",
      std::string(10, 'd') + "\r\r\r\n" + std::string(10, 'e'),
      std::string("before\nwith a \0 NUL byte\nafter\n", 31),
      std::string("\0\n\0", 3),
      std::string(9, 'f') + std::string("\0", 1) + "x\n",
      // Lines across the read-ahead's refills.
      std::string(64 * 1024 - 3, 'x') + "\nshort\n" + std::string(70, 'y') + "\n",
      std::string(64 * 1024 - 50, '\n') + std::string(120, 'z') + "\n",
  };
  return inputs;
}

// What each reader gave before, over a stream: the oracle of each form.
Got Fgets(FILE *f, size_t size) {
  // The inputs hold no '#': the last byte fgets wrote is its terminator.
  std::vector<char> buf(size, '#');
  if (!fgets(buf.data(), static_cast<int>(size), f)) return {LineRead::kEnd, "", 0, ftell(f)};
  size_t n = size - 1;
  while (n > 0 && buf[n] == '#') --n;
  std::string text(buf.data(), n);
  size_t content = 0;
  for (size_t i = 0; i < text.size() && text[i] != '\n'; ++i)
    if (text[i] != '\r') content = i + 1;
  return {LineRead::kLine, text, content, ftell(f)};
}

// The NVRAM files' reader: at most cap - 1 characters kept, the rest of the
// line read; the length without the carriage returns ending it.
Got CutLine(FILE *f, size_t cap) {
  std::string buf;
  size_t total = 0, content = 0;
  int c;
  bool any = false;
  while ((c = getc(f)) != EOF) {
    any = true;
    if (buf.size() + 1 < cap) buf.push_back(static_cast<char>(c));
    if (c == '\n') break;
    ++total;
    content = c == '\r' ? content : total;
  }
  return {any ? LineRead::kLine : LineRead::kEnd, buf, content, ftell(f)};
}

// The template reader: at most max characters before the line feed, -1
// (the rest unread) past them, -2 (the rest skipped) for a NUL byte.
Got RefuseLong(FILE *f, size_t max) {
  std::string out;
  size_t total = 0, content = 0;
  for (;;) {
    int c = getc(f);
    if (c == EOF) return {out.empty() ? LineRead::kEnd : LineRead::kLine, out, content, ftell(f)};
    if (c == 0) {
      while ((c = getc(f)) != EOF && c != '\n') {
      }
      return {LineRead::kNul, "", 0, ftell(f)};
    }
    if (c == '\n') {
      out.push_back('\n');
      return {LineRead::kLine, out, content, ftell(f)};
    }
    ++total;
    if (c != '\r') content = total;
    if (out.size() >= max) {
      ungetc(c, f);
      return {LineRead::kTooLong, out, content, ftell(f)};
    }
    out.push_back(static_cast<char>(c));
  }
}

std::vector<Got> OracleLines(const std::string &input, const std::function<Got(FILE *)> &read) {
  std::vector<Got> got;
  FILE *f = Open(input);
  for (int n = 0; n < 100000; ++n) {
    got.push_back(read(f));
    if (got.back().read == LineRead::kEnd) break;
  }
  fclose(f);
  return got;
}

TEST(LineReader, EachFormReadsAsItsReaderDid) {
  for (size_t room : {2u, 5u, 10u, 11u, 12u, 100u}) {
    for (size_t i = 0; i < Inputs().size(); ++i) {
      const std::string &input = Inputs()[i];
      const std::string where = "input " + std::to_string(i) + ", room " + std::to_string(room);
      EXPECT_EQ(Lines(input, hbacore::PiecesOf(room + 1)),
                OracleLines(input, [&](FILE *f) { return Fgets(f, room + 1); }))
          << where;
      EXPECT_EQ(Lines(input, {room, LongLine::kCut, NulByte::kKeep}),
                OracleLines(input, [&](FILE *f) { return CutLine(f, room + 1); }))
          << where;
      // After a refusal both go on with the rest of the line.
      std::vector<Got> refused = Lines(input, {room, LongLine::kRefuse, NulByte::kRefuse});
      std::vector<Got> before = OracleLines(input, [&](FILE *f) { return RefuseLong(f, room - 1); });
      for (Got &g : refused) {
        if (g.read != LineRead::kNul) continue;
        g.text.clear();
        g.content = 0;
      }
      EXPECT_EQ(refused, before) << where;
    }
  }
}

// A text reads as a buffer does; whole lines are as getline gives them.
TEST(LineReader, TextsAndWholeLines) {
  for (const std::string &input : Inputs()) {
    for (const LineForm form : {LineForm{12, LongLine::kRefuse, NulByte::kRefuse}, hbacore::PiecesOf(12),
                                LineForm{11, LongLine::kCut, NulByte::kKeep}}) {
      FILE *a = Open(input);
      FILE *b = Open(input);
      for (int n = 0; n < 100000; ++n) {
        char buffer[13];
        size_t length = 0, content = 0, textContent = 0;
        const LineRead r = hbacore::ReadTextLine(a, form, buffer, &length, &content);
        std::string text = "old";
        ASSERT_EQ(hbacore::ReadTextLine(b, form, text, &textContent), r);
        if (r != LineRead::kNul) {
          EXPECT_EQ(text, std::string(buffer, length));
        }
        EXPECT_EQ(textContent, content);
        EXPECT_EQ(ftell(a), ftell(b));
        if (r == LineRead::kEnd) break;
      }
      fclose(a);
      fclose(b);
    }
    FILE *a = Open(input);
    FILE *b = Open(input);
    char *buf = nullptr;
    size_t cap = 0;
    for (;;) {
      const ssize_t n = getline(&buf, &cap, a);
      std::string line = "old";
      const LineRead r = hbacore::ReadTextLine(b, hbacore::kWholeLines, line);
      if (n < 0) {
        EXPECT_EQ(r, LineRead::kEnd);
        break;
      }
      EXPECT_EQ(r, LineRead::kLine);
      EXPECT_EQ(line, std::string(buf, static_cast<size_t>(n)));
      EXPECT_EQ(ftell(a), ftell(b));
    }
    free(buf);
    fclose(a);
    fclose(b);
  }
}

// Read ahead, a stream or a text in memory gives the lines, the characters
// and the refusals of a stream read a character at a time.
TEST(LineReader, ReadAheadAnswersAsTheStreamDoes) {
  for (const LineForm form : {LineForm{100, LongLine::kRefuse, NulByte::kRefuse}, hbacore::PiecesOf(12),
                              LineForm{11, LongLine::kCut, NulByte::kKeep},
                              LineForm{11, LongLine::kSplit, NulByte::kRefuse}}) {
    for (size_t i = 0; i < Inputs().size(); ++i) {
      const std::string &input = Inputs()[i];
      FILE *a = Open(input);
      FILE *b = Open(input);
      hbacore::LineReader stream(b, form);
      hbacore::LineReader text(input.data(), input.size(), form);
      std::vector<char> expected(form.room + 1), got(form.room + 1), inText(form.room + 1);
      for (int line = 0; line < 100000; ++line) {
        size_t length = 0, n = 99999, m = 99999;
        const LineRead r = hbacore::ReadTextLine(a, form, expected.data(), &length);
        const std::string where = "input " + std::to_string(i) + " line " + std::to_string(line);
        ASSERT_EQ(stream.Next(got.data(), &n), r) << where;
        ASSERT_EQ(text.Next(inText.data(), &m), r) << where;
        if (r == LineRead::kLine || r == LineRead::kTooLong) {
          EXPECT_EQ(std::string(got.data(), n), std::string(expected.data(), length)) << where;
          EXPECT_EQ(std::string(inText.data(), m), std::string(expected.data(), length)) << where;
        }
        EXPECT_EQ(got[n], 0);
        if (r == LineRead::kEnd || r == LineRead::kError) break;
      }
      fclose(a);
      fclose(b);
    }
  }
}

}  // namespace
