// Line reading (LF, CR LF and lone CR line ends, across buffer refills) and
// the CR LF text file writer with its failure detection.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/temp_folder.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/text_writer.hpp"

namespace zelkrchtest1::textio {
namespace {

namespace fs = std::filesystem;

using zelk_test::TempFolder;

// Binary mode keeps the bytes as given. In text mode some systems would turn each LF into CR LF,
// and the line end cases would no longer hold what they spell. The stream is flushed and closed on
// return, so a reader opened afterwards sees the whole content.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Binary mode again, so that CR and LF arrive as two separate characters and can be compared. A
// file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies each line into its own string before asking for the next, so the result does not depend
// on how long a view from the reader stays valid. The reader is left at its end, where
// line_number() can still be checked.
std::vector<std::string> all_lines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next_line(line)) lines.emplace_back(line);
  return lines;
}

// Raw text and the lines expected from it, without their line ends.
struct LineCase {
  std::string text;
  std::vector<std::string> lines;
};

// Built once and shared by the in-memory and the file test. A line end closes a line rather than
// separating two: "a\n" style text has no extra empty line after it, empty text has no lines, and
// a last line without an end still counts. In "a\r\n\rb\n\n" the CR LF closes "a", the lone CR
// closes an empty line, LF closes "b" and the last LF closes another empty line: four lines.
const std::vector<LineCase>& line_cases() {
  static const std::vector<LineCase> cases = {
      {"a\nbc\n", {"a", "bc"}},
      {"a\r\nbc\r\n", {"a", "bc"}},
      {"a\rbc\r", {"a", "bc"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: an empty line between
      {"a\r\n\rb\n\n", {"a", "", "b", ""}},
      {"", {}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"\r", {""}},
      {"last", {"last"}},
      {"x\n\ny", {"x", "", "y"}},
      {"\r\n\r\n", {"", ""}},
      {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
      {"tab\tand blanks  \r\n", {"tab\tand blanks  "}},
  };
  return cases;
}

TEST(LineReader, LineEndsInMemory) {
  for (const LineCase& c : line_cases()) {
    LineReader reader = LineReader::from_text(c.text);
    EXPECT_TRUE(reader.opened());
    EXPECT_EQ(all_lines(reader), c.lines) << testing::PrintToString(c.text);
    // The count covers delivered lines only. The failing call that ended all_lines() must not
    // advance it, so empty text stays at 0.
    EXPECT_EQ(reader.line_number(), static_cast<std::int64_t>(c.lines.size()));
  }
}

TEST(LineReader, LineEndsAcrossEveryBufferBoundary) {
  // Small buffers put every CR, LF and CR LF pair of the cases at a refill
  // boundary at least once.
  TempFolder folder;
  const fs::path path = folder.file("lines.txt");
  for (const LineCase& c : line_cases()) {
    write_bytes(path, c.text);
    // With a buffer of 2, the text "a\r\nbc\r\n" splits between its first CR and LF. The reader
    // has to remember the CR across the refill, or the LF would show up as an extra empty line.
    for (std::size_t size = 1; size <= 12; ++size) {
      LineReader reader(path, size);
      ASSERT_TRUE(reader.opened());
      EXPECT_EQ(all_lines(reader), c.lines)
          << testing::PrintToString(c.text) << " with a buffer of " << size;
    }
  }
}

TEST(LineReader, ManyLinesWithMixedEndsAndLongLines) {
  TempFolder folder;
  const fs::path path = folder.file("mixed.txt");
  // The fixed seed repeats the same text on every run. Adding or moving a call to random() changes
  // all that follows it.
  std::mt19937 random(12345);
  std::string text;
  std::vector<std::string> expected;
  const char* const ends[] = {"\n", "\r\n", "\r"};
  const char* previous_end = "\n";
  for (int i = 0; i < 3000; ++i) {
    // Six lines (7, 507, up to 2507) have 5000 characters, more than the largest buffer size given
    // below. The others have 0 to 39, so empty lines occur too.
    const std::size_t length = i % 500 == 7 ? 5000 : random() % 40;
    std::string line;
    for (std::size_t k = 0; k < length; ++k) line.push_back(static_cast<char>('a' + random() % 26));
    // A lone CR followed by an empty line ending in LF would be CR LF: such
    // an empty line ends with CR as well.
    const char* end = ends[random() % 3];
    // The check for a terminating null in second place tells "\r" from "\r\n", after which an LF
    // would be harmless.
    if (line.empty() && previous_end[0] == '\r' && previous_end[1] == '\0') end = "\r";
    expected.push_back(line);
    text += line;
    text += end;
    previous_end = end;
  }
  write_bytes(path, text);
  // ASSERT leaves only this lambda, so after a mismatch with one buffer size the remaining sizes
  // are still tried.
  const auto check = [&](LineReader& reader, const std::string& what) {
    const std::vector<std::string> lines = all_lines(reader);
    ASSERT_EQ(lines.size(), expected.size()) << what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i], expected[i]) << what << ", line " << i + 1;
    }
  };
  for (const std::size_t size : {std::size_t{7}, std::size_t{64}, std::size_t{4093}}) {
    LineReader reader(path, size);
    check(reader, "buffer of " + std::to_string(size));
  }
  LineReader with_default_buffer(path);
  check(with_default_buffer, "default buffer");
}

