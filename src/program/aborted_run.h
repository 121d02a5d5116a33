#pragma once
// An exception that nothing below caught and that reached the program entry. By then the
// terminal has been given back (the console's destructor ran on the way up); what is left is
// to say what failed and to end with a documented status instead of an abort.

#include <cstdio>
#include <exception>

namespace drusel {

// Prints one line on err that says what failed and returns the exit status:
// exit_status::kOutOfMemory when memory ran out, exit_status::kAbortedOtherwise for anything
// else.
int ReportAbortedRun(const std::exception_ptr& error, std::FILE* err);

}  // namespace drusel
