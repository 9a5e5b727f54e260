// Command nodes, namespaces and the search and run of a command.
#include "plugin/runtime/CmdProcessor.h"

#include "plugin/runtime/OptionWords.h"

// ---- CmdProcessor ----

CmdProcessor::CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                           const std::string &description, bool hidden, int usageId, uint32_t flags)
    : m_name(name),
      m_optionWord(optionWord),
      m_description(description),
      m_hidden(hidden),
      m_usageId(usageId),
      m_flags(flags),
      m_owner(owner) {}

CmdProcessor::CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                           const std::string &description, bool hidden, int usageId, uint32_t flags,
                           CmdCallback execute, CmdUsageCallback usage)
    : CmdProcessor(owner, name, optionWord, description, hidden, usageId, flags) {
  m_execute = execute;
  m_usage = usage;
  if (m_owner) {
    m_owner->AdoptVerb(this);
    m_adopted = true;
  }
}

CmdProcessor::CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                           const std::string &description, bool hidden, int usageId, uint32_t flags,
                           CmdCallback initialize, CmdCallback uninitialize, CmdCallback check, CmdCallback execute,
                           CmdUsageCallback usage, CmdCallback list)
    : CmdProcessor(owner, name, optionWord, description, hidden, usageId, flags) {
  m_initialize = initialize;
  m_uninitialize = uninitialize;
  m_check = check;
  m_execute = execute;
  m_usage = usage;
  m_list = list;
  if (m_owner) {
    m_owner->AdoptVerb(this);
    m_adopted = true;
  }
}

CmdProcessor::CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                           const std::string &description, int usageId, uint32_t flags, CmdCallback initialize,
                           CmdCallback uninitialize, CmdCallback check, CmdCallback execute, CmdUsageCallback usage,
                           CmdCallback list, CmdVisibilityCallback visibility)
    : CmdProcessor(owner, name, optionWord, description, false, usageId, flags, initialize, uninitialize, check,
                   execute, usage, list) {
  m_visibility = visibility;
}

CmdProcessor::~CmdProcessor() {
  if (m_adopted && m_owner) m_owner->ForgetVerb(this);
}

CmdStatus CmdProcessor::Call(CmdCallback cb, CmdWords &words, CmdStatus whenEmpty) {
  // A callback needs the namespace it belongs to.
  if (!cb || !m_owner) return whenEmpty;
  return (m_owner->*cb)(words);
}

MultipleCmdsProcessor *CmdProcessor::GetOwner() { return m_owner; }
CmdStatus CmdProcessor::Initialize(CmdWords &words) { return Call(m_initialize, words, CMD_SUCCESS); }
CmdStatus CmdProcessor::Uninitialize(CmdWords &words) { return Call(m_uninitialize, words, CMD_SUCCESS); }
CmdStatus CmdProcessor::Check(CmdWords &words) { return Call(m_check, words, CMD_SUCCESS); }
bool CmdProcessor::IsLeaf() { return true; }

bool CmdProcessor::IsHidden() {
  if (m_visibility && m_owner) {
    CmdWords out;
    return (m_owner->*m_visibility)(out) == 0;
  }
  return m_hidden;
}

std::string CmdProcessor::GetName() { return m_name; }
std::string CmdProcessor::GetOptionWord() { return m_optionWord; }
int CmdProcessor::GetUsageId() { return m_usageId; }
std::string CmdProcessor::GetDescription() { return m_description; }
uint32_t CmdProcessor::GetFlags() { return m_flags; }

CmdStatus CmdProcessor::ShowUsage(CmdWords &words, int usageId) {
  if (!m_usage || !m_owner) return CMD_SUCCESS;
  return (m_owner->*m_usage)(words, usageId);
}

CmdStatus CmdProcessor::Execute(CmdWords &words) { return Call(m_execute, words, 1); }
CmdStatus CmdProcessor::ListCommands(CmdWords &words) { return Call(m_list, words, 1); }

bool CmdProcessor::AllowedByFlags() {
  uint32_t flags = GetFlags();
  return flags == 0 || ((flags & kCmdFlagEngineering) && IsEngineeringMode());
}

// ---- MultipleCmdsProcessor ----

MultipleCmdsProcessor::MultipleCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name,
                                             const std::string &optionWord, const std::string &description,
                                             bool hidden, int usageId, uint32_t flags)
    : CmdProcessor(owner, name, optionWord, description, hidden, usageId, flags) {}

MultipleCmdsProcessor::~MultipleCmdsProcessor() {
  std::vector<CmdProcessor *> verbs;
  verbs.swap(m_ownedVerbs);
  for (CmdProcessor *verb : verbs) {
    verb->m_adopted = false;
    delete verb;
  }
  delete m_pCmdsList;
  m_pCmdsList = nullptr;
}

