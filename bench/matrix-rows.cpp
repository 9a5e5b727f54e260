// Prints the rows of the end-to-end command matrix
// (tests/e2e/command_matrix_rows.h) for scripts/bench, one line a row, its
// fields separated by tabs: the table ("reads" or "changes"), the row's
// sequence, the board it names ("-" for none), the verb (the words without
// the namespace options, identifiers, WWNs and file paths), then the words
// after the program name. The images and tables the changing rows read are
// written into FILES (a folder that exists) first.
//
//   matrix-rows FILES
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/command_matrix_rows.h"

namespace {

bool Named(const std::string &word) {
  return word.rfind("Adapter_", 0) == 0 || word.rfind("FC_", 0) == 0 || word.find(':') != std::string::npos ||
         word.rfind('/', 0) == 0;
}

std::string Verb(const std::vector<std::string> &args) {
  std::string verb;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &w = args[i];
    if ((i == 0 && w == "-t") || (i == 2 && (w == "-s" || w == "-v")) || Named(w)) continue;
    verb += (verb.empty() ? "" : " ") + w;
  }
  return verb;
}

void Print(const char *table, const std::vector<matrix::Row> &rows) {
  for (const matrix::Row &r : rows) {
    printf("%s\t%zu\t%s\t%s", table, r.lane, r.board[0] ? r.board : "-", Verb(r.args).c_str());
    for (const std::string &w : r.args) printf("\t%s", w.c_str());
    printf("\n");
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILES\n", argv[0]);
    return 2;
  }
  const std::string files = argv[1];
  Print("reads", matrix::ReadRows(files));
  Print("changes", matrix::ChangeRows(files));
  return 0;
}
