#pragma once
// Documents for the benchmarks, written once per run to files in a folder of the run's own
// under TMPDIR (or /tmp), which goes away with everything in it when the run ends: ordinary lines
// as authors write them (lengths mixed from empty to nearly a row, a word in another colour
// on about one line in seventeen, links spread evenly), as in the guide; and a document at
// the format's table limits.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace drusel::bench {

// A folder made with a name of its own under a parent, removed with what it holds when the
// object goes away, so that two runs side by side never share a file and none is left.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& parent) {
    std::string pattern = parent + "/drusel-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Empty when it could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The run's folder under TMPDIR (or /tmp), made at its first use; the run ends when it
// cannot be made.
inline const std::string& BenchFolder() {
  static const PrivateFolder folder([] {
    const char* parent = std::getenv("TMPDIR");
    return std::string(parent != nullptr && *parent != '\0' ? parent : "/tmp");
  }());
  if (folder.Path().empty()) {
    std::perror("cannot make the benchmarks' folder");
    std::exit(1);
  }
  return folder.Path();
}

// The run's folder in memory (/dev/shm), empty when the machine has none.
inline const std::string& MemoryFolder() {
  static const PrivateFolder folder("/dev/shm");
  return folder.Path();
}

struct BenchFile {
  std::string path;
  size_t size = 0;
};

inline BenchFile WriteBenchFile(const std::string& name, const std::string& text) {
  BenchFile file{BenchFolder() + "/" + name, text.size()};
  FILE* out = std::fopen(file.path.c_str(), "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    std::fprintf(stderr, "cannot write %s\n", file.path.c_str());
    std::exit(1);
  }
  std::fclose(out);
  return file;
}

struct OrdinaryShape {
  int textLines;
  int nodes;
  int links;
  int shortest;  // one line in ten is empty; the others are shortest to longest characters
  int longest;
};

// About 10 MB: 183,000 lines of 55 characters on average, 400 nodes, 900 links.
inline constexpr OrdinaryShape kOrdinaryTenMegabytes{182200, 400, 900, 40, 78};

// Appends the text lines of one document of the given shape; the first node is Main.
inline std::string MakeOrdinaryDocument(const OrdinaryShape& shape, unsigned seed,
                                        std::string text = {}) {
  static const char* const kWords[] = {
      "the", "reader", "moves", "from", "node",  "to",    "node",  "along",  "links",
      "in",  "plain",  "text,", "with", "words", "shown", "in",    "colour", "and",
      "a",   "page",   "of",    "its",  "own.",  "Each",  "title", "stands", "above."};
  std::mt19937 random(seed);
  const int linesPerNode = shape.textLines / shape.nodes;
  int linesLeft = shape.textLines;
  int linksLeft = shape.links;
  std::string line;
  for (int node = 0; node < shape.nodes; ++node) {
    const std::string number = std::to_string(node);
    text += node == 0 ? "@node Main" : "@node N";
    if (node > 0) text += number;
    text += " \"Node number ";
    text += number;
    text += "\"\n";
    const int lines = node + 1 < shape.nodes ? linesPerNode : linesLeft;
    for (int i = 0; i < lines; ++i, --linesLeft) {
      line.clear();
      const size_t length =
          random() % 10 == 0
              ? 0
              : static_cast<size_t>(shape.shortest) +
                    random() % static_cast<unsigned>(shape.longest - shape.shortest + 1);
      const bool wantsLink =
          length > 0 && linksLeft > 0 &&
          random() % static_cast<unsigned>(linesLeft) < static_cast<unsigned>(linksLeft);
      const bool coloured = random() % 17 == 0;
      for (int wordIndex = 0; line.size() < length; ++wordIndex) {
        std::string word = kWords[random() % std::size(kWords)];
        if (wantsLink && wordIndex == 1) {
          word =
              "@{\"" + word + "\" link N" + std::to_string(1 + random() % (shape.nodes - 1)) + "}";
          --linksLeft;
        } else if (coloured && line.size() > 10 && line.find("@{b}") == std::string::npos) {
          word = "@{b}" + word + "@{u}";
        }
        line += word;
        line += ' ';
      }
      // A cut never falls inside a markup: the words are short and markup stands early.
      if (line.size() > length && line.rfind("@{") == std::string::npos) line.resize(length);
      text += line;
      text += '\n';
    }
    text += "@endnode\n";
  }
  return text;
}

