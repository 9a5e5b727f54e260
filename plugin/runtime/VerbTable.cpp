// The entries of a namespace declared as a table.
#include "plugin/runtime/VerbTable.h"

#include <string>

#include "plugin/runtime/ProgramBasics.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VexoTimer.h"

const char kHelpDescription[] = "list of available commands";

namespace {

std::string EntryName(const VerbRow *row, bool cli) {
  if (!row) return "help";
  if (!cli) return row->verb;
  return row->cliVerb ? std::string(row->cliVerb) : std::string(row->verb) + "cli";
}

std::string EntryDescription(const VerbTable &table, const VerbRow *row, bool cli) {
  if (!row) return table.helpDescription;
  return cli && row->cliDescription ? row->cliDescription : row->description;
}

int EntryUsageId(const VerbTable &table, const VerbRow *row, bool cli) {
  if (!row) return table.helpUsageId;
  return cli ? row->cliUsageId : row->usageId;
}

}  // namespace

TableEntry::TableEntry(MultipleCmdsProcessor *owner, const VerbTable &table, const VerbRow *row, bool cli)
    : CmdProcessor(owner, EntryName(row, cli), "", EntryDescription(table, row, cli), false,
                   EntryUsageId(table, row, cli), 0, nullptr, nullptr),
      m_table(table),
      m_row(row),
      m_cli(cli) {}

CmdStatus TableEntry::Execute(CmdWords &words) {
  MultipleCmdsProcessor *ns = GetOwner();
  if (!ns) return 1;
  if (!m_row) return ns->ShowHelpListing(m_table.modeName, words);
  TraceLogLevel(1, "%s::%s%s: Entered", m_table.className, m_row->entry, m_cli ? "Cli" : "");
  return (ns->*(m_row->worker))(words, m_cli ? OUTPUT_TEXT : OUTPUT_ESXCLI);
}

CmdStatus TableEntry::ShowUsage(CmdWords &, int usageId) {
  MultipleCmdsProcessor *ns = GetOwner();
  if (!ns || (m_row && (!m_cli || !m_row->usageLine))) return CMD_SUCCESS;
  if (m_table.usageTraced) TraceLogLevel(1, "%s::Usage: Entered", m_table.className);
  if (usageId == m_table.helpUsageId) {
    CmdWords none;
    return ns->ShowHelpListing(m_table.modeName, none);
  }
  for (size_t i = 0; i < m_table.rowCount; ++i) {
    const VerbRow &row = m_table.rows[i];
    if (row.cliUsageId != usageId || !row.usageLine || !row.usageLine[0]) continue;
    OutputText(OUT_LISTING, "%s", row.usageLine);
    return CMD_SUCCESS;
  }
  return CMD_NOTHING_DONE;
}

std::vector<CmdProcessor *> *CmdsListFromTable(MultipleCmdsProcessor *ns, std::vector<CmdProcessor *> *&list,
                                               const VerbTable &table) {
  if (list) return list;
  list = new std::vector<CmdProcessor *>();
  for (size_t i = 0; i < table.rowCount; ++i) list->push_back(new TableEntry(ns, table, &table.rows[i], false));
  list->push_back(new TableEntry(ns, table, nullptr, false));
  for (size_t i = 0; i < table.rowCount; ++i) list->push_back(new TableEntry(ns, table, &table.rows[i], true));
  return list;
}

void MultipleCmdsProcessor::UseVerbTable(const VerbTable &table) {
  m_verbTable = &table;
  m_fillFromTable = &CmdsListFromTable;
}

TableNamespace::TableNamespace(HBA_NAMESPACE_PARAMS, const char *constructorText, const char *destructorText,
                               const VerbTable *table)
    : MultipleCmdsProcessor(owner, name, optionWord, description, false, usageId, flags),
      m_destructorText(destructorText) {
  if (table) UseVerbTable(*table);
  FunctionTimer timer(constructorText);
}

TableNamespace::~TableNamespace() { FunctionTimer timer(m_destructorText); }
