#pragma once
// The documents the benchmarks load: the largest one the limits allow (32,767 line records of
// up to 298 source characters, 417 nodes, 917 links, colour switches on most lines) and
// others of the same make, written once into a file under TMPDIR.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace drusel::bench {

constexpr int kMaxRecords = 32767;
constexpr int kMaxNodes = 417;
constexpr int kMaxLinks = 917;
constexpr size_t kLineCharacters = 297;  // and the newline: 298, one piece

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

struct BenchFile {
  std::string path;
  size_t size = 0;
};

inline BenchFile WriteFile(const std::string& name, const std::string& text) {
  const char* folder = std::getenv("TMPDIR");
  BenchFile file{std::string(folder != nullptr ? folder : "/tmp") + "/" + name, text.size()};
  FILE* out = std::fopen(file.path.c_str(), "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    std::fprintf(stderr, "cannot write %s\n", file.path.c_str());
    std::exit(1);
  }
  std::fclose(out);
  return file;
}

inline const BenchFile& Largest() {
  static const BenchFile file = [] {
    Shape shape{kMaxNodes, kMaxLinks, kMaxRecords - 1 - 2 * kMaxNodes};
    return WriteFile("drusel_load_largest.doc", MakeDocument(shape, 1));
  }();
  return file;
}

}  // namespace drusel::bench
