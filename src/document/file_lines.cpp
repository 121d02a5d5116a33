#include "document/file_lines.h"

#include "document/document.h"
#include "document/failure.h"
#include "document/findings.h"
#include "document/load_document.h"

namespace drusel {

namespace {

// Ends the load once a piece is about to fill the record asked for, or one after it.
class RecordLine final : public FindingSink {
 public:
  struct Found {};

  RecordLine(const Document& document, int32_t number) : document_(document), number_(number) {}

  void Report(const Finding& /*finding*/) override {}
  void PieceStarts(int32_t line) override {
    line_ = line;
    if (document_.current != nullptr && document_.current->Number() >= number_) throw Found{};
  }
  void PieceBytes(std::string_view bytes) override {
    // The line after a piece that ends its line, should the file end there.
    ended_ = !bytes.empty() && bytes.back() == '\n';
  }

  int32_t Line() const { return line_ + (ended_ ? 1 : 0); }
  void Stopped() { ended_ = false; }

 private:
  const Document& document_;
  int32_t number_;
  int32_t line_ = 1;
  bool ended_ = false;
};

}  // namespace

int32_t FileLineOfRecord(const char* fileName, int32_t number) {
  Document document;
  RecordLine sink(document, number);
  try {
    LoadDocument(fileName, document, nullptr, &sink);
  } catch (const RecordLine::Found&) {
    sink.Stopped();
  } catch (const Failure&) {
    return 1;
  }
  return sink.Line();
}

}  // namespace drusel
