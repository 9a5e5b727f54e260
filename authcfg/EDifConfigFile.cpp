// Reader, writer and debug display of "auth-els.conf".
//
// The reader turns every line into nodes: group headers, brace lines,
// members (name = value) and comment lines, each with the group number of
// the section it stands in. The writer puts one node per line back in the
// file's canonical layout, so that a file in that layout reads and writes
// back unchanged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "authcfg/EDifConfig.h"
#include "core/AtomicFile.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/LineReader.h"

namespace {

// Parser state. It is reset at the start of every file, so that the group of
// leading comment lines does not depend on what was read before.
struct ParserState {
  int16_t group = 0;
  int16_t kind = 0;
  uint8_t pendingMode = 0;
  int16_t counter = 0;
  int leftBraces = 0;
  int rightBraces = 0;
};
ParserState gState;

bool eq(const char *a, const char *b) { return a && b && strcasecmp(a, b) == 0; }

// True when the text holds the member word shared_secret (not only a group
// name such as shared_secret_1): such a line may carry the secret.
bool holdsSecret(const char *s) {
  for (const char *p = s ? strstr(s, "shared_secret") : nullptr; p; p = strstr(p + 1, "shared_secret"))
    if (p[13] != '_') return true;
  return false;
}

// Members whose values are words by nature: a run of digits stays text.
bool textOnlyMember(const char *name) {
  return eq(name, "wwpn") || eq(name, "wwpn_separator") || eq(name, "shared_secret") ||
         eq(name, "esp_proposal") || eq(name, "ike_proposal") || eq(name, "load") || eq(name, "vmware");
}

// The decimal value of a word of digits and white space, when writing it
// back as "%d" gives the same digits; false for values that would change
// (leading zeros, more than 31 bits), which stay text.
bool canonicalInteger(const char *word, int32_t *out) {
  std::string digits;
  for (const char *p = word; *p; ++p)
    if (!isspace(static_cast<unsigned char>(*p))) digits += *p;
  if (digits.empty() || digits.size() > 10) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  long long v = strtoll(digits.c_str(), nullptr, 10);
  if (v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

void appendNode(EDifConfigNode **list, const char *name, int16_t group, int16_t kind) {
  if (configAdd(list, name, group, kind, gState.counter)) ++gState.counter;
}

void appendComment(EDifConfigNode **list, const char *line) {
  const char *p = line;
  while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
  appendNode(list, p, gState.group, EDIF_KIND_COMMENT);
  gState.kind = EDIF_KIND_COMMENT;
}

void closingBrace(int16_t *nodeGroup) {
  int16_t g = gState.group;
  switch (g) {
    case 1: *nodeGroup = 1; break;
    case 3:
      *nodeGroup = (gState.leftBraces - gState.rightBraces >= 2) ? 3 : 2;
      gState.group = *nodeGroup;
      break;
    case 4: *nodeGroup = 4; gState.group = 1; break;
    case 5: *nodeGroup = 5; gState.group = 4; break;
    case 6: *nodeGroup = 6; gState.group = 1; break;
    case 7: *nodeGroup = 7; gState.group = 6; break;
    case 8: *nodeGroup = 8; gState.group = 1; break;
    case 9: *nodeGroup = 9; gState.group = 1; break;
    default:
      // A brace that closes the outermost group closes auth-els, also when
      // disabled_remotes was the last section before it.
      if (g != 0 && gState.leftBraces - gState.rightBraces <= 0) {
        *nodeGroup = 1;
        gState.group = 1;
      } else {
        *nodeGroup = g;
      }
      break;
  }
}

// A header or member node named by the word; the word becomes the current
// member name.
void namedNode(EDifConfigNode **list, const char *word, int16_t group, int16_t kind, std::string &member) {
  appendNode(list, word, group, kind);
  gState.kind = kind;
  member.assign(word, strnlen(word, 255));
}

// One word of the line. Returns false when the line ends here.
bool parseWord(EDifConfigNode **list, const char *line, char *word, bool commented, std::string &member) {
  // Blanks and tabs around a word are no part of it: "load\t= yes" reads
  // like "load = yes".
  CoreTrim(word);
  if (CoreIsEmptyStr(word)) return false;
  if (CoreIsAuthElsGroupStr(word)) {
    gState.group = 1;
    namedNode(list, word, 1, EDIF_KIND_GROUP, member);
  } else if (CoreIsAuthElsMemberGroupStr(word)) {
    if (commented) {
      appendComment(list, line);
      return false;
    }
    gState.group = 1;
    namedNode(list, word, 1, EDIF_KIND_STRING, member);
  } else if (CoreIsDisabledRemotesGroupStr(word)) {
    gState.group = 2;
    namedNode(list, word, 2, EDIF_KIND_GROUP, member);
  } else if (CoreIsRekeyConfigGroupStr(word)) {
    gState.group = 4;
    namedNode(list, word, 4, EDIF_KIND_GROUP, member);
  } else if (CoreIsRemoteMemberGroupStr(word)) {
    gState.group = 3;
    namedNode(list, word, 3, EDIF_KIND_GROUP, member);
  } else if (CoreIsRekeyMemberGroupStr(word)) {
    if (commented) {
      appendComment(list, line);
      return false;
    }
    gState.group = 5;
    namedNode(list, word, 5, EDIF_KIND_GROUP, member);
  } else if (CoreIsDisabledRemoteGroupMemberStr(word)) {
    gState.group = 3;
    namedNode(list, word, 3, EDIF_KIND_STRING, member);
    gState.pendingMode = commented ? EDIF_MODE_DISABLED : EDIF_MODE_ACTIVE;
  } else if (CoreIsRekeyConfigGroupMemberStr(word)) {
    gState.group = 5;
    namedNode(list, word, 5, EDIF_KIND_STRING, member);
    gState.pendingMode = commented ? EDIF_MODE_DISABLED : EDIF_MODE_ACTIVE;
  } else if (CoreIsSharedSecretConfigGroupStr(word)) {
    gState.group = 6;
    namedNode(list, word, 6, EDIF_KIND_GROUP, member);
  } else if (CoreIsSharedSecretGroupStr(word)) {
    gState.group = 7;
    namedNode(list, word, 7, EDIF_KIND_GROUP, member);
  } else if (CoreIsSharedSecretGroupMemberStr(word)) {
    if (commented) {
      appendComment(list, line);
      return false;
    }
    gState.group = 7;
    namedNode(list, word, 7, EDIF_KIND_STRING, member);
  } else if (CoreIsAlgorithmConfigGroupStr(word)) {
    gState.group = 8;
    namedNode(list, word, 8, EDIF_KIND_GROUP, member);
  } else if (CoreIsAlgorithmConfigGroupMemberStr(word)) {
    if (commented) {
      appendComment(list, line);
      return false;
    }
    gState.group = 9;
    namedNode(list, word, 9, EDIF_KIND_STRING, member);
  } else {
    int32_t number = 0;
    if (CoreIsIntegerStr(word) && !textOnlyMember(member.c_str()) && canonicalInteger(word, &number)) {
      CoreEDifConfigSetInteger(*list, member.c_str(), number, gState.group,
                               static_cast<int16_t>(gState.counter - 1), gState.pendingMode);
      gState.pendingMode = 0;
      return true;
    }
    uint8_t mode = eq(member.c_str(), "vmware") ? static_cast<uint8_t>(EDIF_MODE_READONLY) : gState.pendingMode;
    if (member.empty() || CoreEDifConfigSetString(*list, member.c_str(), word, gState.group,
                                                  static_cast<int16_t>(gState.counter - 1), mode) != 1) {
      // An unlisted word: a node of its own.
      appendNode(list, word, gState.group, gState.kind);
      member.assign(word, strnlen(word, 255));
    }
    gState.pendingMode = 0;
  }
  return true;
}

bool startsWithComment(const char *s) {
  while (*s && isspace(static_cast<unsigned char>(*s))) ++s;
  return CoreIsCommentChar(static_cast<unsigned char>(*s));
}

// The first word after the comment characters and delimiters of a line.
std::string firstWordAfterComment(const char *s) {
  while (*s && (isspace(static_cast<unsigned char>(*s)) || CoreIsCommentChar(static_cast<unsigned char>(*s)) ||
                CoreIsDelimiterChar(static_cast<unsigned char>(*s))))
    ++s;
  std::string w;
  while (*s && !CoreIsDelimiterChar(static_cast<unsigned char>(*s))) w += *s++;
  return w;
}

void parseLine(EDifConfigNode **list, char *line) {
  CoreTrim(line);
  if (!*line) return;
  if (holdsSecret(line))
    CoreLogMessage(CORE_MSG_DEBUG, "CoreConfigParseString: line with shared_secret (value withheld)");
  else
    CoreLogMessage(CORE_MSG_DEBUG, "CoreConfigParseString: line=%s", line);

  const bool commented = CoreIsCommentStr(line) != 0;
  const char *fromText = line;
  while (*fromText && isspace(static_cast<unsigned char>(*fromText))) ++fromText;
  const bool holdsAssign = strchr(fromText, '=') != nullptr;

  // A commented-out line whose name is not a member that is kept as a
  // disabled member stays one comment line, so that nothing of it is lost
  // or turned active when the file is written back.
  if (startsWithComment(line) && holdsAssign) {
    std::string first = firstWordAfterComment(line);
    if (!CoreIsDisabledRemoteGroupMemberStr(first.c_str()) && !CoreIsRekeyConfigGroupMemberStr(first.c_str())) {
      appendComment(list, line);
      return;
    }
  }

  std::string member;
  size_t len = strlen(line);
  size_t pos = 0;
  while (pos < len) {
    unsigned char c = static_cast<unsigned char>(line[pos]);
    if (CoreIsCommentChar(c)) {
      if (!holdsAssign) {
        appendComment(list, line);
        return;
      }
      gState.kind = EDIF_KIND_COMMENT;
      ++pos;
      continue;
    }
    if (CoreIsLeftBraceChar(c)) {
      ++gState.leftBraces;
      gState.kind = EDIF_KIND_GROUP;
      CoreLogMessage(CORE_MSG_DEBUG, "CoreConfigParseString: '%c' is a left brace group=%d", c, gState.group);
      appendNode(list, line + pos, gState.group, EDIF_KIND_GROUP);
      ++pos;
      continue;
    }
    if (CoreIsRightBraceChar(c)) {
      ++gState.rightBraces;
      gState.kind = EDIF_KIND_GROUP;
      int16_t nodeGroup = gState.group;
      closingBrace(&nodeGroup);
      CoreLogMessage(CORE_MSG_DEBUG, "CoreConfigParseString: '%c' is a right brace group=%d left=%d right=%d", c,
                     nodeGroup, gState.leftBraces, gState.rightBraces);
      appendNode(list, line + pos, nodeGroup, EDIF_KIND_GROUP);
      ++pos;
      continue;
    }
    if (CoreIsDelimiterChar(c)) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < len && !CoreIsDelimiterChar(static_cast<unsigned char>(line[end]))) ++end;
    std::string word(line + pos, end - pos);
    pos = end;
    if (!parseWord(list, line, &word[0], commented, member)) return;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreConfigParseString: Return ");
}

void writeNode(FILE *f, EDifConfigNode *n) {
  const int g = n->group;
  const int t = n->type;
  const bool off = n->mode != EDIF_MODE_ACTIVE;
  const char *name = n->name ? n->name : "";
  if (t == EDIF_KIND_INTEGER) {
    CoreLTrim(n->name);
    name = n->name ? n->name : "";
  }
  if (t == EDIF_KIND_COMMENT && (g == 0 || g == 1)) {
    CoreLTrim(n->name);
    name = n->name ? n->name : "";
  }
  const char *sval = n->value.sval ? n->value.sval : "";
  const int ival = n->value.ival;
  const char *ind;      // header, brace and comment indentation
  const char *memb;     // member indentation
  bool marks = true;    // disabled members written with "# "
  switch (g) {
    case 0: ind = ""; memb = ""; marks = false; break;
    case 1: ind = ""; memb = "   "; marks = false; break;
    case 2: case 6: ind = "   "; memb = "      "; marks = false; break;
    case 4: case 8: case 9: ind = "   "; memb = "      "; break;
    case 3: case 5: case 7: ind = "      "; memb = "            "; break;
    default:
      if (t == EDIF_KIND_GROUP || t == EDIF_KIND_INTEGER || t == EDIF_KIND_STRING || t == EDIF_KIND_COMMENT)
        fprintf(f, "            %s\n", name);
      return;
  }
  switch (t) {
    case EDIF_KIND_GROUP: {
      fprintf(f, "%s%s\n", ind, name);
      if (configGetOption(n, EDIF_OPTION_OPEN_BRACE) && g != 9) {
        const char *b = (g <= 1) ? "" : (g == 3 || g == 5 || g == 7) ? "      " : "   ";
        fprintf(f, "%s{\n", b);
      }
      break;
    }
    case EDIF_KIND_INTEGER:
      fprintf(f, "%s%s%s = %d\n", memb, marks && off ? "# " : "", name, ival);
      break;
    case EDIF_KIND_STRING:
      if (g == 7 && off)
        fprintf(f, "%s# %s=%s\n", memb, name, sval);
      else
        fprintf(f, "%s%s%s = %s\n", memb, marks && off ? "# " : "", name, sval);
      break;
    case EDIF_KIND_COMMENT:
      fprintf(f, "%s%s\n", g == 0 ? "" : g == 1 ? "   " : memb, name);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" {

void CoreConfigResetParser(void) { gState = ParserState(); }

void CoreConfigParseString(EDifConfigNode **list, const char *line) {
  if (!list || !line) return;
  std::string copy(line);
  parseLine(list, &copy[0]);
}

int CoreEDifConfigCreateListFromFile(EDifConfigNode **list, const char *path) {
  if (!list || !path) return -2;
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return -2;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    fclose(f);
    return -2;
  }
  if (*list) CoreEDifConfigDestroyList(list);
  CoreConfigResetParser();
  std::string line;
  while (hbacore::ReadTextLine(f, hbacore::kWholeLines, line) == hbacore::LineRead::kLine) {
    // Only the line feed ends a line; a last line without one keeps all of
    // its characters (up to a NUL byte).
    if (!line.empty() && line.back() == '\n') line.pop_back();
    line.resize(strnlen(line.c_str(), line.size()));
    parseLine(list, &line[0]);
  }
  if (ferror(f)) {
    fclose(f);
    CoreEDifConfigDestroyList(list);
    CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigCreateListFromFile: return %d", -1);
    return -1;
  }
  CoreEDifConfigResyncList(list);
  fclose(f);
  CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigCreateListFromFile: return %d", 1);
  return 1;
}

int CoreEDifConfigWriteToFile(EDifConfigNode *list, const char *path) {
  if (!list) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigWriteToFile: List is empty!");
    return 0;
  }
  if (!path || !*path) return -1;
  // The new file is written beside the old one and renamed over it, so a
  // failure at any point leaves the old file whole. It holds the shared
  // secret: owner read and write only.
  std::string p(path);
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string tmpl = dir + (dir == "/" ? "." : "/.") + base + ".XXXXXX";
  const int32_t st = hbacore::ReplaceFileWith(path, tmpl, 0600, true, [&](int fd) -> int32_t {
    const int copy = dup(fd);
    FILE *f = copy >= 0 ? fdopen(copy, "w") : nullptr;
    if (!f) {
      if (copy >= 0) close(copy);
      return 1;
    }
    EDifConfigNode *head = list;
    CoreEDifConfigResyncList(&head);
    for (EDifConfigNode *n = list; n; n = n->next) writeNode(f, n);
    fputc('\n', f);
    bool ok = fflush(f) == 0 && !ferror(f);
    ok = fclose(f) == 0 && ok;
    return ok ? 0 : 1;
  });
  if (st != 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigWriteToFile: unable to write %s", path);
    return -1;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigWriteToFile: Exit.");
  return 1;
}

void CoreEDifConfigDisplay(EDifConfigNode *list) {
  if (!list) {
    CoreLogMessage(CORE_MSG_DEBUG, "CoreEDifConfigDisplay: List is empty!");
    return;
  }
  for (EDifConfigNode *n = list; n; n = n->next) {
    const char *name = n->name ? n->name : "";
    const char *sval = n->value.sval ? n->value.sval : "";
    const bool secret = eq(name, "shared_secret") || (n->type == EDIF_KIND_COMMENT && holdsSecret(name));
    const bool off = n->mode != EDIF_MODE_ACTIVE;
    const int g = n->group;
    if (g == 0 || g == 1 || g == 3 || g == 5 || g == 7) {
      const char *ind = (g <= 1) ? "" : "      ";
      const char *memb = g == 0 ? "" : g == 1 ? "   " : "            ";
      const bool marks = g >= 3;
      switch (n->type) {
        case EDIF_KIND_GROUP:
          CoreLogMessage(CORE_MSG_DEBUG, "%s%s", ind, name);
          if (configGetOption(n, EDIF_OPTION_OPEN_BRACE)) CoreLogMessage(CORE_MSG_DEBUG, "%s{", ind);
          break;
        case EDIF_KIND_INTEGER:
          CoreLogMessage(CORE_MSG_DEBUG, "%s%s%s = %d", memb, marks && off ? "# " : "", name, n->value.ival);
          break;
        case EDIF_KIND_STRING:
          if (secret)
            CoreLogMessage(CORE_MSG_DEBUG, "%s%s%s", memb, off ? "# " : "", name);
          else
            CoreLogMessage(CORE_MSG_DEBUG, "%s%s%s = %s", memb, marks && off ? "# " : "", name, sval);
          break;
        case EDIF_KIND_COMMENT:
          CoreLogMessage(CORE_MSG_DEBUG, "%s%s", g == 0 ? "" : memb, secret ? "# (shared secret withheld)" : name);
          break;
        default:
          break;
      }
      continue;
    }
    switch (n->type) {
      case EDIF_KIND_GROUP:
        CoreLogMessage(CORE_MSG_DEBUG, "   %s", name);
        if (configGetOption(n, EDIF_OPTION_OPEN_BRACE)) CoreLogMessage(CORE_MSG_DEBUG, "   {");
        break;
      case EDIF_KIND_INTEGER: CoreLogMessage(CORE_MSG_DEBUG, "      %s = %d", name, n->value.ival); break;
      case EDIF_KIND_STRING:
        if (secret)
          CoreLogMessage(CORE_MSG_DEBUG, "      %s", name);
        else
          CoreLogMessage(CORE_MSG_DEBUG, "      %s = %s", name, sval);
        break;
      case EDIF_KIND_COMMENT:
        CoreLogMessage(CORE_MSG_DEBUG, "      %s", secret ? "# (shared secret withheld)" : name);
        break;
      default:
        break;
    }
  }
}

}  // extern "C"
