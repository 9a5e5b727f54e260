// The output writer, primitive by primitive, in both modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "plugin/runtime/Serializer.h"
#include "tests/support/sandbox.h"

namespace {

struct Written {
  CmdStatus status;
  std::string out;
};

Written Capture(int mode, const std::function<CmdStatus(Serializer &)> &body) {
  Serializer s;
  if (mode != 0) s.BeginOutput(mode);
  fflush(stdout);
  testing::internal::CaptureStdout();
  CmdStatus status = body(s);
  fflush(stdout);
  return {status, testing::internal::GetCapturedStdout()};
}

struct Case {
  const char *what;
  int mode;
  std::function<CmdStatus(Serializer &)> body;
  const char *expected;
  CmdStatus status;
};

const char kStars[] = "****************************************************\n";

TEST(RuntimeSerializer, EveryPrimitiveInBothModes) {
  const std::string stars = kStars;
  const Case cases[] = {
      {"BeginOutput xml", 0, [](Serializer &s) { return s.BeginOutput(1); },
       "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n", 0},
      {"BeginOutput text", 0, [](Serializer &s) { return s.BeginOutput(2); }, kStars, 0},
      {"BeginOutput bad", 0, [](Serializer &s) { return s.BeginOutput(3); }, "", 12},
      {"EndOutput xml", 1, [](Serializer &s) { return s.EndOutput(); }, "</output>\n", 0},
      {"EndOutput text", 2, [](Serializer &s) { return s.EndOutput(); }, kStars, 0},
      {"BeginList string", 1, [](Serializer &s) { return s.BeginList(0); }, "<list type=\"string\">\n", 0},
      {"BeginList int", 1, [](Serializer &s) { return s.BeginList(1); }, "<list type=\"int\">\n", 0},
      {"BeginList bool", 1, [](Serializer &s) { return s.BeginList(2); }, "<list type=\"bool\">\n", 0},
      {"BeginList structure", 1, [](Serializer &s) { return s.BeginList(3); }, "<list type=\"structure\">\n", 0},
      {"BeginList kind 4 xml", 1, [](Serializer &s) { return s.BeginList(4); }, "", 12},
      {"BeginList kind 4 text", 2, [](Serializer &s) { return s.BeginList(4); }, "", 0},
      {"BeginList text", 2, [](Serializer &s) { return s.BeginList(0); }, "", 0},
      {"EndList xml", 1, [](Serializer &s) { return s.EndList(); }, "</list>\n", 0},
      {"EndList text", 2, [](Serializer &s) { return s.EndList(); }, "", 0},
      {"StringList xml", 1, [](Serializer &s) { return s.WriteStringList({"a", "b", "c"}); },
       "<string>a</string><string>b</string><string>c</string>", 0},
      {"StringList text", 2, [](Serializer &s) { return s.WriteStringList({"a", "b", "c"}); }, "a,b,c,\n", 0},
      {"StringList empty xml", 1, [](Serializer &s) { return s.WriteStringList({}); }, "", 0},
      {"StringList empty text", 2, [](Serializer &s) { return s.WriteStringList({}); }, "\n", 0},
      {"IntList xml", 1, [](Serializer &s) { return s.WriteIntList({1, -2}); }, "<int>1</int><int>-2</int>", 0},
      {"IntList text", 2, [](Serializer &s) { return s.WriteIntList({1, -2}); }, "1,-2,\n", 0},
      {"IntList empty text", 2, [](Serializer &s) { return s.WriteIntList({}); }, "\n", 0},
      {"BoolList xml", 1, [](Serializer &s) { return s.WriteBoolList({true, false}); },
       "<bool>true</bool><bool>false</bool>", 0},
      {"BoolList text", 2, [](Serializer &s) { return s.WriteBoolList({true, false}); }, "true,false,\n", 0},
      {"BoolList empty text", 2, [](Serializer &s) { return s.WriteBoolList({}); }, "\n", 0},
      {"BeginStructure xml", 1, [](Serializer &s) { return s.BeginStructure("AdapterList"); },
       "<structure typeName=\"AdapterList\">\n", 0},
      {"BeginStructure text", 2, [](Serializer &s) { return s.BeginStructure("AdapterList"); }, "AdapterList:\n", 0},
      {"EndStructure xml", 1, [](Serializer &s) { return s.EndStructure(); }, "</structure>\n", 0},
      {"EndStructure text", 2, [](Serializer &s) { return s.EndStructure(); }, "", 0},
      {"BeginField xml", 1, [](Serializer &s) { return s.BeginField("Speed"); }, "<field name=\"Speed\">\n", 0},
      {"BeginField text", 2, [](Serializer &s) { return s.BeginField("Speed"); }, "Speed: ", 0},
      {"EndField xml", 1, [](Serializer &s) { return s.EndField(); }, "</field>\n", 0},
      {"EndField text", 2, [](Serializer &s) { return s.EndField(); }, "", 0},
      {"StringField xml", 1, [](Serializer &s) { return s.WriteStringField("Adapters", "Adapter_A_B"); },
       "<field name=\"Adapters\">\n<string>Adapter_A_B</string></field>\n", 0},
      {"StringField text", 2, [](Serializer &s) { return s.WriteStringField("Adapters", "Adapter_A_B"); },
       "Adapters: Adapter_A_B\n", 0},
      {"IntField kind 0 xml", 1, [](Serializer &s) { return s.WriteIntField("N", 0xFFFFFFFFull, 0); },
       "<field name=\"N\">\n<int>-1</int></field>\n", 0},
      {"IntField kind 0 text", 2, [](Serializer &s) { return s.WriteIntField("N", 0x1FFFFFFFFull, 0); },
       "N: -1\n", 0},
      {"IntField kind 1 xml", 1, [](Serializer &s) { return s.WriteIntField("N", 0xFFFFFFFFull, 1); },
       "<field name=\"N\">\n<int>4294967295</int></field>\n", 0},
      {"IntField kind 1 text", 2, [](Serializer &s) { return s.WriteIntField("N", 0x100000005ull, 1); },
       "N: 5\n", 0},
      {"IntField kind 2 xml", 1, [](Serializer &s) { return s.WriteIntField("N", static_cast<uint64_t>(-5), 2); },
       "<field name=\"N\">\n<int>-5</int></field>\n", 0},
      {"IntField kind 2 text", 2, [](Serializer &s) { return s.WriteIntField("N", 0x100000000ull, 2); },
       "N: 4294967296\n", 0},
      {"IntField kind 3 xml", 1, [](Serializer &s) { return s.WriteIntField("N", ~0ull, 3); },
       "<field name=\"N\">\n<int>18446744073709551615</int></field>\n", 0},
      {"IntField kind 3 text", 2, [](Serializer &s) { return s.WriteIntField("N", ~0ull, 3); },
       "N: 18446744073709551615\n", 0},
      {"IntField kind 4 xml", 1, [](Serializer &s) { return s.WriteIntField("N", 255, 4); },
       "<field name=\"N\">\n<int>255</int></field>\n", 0},
      {"IntField kind 4 text", 2, [](Serializer &s) { return s.WriteIntField("N", 0xABCDEF, 4); }, "N: abcdef\n", 0},
      {"IntField kind 5 xml", 1, [](Serializer &s) { return s.WriteIntField("N", 7, 5); },
       "<field name=\"N\">\n</field>\n", 0},
      {"IntField kind 5 text", 2, [](Serializer &s) { return s.WriteIntField("N", 7, 5); }, "N: ", 0},
      {"BoolField xml", 1, [](Serializer &s) { return s.WriteBoolField("On", true); },
       "<field name=\"On\">\n<bool>true</bool></field>\n", 0},
      {"BoolField text", 2, [](Serializer &s) { return s.WriteBoolField("On", false); }, "On: false\n", 0},
      {"WriteString xml", 1, [](Serializer &s) { return s.WriteString(16, "%d-%s", 7, "x"); },
       "<string>7-x</string>", 0},
      {"WriteString text", 2, [](Serializer &s) { return s.WriteString(16, "%d-%s", 7, "x"); }, "7-x", 0},
      {"WriteString cut", 2, [](Serializer &s) { return s.WriteString(3, "%s", "abcdef"); }, "abc", 0},
      // Values from devices and files cannot change the document; text stays
      // as it is.
      {"escaped value", 1, [](Serializer &s) { return s.WriteStringField("a<b", "x<y&z\"'>"); },
       "<field name=\"a&lt;b\">\n<string>x&lt;y&amp;z&quot;&apos;&gt;</string></field>\n", 0},
      {"escaped list", 1, [](Serializer &s) { return s.WriteStringList({"<&>"}); }, "<string>&lt;&amp;&gt;</string>",
       0},
      {"escaped type name", 1, [](Serializer &s) { return s.BeginStructure("T\"x"); },
       "<structure typeName=\"T&quot;x\">\n", 0},
      {"escaped WriteString", 1, [](Serializer &s) { return s.WriteString(8, "%s", "a&b"); },
       "<string>a&amp;b</string>", 0},
      {"text unchanged", 2, [](Serializer &s) { return s.WriteStringField("a<b", "x<y&z"); }, "a<b: x<y&z\n", 0},
      {"control bytes", 1, [](Serializer &s) { return s.WriteStringField("F", std::string("a\x01\xff\xc3\xa9", 5)); },
       "<field name=\"F\">\n<string>a??\xc3\xa9</string></field>\n", 0},
      // Without a document every primitive refuses.
      {"no document", 0, [](Serializer &s) { return s.WriteStringField("F", "v"); }, "", 12},
      {"no document list", 0, [](Serializer &s) { return s.BeginList(0); }, "", 12},
      {"no document end", 0, [](Serializer &s) { return s.EndOutput(); }, "", 12},
  };
  for (const Case &c : cases) {
    Written w = Capture(c.mode, c.body);
    EXPECT_EQ(w.out, c.expected) << c.what;
    EXPECT_EQ(w.status, c.status) << c.what;
  }
}

TEST(RuntimeSerializer, ModeLifecycle) {
  // A bad mode stays stored: everything after it refuses until a good one.
  Written w = Capture(0, [](Serializer &s) {
    EXPECT_EQ(s.BeginOutput(7), 12u);
    EXPECT_EQ(s.BeginStructure("X"), 12u);
    EXPECT_EQ(s.EndOutput(), 12u);
    EXPECT_EQ(s.GetOutputMode(), 7);
    EXPECT_EQ(s.BeginOutput(2), 0u);
    EXPECT_EQ(s.EndOutput(), 0u);
    EXPECT_EQ(s.GetOutputMode(), 0);
    // After the end the mode is 0 again.
    return s.WriteBoolField("x", true);
  });
  EXPECT_EQ(w.status, 12u);
  EXPECT_EQ(w.out, std::string(kStars) + kStars);
}

std::string AdapterListDocument(int mode, const std::string &value) {
  Written w = Capture(0, [&](Serializer &s) {
    s.BeginOutput(mode);
    s.BeginList(LIST_STRUCTURE);
    s.BeginStructure("AdapterList");
    s.WriteStringField("Adapters", value);
    s.EndStructure();
    s.EndList();
    s.BeginStructure("Info");
    s.BeginField("Speed");
    s.WriteString(32, "%d Gb/s <%s>", 16, "auto&fixed");
    s.EndField();
    s.WriteIntField("Count", 3, INT_UNSIGNED32);
    s.WriteBoolField("Ok", true);
    s.BeginField("Ids");
    s.BeginList(LIST_INT);
    s.WriteIntList({1, 2});
    s.EndList();
    s.EndField();
    s.EndStructure();
    return s.EndOutput();
  });
  return w.out;
}

TEST(RuntimeSerializer, DocumentWithMarkupInValuesStillParses) {
  std::string doc = AdapterListDocument(1, "Adapter_<x>&\"'_B");
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  EXPECT_NE(doc.find("<string>Adapter_&lt;x&gt;&amp;&quot;&apos;_B</string>"), std::string::npos);
}

TEST(RuntimeSerializer, AdapterListExampleBothModes) {
  Written xml = Capture(1, [](Serializer &s) {
    s.BeginStructure("AdapterList");
    s.WriteStringField("Adapters", "Adapter_A_B");
    return s.EndStructure();
  });
  EXPECT_EQ(xml.out,
            "<structure typeName=\"AdapterList\">\n<field name=\"Adapters\">\n<string>Adapter_A_B</string></field>\n"
            "</structure>\n");
  Written text = Capture(2, [](Serializer &s) {
    s.BeginStructure("AdapterList");
    s.WriteStringField("Adapters", "Adapter_A_B");
    return s.EndStructure();
  });
  EXPECT_EQ(text.out, "AdapterList:\nAdapters: Adapter_A_B\n");
}

TEST(RuntimeSerializer, XmlEscapeKeepsValidUtf8) {
  EXPECT_EQ(XmlEscape("plain text 123"), "plain text 123");
  EXPECT_EQ(XmlEscape("\xe2\x82\xac\t\n"), "\xe2\x82\xac\t\n");
  // Overlong form, lone continuation byte and a cut sequence.
  EXPECT_EQ(XmlEscape("\xc0\xaf|\x80|\xe2\x82"), "??|?|??");
  EXPECT_EQ(XmlEscape(std::string("a\0b", 3)), "a?b");
}

// Runs of plain bytes between replacements, at either end and back to back.
TEST(RuntimeSerializer, XmlEscapeRuns) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"&", "&amp;"},
      {"&leading", "&amp;leading"},
      {"trailing>", "trailing&gt;"},
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      {"a\"b'c", "a&quot;b&apos;c"},
      {"run \xc3\xa9 of \xf0\x9f\x98\x80 text", "run \xc3\xa9 of \xf0\x9f\x98\x80 text"},
      {"x\x1f\x7f\r\n\ty", "x?\x7f\r\n\ty"},
      {"\xed\xa0\x80&\xef\xbf\xbe", "???&amp;???"},  // a surrogate and U+FFFE
      {std::string(300, 'a') + "&" + std::string(300, 'b'), std::string(300, 'a') + "&amp;" + std::string(300, 'b')},
  };
  for (const auto &c : cases) EXPECT_EQ(XmlEscape(c.in), c.out) << c.in;
}