TEST(LineReader, LinesLongerThanTheBuffer) {
  TempFolder folder;
  const fs::path path = folder.file("long.txt");
  const std::string long_line(10000, 'x');
  // The first long line spans 625 fills of a 16-byte buffer. The second has no line end, so the
  // end of the file must deliver what has been gathered.
  write_bytes(path, "short\r\n" + long_line + "\r\n" + long_line);
  LineReader reader(path, 16);
  EXPECT_EQ(all_lines(reader), (std::vector<std::string>{"short", long_line, long_line}));
}

TEST(LineReader, MissingFileReadsAsEmpty) {
  TempFolder folder;
  LineReader reader(folder.file("absent.txt"));
  // A missing file shows only in opened(). Reading from it is allowed and behaves like reading an
  // empty file.
  EXPECT_FALSE(reader.opened());
  std::string_view line = "unchanged";
  EXPECT_FALSE(reader.next_line(line));
  EXPECT_EQ(reader.line_number(), 0);
}

TEST(LineReader, AFolderReadsAsNoLines) {
  TempFolder folder;
  const fs::path path = folder.file("two.txt");
  write_bytes(path, "a\nb\n");
  LineReader file(path);
  EXPECT_EQ(all_lines(file), (std::vector<std::string>{"a", "b"}));

  // opened() is not checked, because whether a directory can be opened depends on the system.
  // Either way next_line() must return false and the count must stay 0.
  LineReader directory(folder.file(""));  // may open, but reading fails
  std::string_view line;
  EXPECT_FALSE(directory.next_line(line));
  EXPECT_EQ(directory.line_number(), 0);
}

TEST(LineReader, LineNumbersMoveAndClose) {
  LineReader reader = LineReader::from_text("h\n1\n2\n3\n");
  EXPECT_EQ(reader.line_number(), 0);
  std::string_view line;
  ASSERT_TRUE(reader.next_line(line));
  EXPECT_EQ(line, "h");
  EXPECT_EQ(reader.line_number(), 1);

  // The position and the line count travel with the move, so reading goes on at "1" with number 2,
  // not at the header again.
  LineReader moved(std::move(reader));
  ASSERT_TRUE(moved.next_line(line));
  EXPECT_EQ(line, "1");
  EXPECT_EQ(moved.line_number(), 2);

  LineReader assigned = LineReader::from_text("other\n");
  // Assignment replaces both the text and the position of the target: the next line is "2", not
  // "other".
  assigned = std::move(moved);
  ASSERT_TRUE(assigned.next_line(line));
  EXPECT_EQ(line, "2");
  EXPECT_EQ(assigned.line_number(), 3);

  // Line "3" is still unread here, so the false below comes from the close and not from the end of
  // the text.
  assigned.close();
  EXPECT_FALSE(assigned.next_line(line));
}

// ---- Writer -----------------------------------------------------------------

TEST(TextFileWriter, LinesEndWithCarriageReturnLineFeed) {
  TempFolder folder;
  const fs::path path = folder.file("out.txt");
  // The file exists before the open. The comparison of all bytes at the end shows that none of
  // this text survives.
  write_bytes(path, "old content that is longer than the new one\n");
  TextFileWriter writer;
  ASSERT_TRUE(writer.open(path));
  writer.write_line("         3        32  NRCHOP IRCHCB");
  // append() adds no line end, so the two pieces join to "ab" until end_line() closes the line.
  writer.append("a");
  writer.append("b");
  writer.end_line();
  // A field is formatted straight into the writer's space: reserve room, fill it, then commit the
  // same count before anything else is written. 0.00012345 with 8 decimals takes exactly the 10
  // characters.
  char* field = writer.reserve(10);
  put_fixed(field, 10, 8, 0.00012345f);
  writer.commit(10);
  writer.end_line();
  writer.end_line();
  EXPECT_TRUE(writer.good());
  // The file is read back only after the close, since until then text may still be in the writer's
  // buffer.
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(read_bytes(path), "         3        32  NRCHOP IRCHCB\r\nab\r\n0.00012345\r\n\r\n");
}

