// The rchmap command on a tiny hand-made set of result files: the SVG is
// well-formed XML, every cell is one square at its row and column whose
// colour follows its value, inactive cells are grey, the picture names its
// source; and the command's options and errors.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/model_folder.hpp"
#include "rchmap/command.hpp"
#include "rchmap/svg_map.hpp"

namespace rchmap {
namespace {

using zelk_test::TempFolder;

// --- a small XML reader that accepts well-formed documents only ------------

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  // Held by value: an element owns its whole subtree, and a pointer into the tree is good only
  // while the root lives and is not changed.
  std::vector<Element> children;
  std::string text;  // character data directly inside, entities replaced
};

// A recursive-descent reader with one cursor, pos_, that moves forward only. Each helper starts at
// the cursor and leaves it just behind what it has consumed, and the first breach of the rules
// throws. It knows no comments, CDATA sections or DOCTYPE: a name has to follow '<', so these are
// refused too. One reader reads one document.
class XmlReader {
 public:
  // The reader keeps a view, not a copy, so the text has to outlive it.
  explicit XmlReader(std::string_view document) : s_(document) {}

  /// The root element; throws std::runtime_error where the document is not
  /// well-formed.
  Element document() {
    if (s_.starts_with("<?xml")) {
      const std::size_t end = s_.find("?>");
      if (end == std::string_view::npos) fail("unterminated XML declaration");
      pos_ = end + 2;
    }
    skip_blanks();
    Element root = element();
    skip_blanks();
    if (pos_ != s_.size()) fail("content after the root element");
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at byte " + std::to_string(pos_));
  }
  void skip_blanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
      ++pos_;
  }
  void expect(char c) {
    if (pos_ >= s_.size() || s_[pos_] != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }
  // pos_ == start tells name_char that it looks at the first character, where digits, '-' and '.'
  // are not allowed: a1 is a name, 1a is not. The casts are needed because isalpha and isdigit are
  // not defined for negative char values in general.
  std::string name() {
    const std::size_t start = pos_;
    const auto name_char = [](char c, bool first) {
      return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
             (!first && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'));
    };
    while (pos_ < s_.size() && name_char(s_[pos_], pos_ == start)) ++pos_;
    if (pos_ == start) fail("expected a name");
    return std::string(s_.substr(start, pos_ - start));
  }
  /// Character data up to `stop`, with the five predefined entities and
  /// numeric references replaced; a bare '<' or '&' is an error.
  std::string characters(char stop) {
    // Stops in front of stop without consuming it, or at the end of the document; the caller finds
    // out which. The error for '<' can arise only in an attribute value, since in element text '<'
    // is itself the stop.
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != stop) {
      const char c = s_[pos_];
      if (c == '<') fail("'<' in character data");
      if (c != '&') {
        out += c;
        ++pos_;
        continue;
      }
      // In "a & b" no semicolon follows, so the search fails. Where one does follow further on,
      // everything up to it is taken as the entity's name.
      const std::size_t semicolon = s_.find(';', pos_);
      if (semicolon == std::string_view::npos) fail("unterminated entity");
      const std::string_view entity = s_.substr(pos_ + 1, semicolon - pos_ - 1);
      static const std::map<std::string_view, char> known = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      if (const auto it = known.find(entity); it != known.end())
        out += it->second;
      else if (!entity.starts_with('#'))
        fail("unknown entity &" + std::string(entity) + ";");
      pos_ = semicolon + 1;
    }
    return out;
  }
  Element element() {
    expect('<');
    Element e;
    e.name = name();
    for (;;) {
      // Remembers where the last attribute ended. If skip_blanks does not move the cursor, the
      // next attribute touches the last one, as in a="x"b="y". The test for '/' and '>' comes
      // first because no blank is needed before those.
      const std::size_t before = pos_;
      skip_blanks();
      if (pos_ < s_.size() && (s_[pos_] == '/' || s_[pos_] == '>')) break;
      if (pos_ == before) fail("attributes must be separated by blanks");
      const std::string attribute = name();
      skip_blanks();
      expect('=');
      skip_blanks();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) fail("unquoted value");
      const char quote = s_[pos_++];
      std::string value = characters(quote);
      expect(quote);
      if (!e.attributes.emplace(attribute, std::move(value)).second)
        fail("attribute " + attribute + " given twice");
    }
    // The loop is left only with the cursor on '/' or '>', so pos_ is inside the document here.
    if (s_[pos_] == '/') {
      ++pos_;
      expect('>');
      return e;
    }
    expect('>');
    for (;;) {
      // The pieces of text around the children are joined into one string; their places among the
      // children are not kept.
      e.text += characters('<');
      if (pos_ >= s_.size()) fail("element " + e.name + " not closed");
      if (s_.substr(pos_, 2) == "</") {
        pos_ += 2;
        // Tags that cross, such as svg, g, /svg, /g, fail here: the end tag met inside g names
        // svg.
        if (name() != e.name) fail("end tag does not match " + e.name);
        skip_blanks();
        expect('>');
        return e;
      }
      e.children.push_back(element());
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// The tests below take a parse without an exception as proof of well-formed output, so the
// reader's refusals are tested first.
TEST(XmlReader, RejectsWhatIsNotWellFormed) {
  for (const char* bad : {"<svg><g></svg></g>", "<svg a=\"1\" a=\"2\"/>", "<svg a=1/>",
                          "<svg>a & b</svg>", "<svg>a < b</svg>", "<svg/><svg/>", "<svg>",
                          "<svg a=\"x\"b=\"y\"/>", "<svg>&nbsp;</svg>"}) {
    XmlReader reader(bad);
    EXPECT_THROW(reader.document(), std::runtime_error) << bad;
  }
  XmlReader good("<?xml version=\"1.0\"?>\n<svg a='1' b=\"&lt;&amp;\"><g/>x &gt; y</svg>\n");
  const Element root = good.document();
  EXPECT_EQ(root.attributes.at("b"), "<&");
  EXPECT_EQ(root.text, "x > y");
}

// --- the hand-made result files ----------------------------------------------

/// 2 rows x 3 columns. Cells (1,3) and (2,2) took no part in the pass (-1 in
/// the delayed-years file); cell (2,1) has active-cell flag 2, so it has no
/// summary line.
void write_tiny_results(const TempFolder& folder) {
  folder.write("rchcontrol.txt", "2 ntrs\n2 nrow\n3 ncol\n1 nzon\n");
  folder.write("TEV_test/1946P_zelkrdt.txt",
               "  12.000000    \r\n  16.000000    \r\n -1.0000000    \r\n"
               "  21.000000    \r\n -1.0000000    \r\n  17.000000    \r\n");
  folder.write("TEV_test/1946P.RCH",
               "         3        32  NRCHOP IRCHCB\r\n"
               "         0         0   INRECH INIRCH\r\n"
               "INTERNAL   1.0000E-00  (1F10.8)    12      RECH\r\n"
               "0.00010000\r\n0.00050000\r\n0.00000000\r\n"
               "0.00100000\r\n0.00000000\r\n0.00090000\r\n");
  const std::string rates =
      "   0.0001000000   0.0000000000   0.0000000000         0   0.0001000000";
  folder.write("TEV_test/1946P.ACH",
               " Node  Row  Col  Surf_Precip_R  Srf_Irr_enh_R, Srf_Irr_rtrn_R Delay_S_R        "
               "Total_R         DTW_ft\r\n"
               "     1    1    1" +
                   rates + "  10.0000000000\r\n" + "     2    1    2" + rates +
                   "  14.5000000000\r\n" + "     6    2    3" + rates + " 100.0000000000\r\n");
}

struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command in this process, with string streams in place of the standard ones. The
// arguments are views, so their strings have to live until the call returns; a temporary such as
// "--outputs=" + outputs lasts to the end of the full expression and will do.
Outcome run(std::vector<std::string_view> args) {
  std::ostringstream out, err;
  const int status = run_rchmap(args, out, err);
  return {status, out.str(), err.str()};
}

// Searches depth first, the element before its children, and returns the first match or nullptr.
// The result points into the tree of e.
const Element* find_by_id(const Element& e, std::string_view id) {
  if (const auto it = e.attributes.find("id"); it != e.attributes.end() && it->second == id)
    return &e;
  for (const Element& child : e.children)
    if (const Element* found = find_by_id(child, id)) return found;
  return nullptr;
}

/// All character data of the document, element by element.
void collect_text(const Element& e, std::string& out) {
  // The line break keeps the texts of neighbouring elements apart, so a search can match only what
  // stands inside a single element.
  out += e.text + "\n";
  for (const Element& child : e.children) collect_text(child, out);
}

/// Fill of each cell, keyed "row,col", from the squares of the cells group.
std::map<std::string, std::string> cell_fills(const Element& svg) {
  const Element* cells = find_by_id(svg, "cells");
  EXPECT_NE(cells, nullptr);
  std::map<std::string, std::string> fills;
  // An explicit return, because the EXPECT above goes on after a failure and an ASSERT cannot be
  // used in a function that returns a value.
  if (cells == nullptr) return fills;
  for (const Element& rect : cells->children) {
    EXPECT_EQ(rect.name, "rect");
    EXPECT_EQ(rect.attributes.at("width"), "1");
    EXPECT_EQ(rect.attributes.at("height"), "1");
    // x and y count from 0, rows and columns from 1: x = 2, y = 0 is the key "1,3".
    const int col = std::stoi(rect.attributes.at("x")) + 1;
    const int row = std::stoi(rect.attributes.at("y")) + 1;
    // The first square's fill is kept and a second one for the same cell is reported, which a
    // plain assignment would hide.
    const bool fresh =
        fills.emplace(std::to_string(row) + "," + std::to_string(col), rect.attributes.at("fill"))
            .second;
    EXPECT_TRUE(fresh) << "two squares for row " << row << ", column " << col;
  }
  return fills;
}

struct MapCase {
  const char* file;
  const char* title;
  const char* source;
  const char* unit;
  // Expected fills of (1,1) (1,2) (1,3) (2,1) (2,2) (2,3).
  std::vector<std::string> fills;
};

TEST(Rchmap, MapsOfTinyResultsColourEveryCellByItsValue) {
  const TempFolder folder;
  write_tiny_results(folder);
  const std::string folder_text = folder.path().string();
  const Outcome r = run({"--model", folder_text});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // Cell (2,1) is grey in the depth map alone. The other two files have a value for it, 0.001 and
  // 21, the largest of each map.
  const std::string grey = "#c8c8c8";
  // Each scale runs from the smallest to the largest value of its map, so
  // those take the first and last colours of the map; a value 4/9 of the
  // way up takes the fifth of its ten stops, 5/9 the sixth, 8/9 the ninth.
  // Depth 14.5 lies at (14.5 - 10) / 90 = 0.05, 0.45 of the way from the
  // first stop #440154 to the second #482878: 68 + 4 x 0.45 = 69.8 -> 70
  // (46), 1 + 39 x 0.45 = 18.55 -> 19 (13), 84 + 36 x 0.45 = 100.2 -> 100
  // (64).
  const MapCase cases[] = {
      {"1946P_recharge.svg",
       "Delayed recharge rate, first stress period",
       "TEV_test/1946P.RCH",
       "ft/d",
       {"#440154", "#26828e", grey, "#fde725", grey, "#b4de2c"}},
      {"1946P_depth_to_water.svg",
       "Depth to water",
       "TEV_test/1946P.ACH",
       "ft",
       {"#440154", "#461364", grey, grey, grey, "#fde725"}},
      {"1946P_delayed_years.svg",
       "Delayed years (cumulative arrival up to 0.9999)",
       "TEV_test/1946P_zelkrdt.txt",
       "years",
       {"#440154", "#26828e", grey, "#fde725", grey, "#1f9e89"}},
  };
  for (const MapCase& c : cases) {
    const std::filesystem::path file = folder.path() / "TEV_test" / c.file;
    EXPECT_NE(r.out.find("wrote " + file.string() + "\n"), std::string::npos) << r.out;
    const std::string svg = folder.read(std::filesystem::path("TEV_test") / c.file);
    XmlReader reader(svg);
    Element root;
    ASSERT_NO_THROW(root = reader.document()) << c.file;
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");

    const std::map<std::string, std::string> fills = cell_fills(root);
    // Six squares with no key given twice mean, together with the lookups below, that every cell
    // is drawn exactly once.
    ASSERT_EQ(fills.size(), 6u) << c.file;
    const char* cells[] = {"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"};
    for (int n = 0; n < 6; ++n)
      EXPECT_EQ(fills.at(cells[n]), c.fills[n]) << c.file << " " << cells[n];

    std::string text;
    collect_text(root, text);
    EXPECT_NE(text.find(c.title), std::string::npos) << c.file;
    EXPECT_NE(text.find(c.source), std::string::npos) << c.file;
    EXPECT_NE(text.find("2 rows \u00d7 3 columns"), std::string::npos) << c.file;
    EXPECT_NE(text.find(c.unit), std::string::npos) << c.file;
    EXPECT_NE(find_by_id(root, "colour-bar"), nullptr);
    EXPECT_NE(find_by_id(root, "ticks"), nullptr);
  }
}

TEST(Rchmap, TicksAreLabelledInTheDataUnitsAlongTheBar) {
  const TempFolder folder;
  write_tiny_results(folder);
  const std::string folder_text = folder.path().string();
  ASSERT_EQ(run({"--model", folder_text}).status, 0);
  const std::string svg = folder.read("TEV_test/1946P_delayed_years.svg");
  XmlReader reader(svg);
  const Element root = reader.document();
  const Element* bar = find_by_id(root, "colour-bar");
  const Element* ticks = find_by_id(root, "ticks");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(ticks, nullptr);
  const double top = std::stod(bar->attributes.at("y"));
  const double height = std::stod(bar->attributes.at("height"));
  // Years from 12 to 21: 9 / 5 = 1.8 rounds to a step of 2, ticks 12 ... 20,
  // each at (value - 12) / 9 of the bar's height from its bottom.
  std::vector<std::string> labels;
  std::vector<double> ys;
  // Labels and lines are children of the same group. Sorting them by name keeps their order, so
  // both lists have to run from the smallest tick up.
  for (const Element& e : ticks->children) {
    if (e.name == "text") labels.push_back(e.text);
    if (e.name == "line") ys.push_back(std::stod(e.attributes.at("y1")));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"12", "14", "16", "18", "20"}));
  ASSERT_EQ(ys.size(), 5u);
  // In SVG y grows downwards, so the bottom of the bar is top + height. Tick 12 (n = 0) lies
  // there, and tick 20 (n = 4) at top + height x (1 - 8/9), a ninth of the height below the top.
  for (int n = 0; n < 5; ++n)
    EXPECT_NEAR(ys[n], top + height * (1.0 - (2.0 * n) / 9.0), 0.001) << n;
}

TEST(Rchmap, OptionsForOtherFolders) {
  const TempFolder folder;
  write_tiny_results(folder);
  // With TEV_test renamed, the run can succeed only if --outputs is followed.
  std::filesystem::rename(folder.path() / "TEV_test", folder.path() / "results");
  std::filesystem::create_directories(folder.path() / "pictures");
  const std::string model = folder.path().string();
  const std::string outputs = (folder.path() / "results").string();
  const std::string maps = (folder.path() / "pictures").string();
  const Outcome r = run({"--model", model, "--outputs=" + outputs, "--maps", maps});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {recharge_map_name, depth_map_name, years_map_name})
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "pictures" / name)) << name;
  // The picture names the source as given, with / between folders (as
  // Windows also writes it).
  EXPECT_NE(folder.read("pictures/1946P_depth_to_water.svg")
                .find(std::filesystem::path(outputs).generic_string() + "/1946P.ACH"),
            std::string::npos);
}

