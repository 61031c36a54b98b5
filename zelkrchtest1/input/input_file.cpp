#include "zelkrchtest1/input/input_file.hpp"

#include <system_error>

#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

InputFile InputFile::open(const ModelFolder& folder, std::string name) {
  const std::filesystem::path path = folder.path_of(name);
  std::error_code error;
  // An empty name would denote the model folder itself, and the system
  // would take a name holding a NUL byte only up to that byte: neither
  // names a file.
  if (name.empty() || name.find('\0') != std::string::npos ||
      !std::filesystem::exists(path, error)) {
    // Control characters, which a terminal would hide, are shown as \xNN.
    const std::string shown = textio::escaped(name, textio::Escape::control);
    Stop stop("File '" + shown + "' does not exist", exit_input_error);
    stop.add_place(place_opening(shown));
    throw stop;
  }
  const auto cannot_open = [&name] {
    Stop stop("Cannot open file '" + name + "' for reading", exit_input_error);
    stop.add_place(place_opening(name));
    return stop;
  };
  // A folder opens as a file on some hosts and then reads as nothing.
  if (std::filesystem::is_directory(path, error)) throw cannot_open();
  textio::LineReader lines(path);
  if (!lines.opened()) throw cannot_open();
  return InputFile(std::move(name), std::move(lines));
}

InputFile InputFile::from_text(std::string name, std::string text) {
  return InputFile(std::move(name), textio::LineReader::from_text(std::move(text)));
}

std::string InputFile::read_text(int length) {
  static const textio::Format text_line = textio::Format::parse("(a)");
  std::string_view line;
  if (!lines_.next_line(line)) fail({textio::ReadError::end_of_file, 1});
  std::string text;
  const textio::Target target = textio::TextTarget{&text, length};
  require(textio::parse_record(text_line, line, {&target, 1}));
  text.resize(trim_trailing_blanks(text).size());
  return text;
}

void InputFile::fail(const textio::ReadStatus& status) const {
  Stop stop(status.message(), exit_input_error);
  if (status.error == textio::ReadError::end_of_file)
    stop.add_place(place_at_end(name_, lines_.line_number()));
  else
    stop.add_place(place_here());
  throw stop;
}

std::string InputFile::place_here() const { return place_at_line(name_, lines_.line_number()); }

std::string_view trim_trailing_blanks(std::string_view text) noexcept {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace zelkrchtest1
