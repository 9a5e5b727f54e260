// The tree of command processors: namespaces (MultipleCmdsProcessor) hold
// verbs (CmdProcessor) and sub-namespaces; the words of a request name a verb
// through namespace word pairs, and the verb runs under a fixed protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/runtime/CmdStatus.h"
#include "plugin/runtime/ProgramBasics.h"
#include "plugin/runtime/Serializer.h"

class MultipleCmdsProcessor;
struct VerbTable;

// Callbacks run as members of the namespace that created the node; a
// namespace class registers its own members with CMD_CALLBACK(...).
typedef CmdStatus (MultipleCmdsProcessor::*CmdCallback)(CmdWords &words);
typedef CmdStatus (MultipleCmdsProcessor::*CmdUsageCallback)(CmdWords &words, int usageId);
typedef int (MultipleCmdsProcessor::*CmdVisibilityCallback)(CmdWords &out);

#define CMD_CALLBACK(member) static_cast<CmdCallback>(member)
#define CMD_USAGE_CALLBACK(member) static_cast<CmdUsageCallback>(member)
#define CMD_VISIBILITY_CALLBACK(member) static_cast<CmdVisibilityCallback>(member)

// Flags of a node.
constexpr uint32_t kCmdFlagEngineering = 0x02;

class CmdProcessor : public Serializer {
 public:
  // Form 1: every callback empty.
  CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
               const std::string &description, bool hidden, int usageId, uint32_t flags);
  // Form 2: a verb with its work and its usage text.
  CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
               const std::string &description, bool hidden, int usageId, uint32_t flags, CmdCallback execute,
               CmdUsageCallback usage);
  // Form 3: a node with hooks.
  CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
               const std::string &description, bool hidden, int usageId, uint32_t flags, CmdCallback initialize,
               CmdCallback uninitialize, CmdCallback check, CmdCallback execute, CmdUsageCallback usage,
               CmdCallback list);
  // Form 4: every callback, never hidden by its field.
  CmdProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
               const std::string &description, int usageId, uint32_t flags, CmdCallback initialize,
               CmdCallback uninitialize, CmdCallback check, CmdCallback execute, CmdUsageCallback usage,
               CmdCallback list, CmdVisibilityCallback visibility);
  // A verb leaves its namespace's care when it is destroyed first.
  ~CmdProcessor() override;

  virtual MultipleCmdsProcessor *GetOwner();
  virtual CmdStatus Initialize(CmdWords &words);
  virtual CmdStatus Uninitialize(CmdWords &words);
  virtual CmdStatus Check(CmdWords &words);
  virtual bool IsLeaf();
  virtual bool IsHidden();
  virtual std::string GetName();
  virtual std::string GetOptionWord();
  virtual int GetUsageId();
  virtual std::string GetDescription();
  virtual uint32_t GetFlags();
  virtual CmdStatus ShowUsage(CmdWords &words, int usageId);
  virtual CmdStatus Execute(CmdWords &words);
  virtual CmdStatus ListCommands(CmdWords &words);

  // True when the node may run: no flags, or engineering-only in
  // engineering mode.
  bool AllowedByFlags();

 private:
  friend class MultipleCmdsProcessor;
  CmdStatus Call(CmdCallback cb, CmdWords &words, CmdStatus whenEmpty);

  std::string m_name;
  std::string m_optionWord;
  std::string m_description;
  bool m_hidden;
  int m_usageId;
  uint32_t m_flags;
  CmdCallback m_initialize = nullptr;
  CmdCallback m_uninitialize = nullptr;
  CmdCallback m_check = nullptr;
  CmdCallback m_execute = nullptr;
  CmdUsageCallback m_usage = nullptr;
  CmdCallback m_list = nullptr;
  CmdVisibilityCallback m_visibility = nullptr;
  MultipleCmdsProcessor *m_owner;
  bool m_adopted = false;
};

class MultipleCmdsProcessor : public CmdProcessor {
 public:
  MultipleCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord,
                        const std::string &description, bool hidden, int usageId, uint32_t flags);
  // Destroys the verbs created for it (forms 2 to 4) and the child list;
  // sub-namespaces belong to the class that created them.
  ~MultipleCmdsProcessor() override;

  bool IsLeaf() override { return false; }
  CmdStatus ShowUsage(CmdWords &, int) override { return CMD_NOTHING_DONE; }
  CmdStatus Execute(CmdWords &) override { return CMD_NOTHING_DONE; }
  CmdStatus ListCommands(CmdWords &words) override;

  // The children: verbs first, then sub-namespaces, in search order. A
  // namespace declared by a verb table gets the table's entries.
  virtual std::vector<CmdProcessor *> *GetCmdsList();
  // Runs a found command under the execution protocol.
  virtual CmdStatus ExecuteCmd(MultipleCmdsProcessor *caller, CmdProcessor *command, CmdWords &words);
  // The command the words name, or null; consumed words are removed.
  virtual CmdProcessor *FindCmd(MultipleCmdsProcessor *caller, CmdWords &words);

 protected:
  // The help listing of a namespace class: the header naming its mode, then
  // every child the check and engineering filters allow (hidden ones too).
  CmdStatus ShowHelpListing(const std::string &modeName, CmdWords &words);
  // One listing line: "%-12s: " and "%s\r\n" at level 15.
  static void ListLine(CmdProcessor *child);

  // The verb table of the namespace, set by its constructor: the table's
  // unit (VerbTable.cpp) defines it, and GetCmdsList fills the list from
  // the table through the filler it leaves here.
  void UseVerbTable(const VerbTable &table);

  std::vector<CmdProcessor *> *m_pCmdsList = nullptr;

 private:
  friend class CmdProcessor;
  friend class TableEntry;
  typedef std::vector<CmdProcessor *> *(*TableListFiller)(MultipleCmdsProcessor *ns,
                                                          std::vector<CmdProcessor *> *&list,
                                                          const VerbTable &table);
  const VerbTable *m_verbTable = nullptr;
  TableListFiller m_fillFromTable = nullptr;
  void AdoptVerb(CmdProcessor *verb) { m_ownedVerbs.push_back(verb); }
  void ForgetVerb(CmdProcessor *verb);
  std::vector<CmdProcessor *> m_ownedVerbs;
};

// The constructor parameters every namespace class takes and their
// forwarding to its base, and the constructor and destructor texts of its
// traces.
#define HBA_NAMESPACE_PARAMS                                                            \
  MultipleCmdsProcessor *owner, const std::string &name, const std::string &optionWord, \
      const std::string &description, int usageId, uint32_t flags
#define HBA_NAMESPACE_ARGS owner, name, optionWord, description, usageId, flags
#define HBA_CONSTRUCTOR_TEXTS(Class) #Class "::" #Class "()", #Class "::~" #Class "()"