TEST(Rchmap, HelpAndUsageErrors) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: rchmap [--model DIR] [--outputs DIR] [--maps DIR]\n"));
  for (const char* option : {"--model DIR", "--outputs DIR", "--maps DIR", "rchcontrol.txt"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;

  const Outcome unknown = run({"--colour"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "rchmap: unknown argument '--colour'\nTry 'rchmap --help'.\n");
  const Outcome missing = run({"--maps"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "rchmap: --maps needs a folder\nTry 'rchmap --help'.\n");
}

TEST(Rchmap, MissingOutputsStopWithStatusTwoAndDrawWhatTheyCan) {
  const TempFolder folder;
  write_tiny_results(folder);
  std::filesystem::remove(folder.path() / "TEV_test" / "1946P.RCH");
  const std::string model = folder.path().string();
  const Outcome r = run({"--model", model});
  EXPECT_EQ(r.status, 2);
  // The whole of err is compared: one line for the missing file, and nothing from the two maps
  // that are still drawn.
  EXPECT_EQ(r.err,
            "rchmap: cannot open " + (folder.path() / "TEV_test" / "1946P.RCH").string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "TEV_test" / recharge_map_name));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "TEV_test" / depth_map_name));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "TEV_test" / years_map_name));

  // Without the control file there is no grid size, so nothing can be drawn and the run stops at
  // that one message.
  const TempFolder empty;
  const std::string nothing = empty.path().string();
  const Outcome none = run({"--model", nothing});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "rchmap: cannot open " + (empty.path() / "rchcontrol.txt").string() + "\n");
}

