// Buffered text file output. stdio's own buffer is switched off so that a
// failing write (a full disk) shows up in the fwrite of our buffer at once.
#include "zelkrchtest1/textio/text_writer.hpp"

#include <cstring>

#include "zelkrchtest1/support/platform.hpp"

namespace zelkrchtest1::textio {

namespace {
constexpr std::size_t writer_buffer_size = std::size_t{1} << 20;
}  // namespace

TextFileWriter::~TextFileWriter() { close(); }

bool TextFileWriter::open(const std::filesystem::path& path) {
  return open(platform::open_file(path, "wb"));
}

bool TextFileWriter::open(std::FILE* stream) {
  if (file_ != nullptr) close();
  used_ = 0;
  file_ = stream;
  good_ = file_ != nullptr;
  if (file_ == nullptr) return false;
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (buffer_.size() < writer_buffer_size) buffer_.resize(writer_buffer_size);
  return true;
}

char* TextFileWriter::reserve(std::size_t n) {
  if (buffer_.size() - used_ < n) {
    flush_buffer();
    if (buffer_.size() < n) buffer_.resize(n);
  }
  return buffer_.data() + used_;
}

void TextFileWriter::append(std::string_view text) {
  char* out = reserve(text.size());
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  commit(text.size());
}

void TextFileWriter::end_line() {
  char* out = reserve(2);
  out[0] = '\r';
  out[1] = '\n';
  commit(2);
}

void TextFileWriter::flush_buffer() {
  if (used_ == 0) return;
  if (file_ == nullptr) {
    good_ = false;  // written without an open file
  } else if (good_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
    good_ = false;
  }
  used_ = 0;
}

bool TextFileWriter::close() {
  if (file_ == nullptr) {
    flush_buffer();
    return good_;
  }
  flush_buffer();
  if (std::fclose(file_) != 0) good_ = false;
  file_ = nullptr;
  return good_;
}

}  // namespace zelkrchtest1::textio
