#pragma once
// The two-node document that the format's worked example describes record by record: a
// Main node whose one line has a colour switch and a link to Help, and a Help node.

namespace drusel::testing {

inline constexpr char kWorkedExample[] =
    "@toc Main\n"
    "@index Help\n"
    "@node Main \"Welcome\"\n"
    "Press @{b}Enter@{u} on @{\"the help\" link Help}.\n"
    "@endnode\n"
    "@node Help\n"
    "Help text.\n"
    "@endnode\n";

}  // namespace drusel::testing
