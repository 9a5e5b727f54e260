// A namespace declared as a table. One row a verb of the grammar
// (VerbGrammar.h): its plain entry (the document for esxcli) and its "cli"
// twin (the text for people), both named and described by the verb's
// grammar row, the twin's usage line and the worker that serves both in the
// mode of the entry. The list it makes: every plain entry in row order,
// "help", then every twin in row order; the usage ids number that list.
#pragma once

#include <cstddef>
#include <string>

#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/VerbGrammar.h"

// The worker of a verb, run in the output mode of the entry that asked.
typedef CmdStatus (MultipleCmdsProcessor::*CmdModeWorker)(CmdWords &words, int mode);
#define CMD_WORKER(member) static_cast<CmdModeWorker>(member)

struct VerbRow {
  const char *verb;   // the verb of the grammar in the table's namespace
  // What "<twin> ?" shows after "Usage: ", with "{verb}" standing for the
  // verb and "{<word>}" for the words of the verb's word of that name
  // ("{kind}": "MBI|BrdCfg|FWPreload|PEPCfg"); null: no usage at all, "":
  // only its trace.
  const char *usage;
  const char *entry;  // the trace name of the plain entry ("CmdGet"); the twin's ends in "Cli"
  CmdModeWorker worker;
};

struct VerbTable {
  const char *path;       // the namespace's path in the grammar ("port.hbaparams")
  const char *className;  // of the traces
  const char *modeName;   // of the help listing
  const VerbRow *rows;
  size_t rowCount;
  bool usageTraced;  // whether a usage text is traced "<class>::Usage: Entered"
  // The usage ids: the plain entries 0 to n-1 in row order, "help" n, the
  // twins n+1 to 2n, for n rows. A table of the older numbering numbers
  // only its first numberedRows rows so; the rows after them take the plain
  // ids of those again, in turn, and the twins follow "help" as ever.
  size_t numberedRows;
};

template <size_t N>
constexpr VerbTable MakeVerbTable(const char *path, const char *className, const char *modeName,
                                  const VerbRow (&rows)[N], bool usageTraced = true) {
  return VerbTable{path, className, modeName, rows, N, usageTraced, N};
}
// A table of the older numbering (see VerbTable::numberedRows).
template <size_t N>
constexpr VerbTable MakeOlderVerbTable(const char *path, const char *className, const char *modeName,
                                       const VerbRow (&rows)[N], size_t numberedRows) {
  return VerbTable{path, className, modeName, rows, N, true, numberedRows};
}

// The usage ids of a table: of row i's plain entry, of "help", of row i's twin.
int PlainUsageId(const VerbTable &table, size_t i);
int HelpUsageId(const VerbTable &table);
int TwinUsageId(const VerbTable &table, size_t i);
// The usage line of a row: "Usage: " and the row's usage with its verb and
// word lists put in, then "\r\n"; "" for a row without one.
std::string UsageLine(const VerbTable &table, const VerbRow &row);

// One entry of a table: a plain entry, a twin or "help". Its namespace owns
// it, as the verbs it creates.
class TableEntry : public CmdProcessor {
 public:
  // row and verb null for "help"; verb is the row's verb in the grammar.
  TableEntry(MultipleCmdsProcessor *owner, const VerbTable &table, const VerbRow *row, const grammar::Verb *verb,
             bool cli);

  // A verb traces "<class>::<entry>[Cli]: Entered" and runs its worker in
  // mode 1 (plain) or 2 (twin); "help" shows the help listing.
  CmdStatus Execute(CmdWords &words) override;
  // "help" and the twins with a usage line trace "<class>::Usage: Entered"
  // (where the table traces it) and show the listing (the help id) or the line of the twin of that id;
  // 2 for another id. The plain entries show nothing.
  CmdStatus ShowUsage(CmdWords &words, int usageId) override;

 private:
  const VerbTable &m_table;
  const VerbRow *m_row;  // null for "help"
  bool m_cli;
};

// A namespace node that never refuses a command, traced on construction and
// destruction with its class's own texts; its verbs come from the table.
class TableNamespace : public MultipleCmdsProcessor {
 public:
  TableNamespace(HBA_NAMESPACE_PARAMS, const char *constructorText, const char *destructorText,
                 const VerbTable *table = nullptr);
  ~TableNamespace() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }

 private:
  const char *m_destructorText;
};

// The namespace of a grammar path ("port.info"), made as a child of owner:
// its name, its option word ("-s") and its description are the grammar's.
std::string NamespaceName(const char *path);
std::string NamespaceOptionWord(const char *path);
std::string NamespaceDescription(const char *path);
template <typename Class>
Class *MakeNamespace(MultipleCmdsProcessor *owner, const char *path) {
  return new Class(owner, NamespaceName(path), NamespaceOptionWord(path), NamespaceDescription(path), 0, 0);
}

// Fills the namespace's list from the table, once; the list.
std::vector<CmdProcessor *> *CmdsListFromTable(MultipleCmdsProcessor *ns, std::vector<CmdProcessor *> *&list,
                                               const VerbTable &table);