// The list document every "list" verb prints, as the primitives would write
// it value by value.
TEST(RuntimeSerializer, FieldListDocument) {
  const std::vector<std::string> values = {"FC_1_LUN_0", "a<b&\"c'", std::string("nul\0cut", 7)};
  const struct {
    int mode;
    std::vector<std::string> values;
    std::string expected;
    CmdStatus status;
  } cases[] = {
      {1, values,
       "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<list type=\"structure\">\n"
       "<structure typeName=\"T&lt;\">\n<field name=\"F&amp;\">\n<string>FC_1_LUN_0</string></field>\n</structure>\n"
       "<structure typeName=\"T&lt;\">\n<field name=\"F&amp;\">\n<string>a&lt;b&amp;&quot;c&apos;</string></field>\n"
       "</structure>\n"
       "<structure typeName=\"T&lt;\">\n<field name=\"F&amp;\">\n<string>nul?cut</string></field>\n</structure>\n"
       "</list>\n</output>\n",
       0},
      {2, values, std::string(kStars) + "T<:\nF&: FC_1_LUN_0\nT<:\nF&: a<b&\"c'\nT<:\nF&: nul\n" + kStars, 0},
      {1, {}, "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<list type=\"structure\">\n</list>\n</output>\n", 0},
      {2, {}, std::string(kStars) + kStars, 0},
      {5, values, "", 12},
  };
  for (const auto &c : cases) {
    Written w = Capture(0, [&](Serializer &s) { return s.WriteFieldList(c.mode, "T<", "F&", c.values); });
    EXPECT_EQ(w.out, c.expected) << c.mode;
    EXPECT_EQ(w.status, c.status) << c.mode;
  }
}

}  // namespace
