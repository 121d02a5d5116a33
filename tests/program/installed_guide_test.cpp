#include "program/installed_guide.h"

#include <gtest/gtest.h>

namespace drusel {
namespace {

TEST(InstalledGuideTest, TheGuideStandsWhereTheInstalledTreePutsItBesideTheProgram) {
  const struct {
    const char* program;
    const char* guide;
  } cases[] = {
      {"/usr/local/bin/drusel", "/usr/local/share/doc/drusel/DRUSEL.DOC"},
      {"/opt/x/bin/drusel", "/opt/x/share/doc/drusel/DRUSEL.DOC"},
      {"/usr/bin/drusel", "/usr/share/doc/drusel/DRUSEL.DOC"},
      // A program in no installed tree: a path all the same, which the caller looks for.
      {"/home/me/src/drusel/build/drusel", "/home/me/src/drusel/share/doc/drusel/DRUSEL.DOC"},
      {"/drusel", "/share/doc/drusel/DRUSEL.DOC"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuideBesideProgram(c.program), c.guide) << c.program;
  }
}

TEST(InstalledGuideTest, TheNoteNamesTheGuideOrSaysThereIsNone) {
  EXPECT_EQ(InstalledGuideNote(std::string("/opt/x/share/doc/drusel/DRUSEL.DOC")),
            "the installed guide is /opt/x/share/doc/drusel/DRUSEL.DOC; drusel --help lists the "
            "forms of the command line");
  EXPECT_EQ(InstalledGuideNote(std::nullopt),
            "no guide is installed beside this program; drusel --help lists the forms of the "
            "command line");
  // The test program stands in a build folder, which holds no installed tree.
  EXPECT_FALSE(RunningProgramPath().empty());
  EXPECT_EQ(InstalledGuide(), std::nullopt);
}

}  // namespace
}  // namespace drusel
