#include "fuzz/report_model.h"

#include <cstddef>
#include <cstdint>

#include "fuzz/json.h"

namespace fuzz {

namespace {

constexpr std::string_view kHeadings[] = {"Missing networks:", "Extra networks:",
                                          "Missing connections (opens):",
                                          "Extra connections (shorts):"};
constexpr std::string_view kSectionNames[] = {"missing_networks", "extra_networks", "opens",
                                              "shorts"};

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A label of a text entry: "<COMPONENT PIN>" (the one kind of label with a
// blank, as no text holds one), else a name.
bool read_label(std::string_view text, ReportLabel* label) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    label->is_pin = false;
    label->name = text;
    return true;
  }
  if (text.size() < 3 || text.front() != '<' || text.back() != '>' ||
      text.find(' ', blank + 1) != std::string_view::npos) {
    return false;
  }
  label->is_pin = true;
  label->pin = {std::string(text.substr(1, blank - 1)),
                std::string(text.substr(blank + 1, text.size() - blank - 2))};
  return true;
}

// The labels of an entry line after its two leading blanks: each label
// holds at most single blanks, and two blanks part them.
std::vector<std::string_view> labels_of(std::string_view rest) {
  std::vector<std::string_view> labels;
  for (;;) {
    const std::size_t cut = rest.find("  ");
    labels.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) return labels;
    rest.remove_prefix(cut + 2);
  }
}

std::optional<ReportEntries> refuse(std::string* error, std::string what) {
  *error = std::move(what);
  return std::nullopt;
}

bool is_string(const JsonValue* value) {
  return value != nullptr && value->is(JsonValue::Kind::kString);
}

bool read_json_pin(const JsonValue& value, ReportPin* pin) {
  if (!value.is(JsonValue::Kind::kArray) || value.items.size() != 2 ||
      !value.items[0].is(JsonValue::Kind::kString) || !value.items[1].is(JsonValue::Kind::kString)) {
    return false;
  }
  *pin = {value.items[0].text, value.items[1].text};
  return true;
}

bool read_json_label(const JsonValue* value, ReportLabel* label) {
  if (value == nullptr || !value->is(JsonValue::Kind::kObject) || value->members.size() != 1) {
    return false;
  }
  const auto& [key, content] = value->members[0];
  if (key == "net" && content.is(JsonValue::Kind::kString)) {
    label->is_pin = false;
    label->name = content.text;
    return true;
  }
  label->is_pin = true;
  return key == "pin" && read_json_pin(content, &label->pin);
}

bool read_json_net(const JsonValue& value, ReportNet* net) {
  if (!value.is(JsonValue::Kind::kObject) || value.members.size() != 2 ||
      value.members[0].first != "name" || value.members[1].first != "pins") {
    return false;
  }
  const JsonValue& name = value.members[0].second;
  if (name.is(JsonValue::Kind::kString)) {
    net->name = name.text;
  } else if (!name.is(JsonValue::Kind::kNull)) {
    return false;
  }
  const JsonValue& pins = value.members[1].second;
  if (!pins.is(JsonValue::Kind::kArray) || pins.items.empty()) return false;
  for (const JsonValue& item : pins.items) {
    ReportPin pin;
    if (!read_json_pin(item, &pin)) return false;
    net->pins.push_back(std::move(pin));
  }
  return true;
}

bool read_json_join(const JsonValue& value, ReportJoin* join) {
  return value.is(JsonValue::Kind::kObject) && value.members.size() == 2 &&
         value.members[0].first == "left" && value.members[1].first == "right" &&
         read_json_label(&value.members[0].second, &join->left) &&
         read_json_label(&value.members[1].second, &join->right);
}

std::string shown(const ReportLabel& label) {
  return label.is_pin ? "<" + label.pin.first + " " + label.pin.second + ">" : label.name;
}

std::string net_difference(const std::vector<ReportNet>& text, const std::vector<ReportNet>& json,
                           std::string_view section) {
  if (text.size() != json.size()) {
    return std::string(section) + ": " + std::to_string(text.size()) + " entries in the text, " +
           std::to_string(json.size()) + " in JSON";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string where = std::string(section) + " entry " + std::to_string(i + 1);
    if (text[i].name) {
      if (json[i].name != text[i].name) return where + ": the text shows the name " + *text[i].name;
    } else if (json[i].name) {
      return where + ": JSON names the net " + *json[i].name + ", the text shows pins";
    } else if (json[i].pins != text[i].pins) {
      return where + ": other pins";
    }
  }
  return "";
}

std::string join_difference(const std::vector<ReportJoin>& text,
                            const std::vector<ReportJoin>& json, std::string_view section) {
  if (text.size() != json.size()) {
    return std::string(section) + ": " + std::to_string(text.size()) + " entries in the text, " +
           std::to_string(json.size()) + " in JSON";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i].left == json[i].left) || !(text[i].right == json[i].right)) {
      return std::string(section) + " entry " + std::to_string(i + 1) + ": the text shows " +
             shown(text[i].left) + "  " + shown(text[i].right) + ", JSON " + shown(json[i].left) +
             "  " + shown(json[i].right);
    }
  }
  return "";
}

}  // namespace

