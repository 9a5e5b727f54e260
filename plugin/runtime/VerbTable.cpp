// The entries of a namespace declared as a table.
#include "plugin/runtime/VerbTable.h"

#include <cstring>
#include <string>

#include "plugin/runtime/ProgramBasics.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

std::string TwinName(const grammar::Verb &v) {
  return v.cliVerb ? std::string(v.cliVerb) : std::string(v.verb) + "cli";
}

std::string EntryName(const grammar::Verb *verb, bool cli) {
  if (!verb) return "help";
  return cli ? TwinName(*verb) : verb->verb;
}

std::string EntryDescription(const VerbTable &table, const grammar::Verb *verb, bool cli) {
  if (!verb) {
    const grammar::Namespace *ns = grammar::FindNamespace(table.path);
    return ns ? ns->helpDescription : "";
  }
  return cli && verb->cliDescription ? verb->cliDescription : verb->description;
}

int EntryUsageId(const VerbTable &table, const VerbRow *row, bool cli) {
  if (!row) return HelpUsageId(table);
  const size_t i = static_cast<size_t>(row - table.rows);
  return cli ? TwinUsageId(table, i) : PlainUsageId(table, i);
}

}  // namespace

int PlainUsageId(const VerbTable &table, size_t i) { return static_cast<int>(i % table.numberedRows); }
int HelpUsageId(const VerbTable &table) { return static_cast<int>(table.numberedRows); }
int TwinUsageId(const VerbTable &table, size_t i) { return static_cast<int>(table.numberedRows + 1 + i); }

std::string UsageLine(const VerbTable &table, const VerbRow &row) {
  if (!row.usage || !row.usage[0]) return "";
  const grammar::Verb &verb = grammar::VerbOf(table.path, row.verb);
  std::string line = "Usage: ";
  for (const char *at = row.usage; *at;) {
    const char *open = strchr(at, '{');
    const char *close = open ? strchr(open, '}') : nullptr;
    if (!close) {
      line += at;
      break;
    }
    line.append(at, open);
    const std::string name(open + 1, close);
    if (name == "verb") {
      line += verb.verb;
    } else {
      const grammar::Param *p = grammar::FindParam(verb, name.c_str());
      line += p && p->words ? p->words : "";
    }
    at = close + 1;
  }
  return line + "\r\n";
}

std::string NamespaceName(const char *path) { return grammar::NamespaceLastName(path); }

std::string NamespaceOptionWord(const char *path) { return grammar::NamespaceOption(path); }

std::string NamespaceDescription(const char *path) {
  const grammar::Namespace *ns = grammar::FindNamespace(path);
  return ns ? ns->description : "";
}

TableEntry::TableEntry(MultipleCmdsProcessor *owner, const VerbTable &table, const VerbRow *row,
                       const grammar::Verb *verb, bool cli)
    : CmdProcessor(owner, EntryName(verb, cli), "", EntryDescription(table, verb, cli), false,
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
  if (!ns || (m_row && (!m_cli || !m_row->usage))) return CMD_SUCCESS;
  if (m_table.usageTraced) TraceLogLevel(1, "%s::Usage: Entered", m_table.className);
  if (usageId == HelpUsageId(m_table)) {
    CmdWords none;
    return ns->ShowHelpListing(m_table.modeName, none);
  }
  for (size_t i = 0; i < m_table.rowCount; ++i) {
    const VerbRow &row = m_table.rows[i];
    if (TwinUsageId(m_table, i) != usageId || !row.usage || !row.usage[0]) continue;
    OutputText(OUT_LISTING, "%s", UsageLine(m_table, row).c_str());
    return CMD_SUCCESS;
  }
  return CMD_NOTHING_DONE;
}

std::vector<CmdProcessor *> *CmdsListFromTable(MultipleCmdsProcessor *ns, std::vector<CmdProcessor *> *&list,
                                               const VerbTable &table) {
  if (list) return list;
  list = new std::vector<CmdProcessor *>();
  std::vector<const grammar::Verb *> verbs;
  for (size_t i = 0; i < table.rowCount; ++i) verbs.push_back(&grammar::VerbOf(table.path, table.rows[i].verb));
  for (size_t i = 0; i < table.rowCount; ++i)
    list->push_back(new TableEntry(ns, table, &table.rows[i], verbs[i], false));
  list->push_back(new TableEntry(ns, table, nullptr, nullptr, false));
  for (size_t i = 0; i < table.rowCount; ++i)
    list->push_back(new TableEntry(ns, table, &table.rows[i], verbs[i], true));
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