void MultipleCmdsProcessor::ForgetVerb(CmdProcessor *verb) {
  for (auto it = m_ownedVerbs.begin(); it != m_ownedVerbs.end(); ++it) {
    if (*it == verb) {
      m_ownedVerbs.erase(it);
      return;
    }
  }
}

std::vector<CmdProcessor *> *MultipleCmdsProcessor::GetCmdsList() {
  if (m_pCmdsList) return m_pCmdsList;
  if (m_verbTable && m_fillFromTable) return m_fillFromTable(this, m_pCmdsList, *m_verbTable);
  m_pCmdsList = new std::vector<CmdProcessor *>();
  return m_pCmdsList;
}

CmdProcessor *MultipleCmdsProcessor::FindCmd(MultipleCmdsProcessor *, CmdWords &words) {
  const bool pairMode = IsOneShotMode() || words.size() >= 2;
  std::vector<CmdProcessor *> *children = GetCmdsList();
  if (!children) return nullptr;
  for (CmdProcessor *child : *children) {
    if (!child) continue;
    if (child->Check(words) != 0) continue;
    const std::string name = child->GetName();
    const std::string option = child->GetOptionWord();
    const bool firstIsName = !words.empty() && CompareNoCase(words[0].c_str(), name.c_str()) == 0;
    if (!child->IsLeaf()) {
      MultipleCmdsProcessor *ns = static_cast<MultipleCmdsProcessor *>(child);
      if (pairMode && !option.empty()) {
        CmdWords copy = words;
        int pos = -1;
        if (FindWordPair(copy, option, name, &pos)) {
          words.erase(words.begin() + pos, words.begin() + pos + 2);
          CmdProcessor *found = ns->FindCmd(this, words);
          if (found) return found;
        }
      } else if (pairMode) {
        if (firstIsName) {
          words.erase(words.begin());
          CmdProcessor *found = ns->FindCmd(this, words);
          if (found) return found;
        }
      } else if (firstIsName) {
        words.erase(words.begin());
        return ns;
      }
      continue;
    }
    if (option.empty() || !pairMode) {
      if (firstIsName) {
        words.erase(words.begin());
        return child;
      }
      continue;
    }
    int pos = -1;
    if (FindWordPair(words, option, name, &pos)) {
      words.erase(words.begin() + pos, words.begin() + pos + 2);
      return child;
    }
  }
  return nullptr;
}

CmdStatus MultipleCmdsProcessor::ExecuteCmd(MultipleCmdsProcessor *, CmdProcessor *command, CmdWords &words) {
  if (!command) return CMD_UNKNOWN_COMMAND;
  if (command->Check(words) != 0) return CMD_UNKNOWN_COMMAND;
  CmdStatus r = command->Initialize(words);
  if (r != 0) {
    command->Uninitialize(words);
    return r;
  }
  if (!command->AllowedByFlags()) return command->Uninitialize(words);
  if (!words.empty() && words[0] == "?") {
    command->ShowUsage(words, command->GetUsageId());
    return command->Uninitialize(words);
  }
  optwords::BeginCommand(command->GetName());
  r = command->Execute(words);
  if (r == CMD_PARAM_ERROR || r == CMD_HELP_REQUESTED || r == CMD_INVALID_PARAM) {
    command->ShowUsage(words, command->GetUsageId());
    command->Uninitialize(words);
    return r;
  }
  CmdStatus u = command->Uninitialize(words);
  return r != 0 ? r : u;
}

void MultipleCmdsProcessor::ListLine(CmdProcessor *child) {
  OutputText(OUT_LISTING, "%-12s: ", child->GetName().c_str());
  OutputText(OUT_LISTING, "%s\r\n", child->GetDescription().c_str());
}

CmdStatus MultipleCmdsProcessor::ListCommands(CmdWords &words) {
  std::vector<CmdProcessor *> *children = GetCmdsList();
  if (!children) return CMD_SUCCESS;
  for (CmdProcessor *child : *children) {
    if (!child || child->Check(words) != 0 || child->IsHidden() || !child->AllowedByFlags()) continue;
    ListLine(child);
  }
  return CMD_SUCCESS;
}

CmdStatus MultipleCmdsProcessor::ShowHelpListing(const std::string &modeName, CmdWords &words) {
  OutputText(OUT_HELP_HEADER,
             "\r\nFollowing is the list of available commands in the %s command mode.\r\nFor detailed information "
             "of each command, please type 'command ?'\r\n",
             modeName.c_str());
  OutputText(OUT_HELP_BODY, "All commands are case insensitive.\r\n\r\n");
  std::vector<CmdProcessor *> *children = GetCmdsList();
  if (!children) return CMD_SUCCESS;
  for (CmdProcessor *child : *children) {
    if (!child || child->Check(words) != 0 || !child->AllowedByFlags()) continue;
    ListLine(child);
  }
  return CMD_SUCCESS;
}
