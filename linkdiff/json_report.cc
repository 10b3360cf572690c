#include "linkdiff/json_report.h"

#include <cstddef>
#include <string>

namespace linkdiff {

namespace {

constexpr std::string_view kSectionNames[kSections] = {"missing_networks", "extra_networks",
                                                      "opens", "shorts"};

// The length of the valid UTF-8 sequence at the start of `bytes` (RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8_sequence(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

void append_escaped_byte(std::string& json, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  json += "\\u00";
  json += kHex[byte >> 4];
  json += kHex[byte & 15];
}

void append_bool(std::string& json, bool value) { json += value ? "true" : "false"; }

}  // namespace

void append_json_string(std::string& json, std::string_view bytes) {
  json += '"';
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 1;
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
    } else if (byte < 0x20) {
      append_escaped_byte(json, byte);
    } else if ((length = utf8_sequence(bytes)) != 0) {
      json.append(bytes.data(), length);
    } else {
      length = 1;
      append_escaped_byte(json, byte);
    }
    bytes.remove_prefix(length);
  }
  json += '"';
}

JsonReport::JsonReport(common::Output& out, const ConnectionStore& store,
                       const JsonReportOptions& options)
    : out_(out), store_(store), options_(options) {}

void JsonReport::begin(std::string_view test_name, std::string_view reference_name) {
  test_name_ = test_name;
  reference_name_ = reference_name;
}

void JsonReport::end_section() {
  if (section_ < 0) return;
  if (counts_[section_] != 0) {
    sections_ += common::kLineEnd;
    sections_ += "  ";
  }
  sections_ += ']';
}

void JsonReport::begin_section(Section section) {
  end_section();
  section_ = static_cast<int>(section);
  sections_ += ',';
  sections_ += common::kLineEnd;
  sections_ += "  \"";
  sections_ += kSectionNames[section_];
  sections_ += "\": [";
}

void JsonReport::begin_entry() {
  ++entries_;
  if (counts_[section_]++ != 0) sections_ += ',';
  sections_ += common::kLineEnd;
  sections_ += "    ";
}

void JsonReport::append_pin(RecordId record) {
  sections_ += '[';
  append_json_string(sections_, store_.component(record));
  sections_ += ',';
  append_json_string(sections_, store_.pin(record));
  sections_ += ']';
}

void JsonReport::append_label(NetLabel label) {
  if (label.is_name) {
    sections_ += "{\"net\": ";
    append_json_string(sections_, label.name);
  } else {
    sections_ += "{\"pin\": ";
    append_pin(label.record);
  }
  sections_ += '}';
}

void JsonReport::report_whole_net(Side side, NetNumber net) {
  begin_entry();
  sections_ += "{\"name\": ";
  if (store_.has_name(side, net)) {
    append_json_string(sections_, store_.net_name(side, net));
  } else {
    sections_ += "null";
  }
  sections_ += ", \"pins\": [";
  ConnectionStore::Walk walk = store_.walk(side, net);
  bool first = true;
  for (RecordId r = walk.next(); r != kNoRecord; r = walk.next()) {
    if (!first) sections_ += ',';
    first = false;
    append_pin(r);
  }
  sections_ += "]}";
}

void JsonReport::report_join(NetLabel left, NetLabel right) {
  begin_entry();
  sections_ += "{\"left\": ";
  append_label(left);
  sections_ += ", \"right\": ";
  append_label(right);
  sections_ += '}';
}

void JsonReport::end() {
  end_section();
  section_ = -1;
  const std::string_view line_end = common::kLineEnd;
  std::string head = "{";
  head += line_end;
  head += "  \"format\": \"linkdiff-report\",";
  head += line_end;
  head += "  \"version\": 1,";
  head += line_end;
  head += "  \"test_file\": ";
  append_json_string(head, test_name_);
  head += ',';
  head += line_end;
  head += "  \"reference_file\": ";
  append_json_string(head, reference_name_);
  head += ',';
  head += line_end;
  head += "  \"options\": {\"ignore_case\": ";
  append_bool(head, options_.ignore_case);
  head += ", \"all_net_names\": ";
  append_bool(head, options_.all_net_names);
  head += ", \"no_net_limit\": ";
  append_bool(head, options_.no_net_limit);
  head += "},";
  head += line_end;
  head += "  \"verdict\": ";
  head += entries_ == 0 ? "\"equal\"," : "\"different\",";
  head += line_end;
  head += "  \"counts\": {";
  for (int s = 0; s < kSections; ++s) {
    if (s != 0) head += ", ";
    head += '"';
    head += kSectionNames[s];
    head += "\": ";
    head += std::to_string(counts_[s]);
  }
  head += '}';
  out_.write(head);
  out_.write(sections_);
  out_.write(line_end);
  out_.write("}");
  out_.write(line_end);
}

}  // namespace linkdiff