TEST(TextFileWriter, OutputLargerThanTheBuffer) {
  TempFolder folder;
  const fs::path path = folder.file("big.txt");
  TextFileWriter writer;
  ASSERT_TRUE(writer.open(path));
  std::string expected;
  const std::string long_piece(3u << 20, 'L');  // longer than any buffer
  for (int i = 0; i < 200000; ++i) {
    const std::string number = std::to_string(i);
    writer.write_line(number);
    expected += number + "\r\n";
    // By now 1001 short lines, 4896 bytes in all, come before the long piece. They must reach the
    // file first, or the order would break.
    if (i == 1000) {
      writer.write_line(long_piece);
      expected += long_piece + "\r\n";
    }
  }
  ASSERT_TRUE(writer.close());
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing megabytes of text.
  EXPECT_TRUE(read_bytes(path) == expected);
}

TEST(TextFileWriter, FullDeviceIsReported) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here (FailingStreamIsReported injects the failure)";
  {
    TextFileWriter writer;
    ASSERT_TRUE(writer.open("/dev/full"));
    writer.write_line("one short line");
    EXPECT_FALSE(writer.close());  // the only write happens at close
    EXPECT_FALSE(writer.good());
  }
  {
    TextFileWriter writer;
    ASSERT_TRUE(writer.open("/dev/full"));
    const std::string chunk(1000, 'x');
    // The bound of 5000 lines, about 5 MB, ends the loop even if the writer fails to notice the
    // error. The check after it then fails instead of the test hanging.
    for (int i = 0; i < 5000 && writer.good(); ++i) writer.write_line(chunk);
    EXPECT_FALSE(writer.good());  // detected while writing, before the close
    EXPECT_FALSE(writer.close());
  }
}

TEST(TextFileWriter, FailingStreamIsReported) {
  // A stream opened for reading takes no writes, on every system.
  TempFolder folder;
  const std::string path = folder.file("read_only.txt").string();
  // Creates the empty file, since opening with "rb" below needs one that exists.
  std::fclose(std::fopen(path.c_str(), "wb"));
  {
    TextFileWriter writer;
    // The test keeps no handle to this stream, so closing it is left to the writer.
    ASSERT_TRUE(writer.open(std::fopen(path.c_str(), "rb")));
    writer.write_line("one short line");
    EXPECT_TRUE(writer.good());    // still in the writer's buffer
    EXPECT_FALSE(writer.close());  // the only write happens at close
    EXPECT_FALSE(writer.good());
  }
  {
    TextFileWriter writer;
    ASSERT_TRUE(writer.open(std::fopen(path.c_str(), "rb")));
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 5000 && writer.good(); ++i) writer.write_line(chunk);
    EXPECT_FALSE(writer.good());  // detected while writing, before the close
    EXPECT_FALSE(writer.close());
  }
  EXPECT_EQ(fs::file_size(path), 0u);
  TextFileWriter unopened;
  // The cast selects the overload that takes a stream. A null one, as fopen returns on failure,
  // must be refused.
  EXPECT_FALSE(unopened.open(static_cast<std::FILE*>(nullptr)));
}

TEST(TextFileWriter, MissingFolderFailsToOpenAndReopenResets) {
  TempFolder folder;
  TextFileWriter writer;
  EXPECT_FALSE(writer.open(folder.file("no_such_folder") / "out.txt"));
  EXPECT_FALSE(writer.good());
  // Writing after a failed open is tolerated and the text is dropped. close() still returns false,
  // so a caller that checks only the close learns of the failure.
  writer.write_line("lost");
  EXPECT_FALSE(writer.close());

  const fs::path path = folder.file("second.txt");
  // The same writer is used again: a successful open clears the earlier failure, and the exact
  // content checked below shows that "lost" was not carried over.
  ASSERT_TRUE(writer.open(path));
  EXPECT_TRUE(writer.good());
  writer.write_line("kept");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(read_bytes(path), "kept\r\n");
}

}  // namespace
}  // namespace zelkrchtest1::textio
