#include "linkport/futurenet_reader.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "linkport/failures.h"
#include "linkport/pinlist_reader.h"
#include "linkport/text_fields.h"

namespace linkport {

namespace {

constexpr int kMaxFields = 6;

enum class Form { kHeaderless, kNetlist2, kNetlist4 };

// Where each form keeps what the reader needs (field numbers from 0).
struct Layout {
  const char* separators;
  const char* signal_keyword;
  int name_field_a;
  int name_field_b;  // -1: the name is field A alone
  int pin_keyword_field;
  int component_field;
  int pin_field;
};

const Layout& layout_of(Form form) {
  static const Layout kHeaderless = {"", "SIG", 1, -1, 2, 5, 4};
  static const Layout kNetlist2 = {",", "(SIG", 1, 2, 0, 3, 5};
  static const Layout kNetlist4 = {",", "SIG", 1, 4, 0, 3, 5};
  switch (form) {
    case Form::kHeaderless:
      return kHeaderless;
    case Form::kNetlist2:
      return kNetlist2;
    case Form::kNetlist4:
      break;
  }
  return kNetlist4;
}

class FutureNetReader {
 public:
  FutureNetReader(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings)
      : in_(in), writer_(writer), warnings_(warnings) {}

  void run() {
    if (!read_text_line(in_, line_)) syntax_error(1);
    if (line_.compare(0, 8, "PINLIST,") == 0) {
      if (header_version() != '2') syntax_error(1);
      read_line_after_header();
      read_pinlist(in_, line_, writer_, warnings_);
      return;
    }
    if (line_.compare(0, 8, "NETLIST,") != 0) {
      form_ = Form::kHeaderless;
      input_line_ = 0;
    } else {
      char version = header_version();
      if (version == '2') {
        form_ = Form::kNetlist2;
      } else if (version == '4') {
        form_ = Form::kNetlist4;
      } else {
        syntax_error(1);
      }
      read_line_after_header();
      input_line_ = 1;
    }
    const Layout& layout = layout_of(form_);
    separators_ = FieldSeparators(layout.separators);
    std::string_view text = line_;
    do {
      process_line(layout, text);
    } while (read_text_line_view(in_, line_, text));

    if (form_ == Form::kNetlist2) {
      if (signal_open_ && !pending_name_.empty()) syntax_error(input_line_);
    } else {
      write_pending_name();
    }
  }

 private:
  // The ninth character of a header line, which says its form, or zero.
  char header_version() const { return line_.size() > 8 ? line_[8] : '\0'; }

  // A header must have a line after it.
  void read_line_after_header() {
    if (!read_text_line(in_, line_)) syntax_error(2);
  }

  // The field numbered `n`, or an empty text where the line has fewer.
  std::string_view field(int n) const {
    return n >= 0 && n < count_ ? fields_[n] : std::string_view();
  }

  bool field_is(int n, std::string_view text) const { return field(n) == text; }

  void process_line(const Layout& layout, std::string_view line) {
    ++input_line_;
    // The NETLIST forms lose their blanks before the line is cut, and so
    // does a line with none; only the others are cut from a copy.
    const bool headerless = form_ == Form::kHeaderless;
    fields_in_copy_ = !split_plain_fields(line, fields_, count_, kMaxFields, separators_, headerless);
    if (fields_in_copy_) {
      copy_.assign(line);
      if (!headerless) {
        trim_blanks(copy_.data());
        blanks_to_underscores(copy_.data());
      }
      count_ = split_fields(copy_.data(), raw_fields_, nullptr, kMaxFields, separators_);
      for (int i = 0; i < count_; ++i) fields_[i] = raw_fields_[i];
    }
    if (count_ == 0) return;

    if (form_ == Form::kHeaderless && (field_is(0, "DWG") || field_is(1, "DWG"))) return;
    if (form_ == Form::kNetlist2) {
      if (field_is(0, ")")) close_block();
      if (field_is(0, "(DRAWING")) drawing_open_ = true;
      if (field_is(0, "(SYM")) symbol_open_ = true;
    }
    if (field_is(0, layout.signal_keyword)) {
      begin_signal(layout);
    } else if (count_ >= kMaxFields && field_is(layout.pin_keyword_field, "PIN")) {
      take_pin(layout);
    }
  }

  void close_block() {
    if (!signal_open_ && !drawing_open_ && !symbol_open_) syntax_error(input_line_);
    if (signal_open_ && !pending_name_.empty()) {
      write_pending_name();
      signal_open_ = false;
    } else if (drawing_open_) {
      drawing_open_ = false;
    } else {
      symbol_open_ = false;
    }
  }

  void begin_signal(const Layout& layout) {
    if (form_ == Form::kNetlist2) {
      // A named signal that no ")" has closed would run into this one.
      if (signal_open_ && !pending_name_.empty()) syntax_error(input_line_);
    } else {
      write_pending_name();
    }
    const std::string_view a = field(layout.name_field_a);
    const std::string_view b = field(layout.name_field_b);
    pending_name_.assign(a);
    if (layout.name_field_b >= 0 && (!a.empty() || !b.empty())) {
      pending_name_ += '_';
      pending_name_ += b;
    }
    pending_name_.resize(clean_field(pending_name_.data()).size());
    if (pending_name_.size() > kMaxNameLength) syntax_error(input_line_);
    signal_open_ = true;
  }

  void take_pin(const Layout& layout) {
    if (pending_name_.empty()) return;
    if (!signal_open_) syntax_error(input_line_);
    // A field cut from the line as it stands has no blank to clean.
    const std::string_view component = fields_in_copy_
                                           ? clean_field(raw_fields_[layout.component_field])
                                           : fields_[layout.component_field];
    const std::string_view pin =
        fields_in_copy_ ? clean_field(raw_fields_[layout.pin_field]) : fields_[layout.pin_field];
    if (!is_valid_part(component) || !is_valid_part(pin)) syntax_error(input_line_);
    writer_.write_pair(component, pin);
  }

  void write_pending_name() {
    if (!pending_name_.empty()) writer_.write_net_name(pending_name_);
  }

  common::ByteSource& in_;
  NetlistWriter& writer_;
  common::Output& warnings_;
  Form form_ = Form::kHeaderless;
  std::string line_;  // a line that does not lie whole in the input's buffer
  std::string copy_;  // a line that the full rules cut, in place
  FieldSeparators separators_{""};
  bool fields_in_copy_ = false;  // this line's fields lie in copy_
  char* raw_fields_[kMaxFields] = {};
  std::string_view fields_[kMaxFields] = {};
  int count_ = 0;
  std::string pending_name_;
  bool signal_open_ = false;
  bool drawing_open_ = false;
  bool symbol_open_ = false;
  std::uint64_t input_line_ = 0;
};

}  // namespace

void read_futurenet(common::ByteSource& in, NetlistWriter& writer, common::Output& warnings) {
  FutureNetReader(in, writer, warnings).run();
}

}  // namespace linkport
