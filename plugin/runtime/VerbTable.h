// A namespace declared as a table. One row a verb: its plain entry (the
// document for esxcli) and its "cli" twin (the text for people), the usage
// id of each, the twin's usage line and the worker that serves both in the
// mode of the entry. The list it makes: every plain entry in row order,
// "help", then every twin in row order.
#pragma once

#include <cstddef>

#include "plugin/runtime/CmdProcessor.h"

// The worker of a verb, run in the output mode of the entry that asked.
typedef CmdStatus (MultipleCmdsProcessor::*CmdModeWorker)(CmdWords &words, int mode);
#define CMD_WORKER(member) static_cast<CmdModeWorker>(member)

struct VerbRow {
  const char *verb;            // the plain entry; the twin is "<verb>cli" unless named below
  const char *description;     // of both, unless the twin has its own
  const char *cliDescription;  // null: the plain one
  int usageId;                 // of the plain entry (it shows no usage text)
  int cliUsageId;              // of the twin
  const char *usageLine;       // what "<verb>cli ?" shows; null: no usage at all, "": only its trace
  const char *entry;           // the trace name of the plain entry ("CmdGet"); the twin's ends in "Cli"
  CmdModeWorker worker;
  const char *cliVerb = nullptr;  // the twin's own name, where it is not "<verb>cli"
};

struct VerbTable {
  const char *className;        // of the traces
  const char *modeName;         // of the help listing
  const char *helpDescription;  // of "help"
  int helpUsageId;
  const VerbRow *rows;
  size_t rowCount;
  bool usageTraced;  // whether a usage text is traced "<class>::Usage: Entered"
};

template <size_t N>
constexpr VerbTable MakeVerbTable(const char *className, const char *modeName, const char *helpDescription,
                                  int helpUsageId, const VerbRow (&rows)[N], bool usageTraced = true) {
  return VerbTable{className, modeName, helpDescription, helpUsageId, rows, N, usageTraced};
}

// "list of available commands": the usual text of "help".
extern const char kHelpDescription[];

// One entry of a table: a plain entry, a twin or "help". Its namespace owns
// it, as the verbs it creates.
class TableEntry : public CmdProcessor {
 public:
  TableEntry(MultipleCmdsProcessor *owner, const VerbTable &table, const VerbRow *row, bool cli);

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

// Fills the namespace's list from the table, once; the list.
std::vector<CmdProcessor *> *CmdsListFromTable(MultipleCmdsProcessor *ns, std::vector<CmdProcessor *> *&list,
                                               const VerbTable &table);