TEST(SvgMap, TextIsEscapedAndUnreadableCellsStandOut) {
  CellGrid grid(GridSize{1, 2});
  // values and states run in parallel, one entry per cell along the rows, so both need rows x
  // columns = 2 entries.
  grid.values = {1.0f, 0.0f};
  grid.states = {CellState::value, CellState::unreadable};
  // The title and the file name hold characters that XML reserves. Raw, they would make the reader
  // throw; escaped twice, the text found below would still show entities.
  const std::string svg =
      render_svg(grid, {"Rate <&> \"test\"", "a&b.txt", "", "ft/d", "inactive"});
  XmlReader reader(svg);
  Element root;
  ASSERT_NO_THROW(root = reader.document());
  std::string text;
  collect_text(root, text);
  EXPECT_NE(text.find("Rate <&> \"test\""), std::string::npos);
  EXPECT_NE(text.find("a&b.txt"), std::string::npos);
  EXPECT_NE(text.find("value not readable (1 cell)"), std::string::npos);
  // The 0 of the unreadable cell must stay out of the scale. If it counted, the range would be 0
  // to 1 and the value 1 would take the last colour, not the middle one checked below.
  const auto fills = cell_fills(root);
  EXPECT_EQ(fills.at("1,2"), unreadable_fill);
  // A single value takes the middle of the map, between stops 4 and 5:
  // (#26828e + #1f9e89) / 2 = (38 + 31) / 2 = 34.5, (130 + 158) / 2 = 144,
  // (142 + 137) / 2 = 139.5, each rounded half away from zero.
  EXPECT_EQ(fills.at("1,1"), "#23908c");
}

}  // namespace
}  // namespace rchmap