std::optional<ReportEntries> read_text_report(std::string_view text, std::string* error) {
  const std::vector<std::string_view> lines = lines_of(text);
  ReportEntries entries;
  if (lines.size() < 3 + 4 || lines[0].substr(0, 12) != "Test file:  " ||
      lines[1].substr(0, 12) != "Ref. file:  " || !lines[2].empty()) {
    return refuse(error, "no report header");
  }
  entries.test_file = lines[0].substr(12);
  entries.reference_file = lines[1].substr(12);
  int section = -1;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string where = "line " + std::to_string(i + 1) + ": ";
    if (section + 1 < 4 && line == kHeadings[section + 1]) {
      ++section;
      continue;
    }
    if (section < 0 || line.substr(0, 2) != "  ") return refuse(error, where + "not an entry");
    const std::vector<std::string_view> texts = labels_of(line.substr(2));
    std::vector<ReportLabel> labels(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
      if (!read_label(texts[k], &labels[k])) return refuse(error, where + "a label unread");
    }
    if (section < 2) {
      ReportNet net;
      if (labels.size() == 1 && !labels[0].is_pin) {
        net.name = labels[0].name;
      } else {
        for (const ReportLabel& label : labels) {
          if (!label.is_pin) return refuse(error, where + "a name among pins");
          net.pins.push_back(label.pin);
        }
      }
      (section == 0 ? entries.missing_networks : entries.extra_networks).push_back(std::move(net));
    } else {
      if (labels.size() != 2) return refuse(error, where + "a join of other than two labels");
      (section == 2 ? entries.opens : entries.shorts).push_back({labels[0], labels[1]});
    }
  }
  if (section != 3) return refuse(error, "the four headings missing or out of order");
  return entries;
}

std::optional<ReportEntries> read_json_report(std::string_view text, std::string* error) {
  if (text.empty() || text.back() != '\n') return refuse(error, "no line feed at the end");
  std::string json_error;
  const std::optional<JsonValue> document = parse_json(text, &json_error);
  if (!document) return refuse(error, "not JSON: " + json_error);
  static constexpr std::string_view kMembers[] = {
      "format",  "version",          "test_file",      "reference_file", "options", "verdict",
      "counts",  "missing_networks", "extra_networks", "opens",          "shorts"};
  if (!document->is(JsonValue::Kind::kObject) || document->members.size() != std::size(kMembers)) {
    return refuse(error, "not an object of the report's members");
  }
  for (std::size_t i = 0; i < std::size(kMembers); ++i) {
    if (document->members[i].first != kMembers[i]) {
      return refuse(error, "member " + std::to_string(i + 1) + " is not " + std::string(kMembers[i]));
    }
  }
  const JsonValue* format = document->member("format");
  const JsonValue* version = document->member("version");
  if (!is_string(format) || format->text != "linkdiff-report" ||
      !version->is(JsonValue::Kind::kNumber) || version->text != "1") {
    return refuse(error, "not format linkdiff-report version 1");
  }
  ReportEntries entries;
  const JsonValue* test_file = document->member("test_file");
  const JsonValue* reference_file = document->member("reference_file");
  if (!is_string(test_file) || !is_string(reference_file)) return refuse(error, "file names");
  entries.test_file = test_file->text;
  entries.reference_file = reference_file->text;
  const JsonValue* options = document->member("options");
  static constexpr std::string_view kOptions[] = {"ignore_case", "all_net_names", "no_net_limit"};
  bool options_right = options->is(JsonValue::Kind::kObject) && options->members.size() == 3;
  for (std::size_t i = 0; options_right && i < 3; ++i) {
    options_right = options->members[i].first == kOptions[i] &&
                    options->members[i].second.is(JsonValue::Kind::kBool);
  }
  if (!options_right) return refuse(error, "options");

  const JsonValue* counts = document->member("counts");
  if (!counts->is(JsonValue::Kind::kObject) || counts->members.size() != 4) {
    return refuse(error, "counts");
  }
  bool any = false;
  for (int s = 0; s < 4; ++s) {
    const JsonValue* items = document->member(kSectionNames[s]);
    const std::string name(kSectionNames[s]);
    if (!items->is(JsonValue::Kind::kArray)) return refuse(error, name + " is no array");
    if (counts->members[s].first != kSectionNames[s] ||
        !counts->members[s].second.is(JsonValue::Kind::kNumber) ||
        counts->members[s].second.text != std::to_string(items->items.size())) {
      return refuse(error, "the count of " + name + " is not its length");
    }
    any = any || !items->items.empty();
    for (const JsonValue& item : items->items) {
      if (s < 2) {
        ReportNet net;
        if (!read_json_net(item, &net)) return refuse(error, "an entry of " + name);
        (s == 0 ? entries.missing_networks : entries.extra_networks).push_back(std::move(net));
      } else {
        ReportJoin join;
        if (!read_json_join(item, &join)) return refuse(error, "an entry of " + name);
        (s == 2 ? entries.opens : entries.shorts).push_back(std::move(join));
      }
    }
  }
  const JsonValue* verdict = document->member("verdict");
  if (!is_string(verdict) || verdict->text != (any ? "different" : "equal")) {
    return refuse(error, "the verdict does not match the sections");
  }
  return entries;
}

std::string difference(const ReportEntries& text, const ReportEntries& json) {
  if (text.test_file != json.test_file) return "test_file";
  if (text.reference_file != json.reference_file) return "reference_file";
  std::string found = net_difference(text.missing_networks, json.missing_networks, kSectionNames[0]);
  if (found.empty()) found = net_difference(text.extra_networks, json.extra_networks, kSectionNames[1]);
  if (found.empty()) found = join_difference(text.opens, json.opens, kSectionNames[2]);
  if (found.empty()) found = join_difference(text.shorts, json.shorts, kSectionNames[3]);
  return found;
}

}  // namespace fuzz