// The 10 MB document of ordinary lines, written the first time it is asked for.
inline const BenchFile& OrdinaryTenMegabytes() {
  static const BenchFile file =
      WriteBenchFile("drusel_bench_ordinary.doc", MakeOrdinaryDocument(kOrdinaryTenMegabytes, 3));
  return file;
}

// A document at the format's table limits, and others of its make: 417 nodes and 917 links
// (the most the tables hold), 32,767 line records of up to 298 source characters (as many as
// the PC program's 16-bit line numbers counted; drusel has no limit on the number of lines),
// colour switches on most lines.
inline constexpr int kMaxRecords = 32767;
inline constexpr int kMaxNodes = 417;
inline constexpr int kMaxLinks = 917;
inline constexpr size_t kLineCharacters = 297;  // and the newline: 298, one piece

struct Shape {
  int nodes;
  int links;
  int textLines;
};

// A document of the given shape: nodes of equal length, links spread evenly, and on seven
// lines of eight one to three words in another colour.
inline std::string MakeDocument(const Shape& shape, unsigned seed) {
  static const char* const kWords[] = {"the",   "reader", "moves", "from",    "node", "to",
                                       "node",  "along",  "links", "written", "in",   "plain",
                                       "text,", "with",   "words", "shown",   "in",   "colour."};
  std::mt19937 random(seed);
  std::string text = "@remark generated for the load benchmark\n@toc N0\n@index N1\n";
  int linesPerNode = shape.textLines / shape.nodes;
  int extraLines = shape.textLines % shape.nodes;
  int linesLeft = shape.textLines;
  int linksLeft = shape.links;
  std::string line;
  for (int node = 0; node < shape.nodes; ++node) {
    text += "@node N" + std::to_string(node) + " \"Node number " + std::to_string(node) + "\"\n";
    int lines = linesPerNode + (node < extraLines ? 1 : 0);
    for (int i = 0; i < lines; ++i, --linesLeft) {
      line.clear();
      bool wantsLink = linksLeft > 0 && random() % static_cast<unsigned>(linesLeft) <
                                            static_cast<unsigned>(linksLeft);
      int linkWord = wantsLink ? static_cast<int>(random() % 10) : -1;
      int coloured = random() % 8 == 0 ? 0 : 1 + static_cast<int>(random() % 3);
      for (int wordIndex = 0; line.size() < kLineCharacters; ++wordIndex) {
        std::string word = kWords[random() % std::size(kWords)];
        if (wordIndex == linkWord) {
          word = "@{\"" + word + "\" link N" + std::to_string(random() % shape.nodes) + "}";
          --linksLeft;
        } else if (coloured > 0 && random() % 8 == 0) {
          word = (random() % 2 == 0 ? "@{b}" : "@{i}") + word + "@{u}";
          --coloured;
        }
        line += word;
        line += ' ';
      }
      line.resize(kLineCharacters);
      // A cut must not leave a colour switch open (links stand early in the line).
      size_t open = line.rfind("@{");
      if (open != std::string::npos && line.find('}', open) == std::string::npos) {
        line.resize(open);
        line.append(kLineCharacters - line.size(), '.');
      }
      text += line;
      text += '\n';
    }
    text += "@endnode\n";
  }
  return text;
}

// The largest document, written the first time it is asked for.
inline const BenchFile& Largest() {
  static const BenchFile file = [] {
    Shape shape{kMaxNodes, kMaxLinks, kMaxRecords - 1 - 2 * kMaxNodes};
    return WriteBenchFile("drusel_load_largest.doc", MakeDocument(shape, 1));
  }();
  return file;
}

}  // namespace drusel::bench
