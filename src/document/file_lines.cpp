#include "document/file_lines.h"

#include <unistd.h>

#include "document/file_descriptor.h"
#include "document/text_reader.h"

namespace drusel {

int32_t FileLineOfRecord(const char* fileName, int32_t number) {
  FileDescriptor file(OpenDocumentFile(fileName));
  if (file.Get() < 0) return 1;
  TextReader reader(file.Get());
  int32_t line = 1;
  char* piece = nullptr;
  size_t length = 0;
  for (int32_t read = 0; read < number; ++read) {
    if (reader.NextInPlace(piece, length) != TextReader::Result::kPiece) break;
    if (length > 0 && piece[length - 1] == '\n') ++line;
  }
  return line;
}

}  // namespace drusel
