// The editor v runs, and the command line that runs it.

#include "browser/editor_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/child_program.h"

namespace drusel {
namespace {

TEST(EditorCommand, ChoosesVisualThenEditorThenVi) {
  EXPECT_EQ(ChooseEditor("vis", "ed"), "vis");
  EXPECT_EQ(ChooseEditor("", "ed"), "ed");
  EXPECT_EQ(ChooseEditor(nullptr, nullptr), "vi");
  EXPECT_EQ(ChooseEditor("", ""), "vi");
}

// The editor's setting is read by a shell (its words and options), the line and the path
// reach the editor as they are: a path full of shell characters runs nothing.
TEST(EditorCommand, ThePathReachesTheEditorUnreadByAShell) {
  const std::string record = ::testing::TempDir() + "drusel-editor-args";
  const std::string editor = "printf '%s\\n' \"[$0]\" >" + record + "; printf '%s\\n'";
  const std::string path = "-a $(touch " + record + ".ran); `x` 'q\" .doc";
  const std::vector<std::string> argv = EditorCommandLine(editor + " >>" + record, 12, path);
  ASSERT_EQ(RunChildProgram(argv).status, 0);
  std::FILE* file = std::fopen(record.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char buffer[512] = {};
  const size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, read), "[drusel]\n+12\n./" + path + "\n");
  EXPECT_NE(std::remove((record + ".ran").c_str()), 0);  // nothing ran from the path
  std::remove(record.c_str());
  EXPECT_EQ(EditorCommandLine("vi", 0, "DOC")[4], "+1");
}

}  // namespace
}  // namespace drusel
