#pragma once
// A map file as a standard XML parser (pugixml) reads it, against the editor's own reader: every
// item's kind, model, key, position, rotation and flags and every hide's model, key, position and
// radius. For the files the editor writes, which must be well-formed (XmlCheck) and mean the same
// to both. Shared by the map file tests and the map round trip fuzzer.

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "storage/map_file.h"
#include "storage/numbers.h"
#include "xml_check.h"

namespace qor::testing {

class XmlParserCheck {
 public:
  // How the parser's reading of `text` differs from readMapText's; empty when it doesn't.
  static std::string difference(std::string_view text) { return XmlParserCheck().run(text); }

 private:
  std::string run(std::string_view text) {
    // The parser forgives some faults, such as a bare "&", which stricter ones refuse.
    if (std::string fault = XmlCheck::fault(text); !fault.empty()) return "not well-formed: " + fault;
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
      return std::string("no XML: ") + parsed.description() + " at byte " +
             std::to_string(parsed.offset);
    }
    MapFileContents editor;
    if (!readMapText(text, editor)) return "the editor reads no map";
    pugi::xml_node root = document.child("QORMap");
    if (!root) return "no QORMap root";
    if (std::string_view(root.attribute("name").value()) != editor.name) {
      return "the map's name: \"" + std::string(root.attribute("name").value()) + "\", the editor \"" +
             editor.name + "\"";
    }
    std::size_t items = 0, hides = 0;
    for (pugi::xml_node node : root.children()) {
      std::string_view element = node.name();
      if (element == "Item") {
        where_ = "item " + std::to_string(items);
        if (items >= editor.items.size()) return where_ + ": more items than the editor reads";
        checkItem(node, editor.items[items++]);
      } else if (element == "Hide") {
        where_ = "hide " + std::to_string(hides);
        if (hides >= editor.hides.size()) return where_ + ": more hides than the editor reads";
        checkHide(node, editor.hides[hides++]);
      } else if (node.type() == pugi::node_element) {
        return "an element the writer never writes: " + std::string(element);
      }
      if (!fault_.empty()) return where_ + ": " + fault_;
    }
    if (items != editor.items.size() || hides != editor.hides.size()) {
      return "the parser reads " + std::to_string(items) + " items and " + std::to_string(hides) +
             " hides, the editor " + std::to_string(editor.items.size()) + " and " +
             std::to_string(editor.hides.size());
    }
    return {};
  }

  const char* value(pugi::xml_node node, const char* name) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute && fault_.empty()) fault_ = std::string("no ") + name;
    return attribute.value();
  }

  void text(pugi::xml_node node, const char* name, std::string_view editor) {
    std::string_view parser = value(node, name);
    if (parser != editor && fault_.empty()) {
      fault_ = std::string(name) + " \"" + std::string(parser) + "\", the editor \"" +
               std::string(editor) + "\"";
    }
  }

  void key(pugi::xml_node node, ModelKey editor) {
    std::string_view parser = value(node, "key");
    std::uint64_t read = 0;
    bool hex = parser.starts_with("0x");
    auto [end, error] = std::from_chars(parser.data() + (hex ? 2 : 0),
                                        parser.data() + parser.size(), read, 16);
    if ((!hex || error != std::errc() || end != parser.data() + parser.size() || read != editor) &&
        fault_.empty()) {
      fault_ = "key \"" + std::string(parser) + "\", the editor " + keyText(editor);
    }
  }

  // The same float to the bit, NaNs alike.
  void number(pugi::xml_node node, const char* name, float editor) {
    std::string_view parser = value(node, name);
    double wide = 0;
    auto [end, error] = std::from_chars(parser.data(), parser.data() + parser.size(), wide);
    float read = narrowToFloat(wide);
    bool same = std::isnan(read) ? std::isnan(editor) : std::memcmp(&read, &editor, sizeof read) == 0;
    if ((error != std::errc() || end != parser.data() + parser.size() || !same) && fault_.empty()) {
      fault_ = std::string(name) + " \"" + std::string(parser) + "\", the editor " +
               std::to_string(editor);
    }
  }

  // Any number but 0 is true, as the editor reads a flag.
  void flag(pugi::xml_node node, const char* name, std::uint8_t editor) {
    std::string_view parser = value(node, name);
    double read = 0;
    auto [end, error] = std::from_chars(parser.data(), parser.data() + parser.size(), read);
    if ((error != std::errc() || end != parser.data() + parser.size() ||
         (read != 0) != (editor != 0)) && fault_.empty()) {
      fault_ = std::string(name) + " \"" + std::string(parser) + "\", the editor " +
               std::to_string(editor);
    }
  }

  void checkItem(pugi::xml_node node, const MapItem& item) {
    text(node, "kind", kindWord(item.kind));
    text(node, "model", item.model);
    key(node, item.key);
    number(node, "x", item.position.x);
    number(node, "y", item.position.y);
    number(node, "z", item.position.z);
    number(node, "pitch", item.rotation.x);
    number(node, "roll", item.rotation.y);
    number(node, "yaw", item.rotation.z);
    flag(node, "frozen", item.frozen);
    flag(node, "collision", item.collision);
    flag(node, "visible", item.visible);
    flag(node, "invincible", item.invincible);
  }

  void checkHide(pugi::xml_node node, const HiddenObject& hide) {
    text(node, "model", hide.model);
    key(node, hide.key);
    number(node, "x", hide.position.x);
    number(node, "y", hide.position.y);
    number(node, "z", hide.position.z);
    number(node, "radius", hide.radius);
  }

  std::string where_;
  std::string fault_;
};

}  // namespace qor::testing
