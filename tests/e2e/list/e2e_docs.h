// Expected documents of the list verbs and the fleets the list tests use.
#pragma once

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace listdocs {

inline std::string Xml(const std::string &typeName, const std::string &field, const std::vector<std::string> &ids) {
  std::string d = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<list type=\"structure\">\n";
  for (const std::string &id : ids)
    d += "<structure typeName=\"" + typeName + "\">\n<field name=\"" + field + "\">\n<string>" + id +
         "</string></field>\n</structure>\n";
  return d + "</list>\n</output>\n";
}

inline std::string Text(const std::string &typeName, const std::string &field, const std::vector<std::string> &ids) {
  const std::string stars = "****************************************************\n";
  std::string d = stars;
  for (const std::string &id : ids) d += typeName + ":\n" + field + ": " + id + "\n";
  return d + stars;
}

// Three adapters written out of serial order: a dual-port adapter, a
// single-port one and one with a target of two LUNs behind its port.
inline const char *ThreeAdapters() {
  return "[adapter c]\ndevice = 0x2261\nmodel = HX3222\nserial = ZSC003\n"
         "[port c/0]\nwwnn = 20:00:00:00:00:00:03:00\nwwpn = 21:00:00:00:00:00:03:00\n"
         "[target c/0/0]\nwwnn = 50:00:00:00:00:00:83:00\nwwpn = 50:00:00:00:00:00:03:00\n"
         "[lun c/0/0/0]\n[lun c/0/0/12]\n"
         "[adapter a]\ndevice = 0x2261\nmodel = HX3222\nserial = ZSA001\npci_bus = 0x07\n"
         "[port a/0]\nwwnn = 20:00:00:00:00:00:01:00\nwwpn = 21:00:00:00:00:00:01:00\n"
         "[port a/1]\nwwnn = 20:00:00:00:00:00:01:01\nwwpn = 21:00:00:00:00:00:01:01\n"
         "[adapter b]\ndevice = 0x2532\nmodel = HX0822\nserial = ZSB002\n"
         "[port b/0]\nwwnn = 20:00:00:00:00:00:02:00\nwwpn = 21:00:00:00:00:00:02:00\n";
}

inline std::vector<std::string> ThreeAdapterIds() {
  return {"Adapter_HX3222_ZSA001", "Adapter_HX0822_ZSB002", "Adapter_HX3222_ZSC003"};
}

}  // namespace listdocs
