#pragma once
// An exception that nothing below caught and that reached the program entry. By then the
// terminal has been given back (the console's destructor ran on the way up); what is left is
// to say what failed and to end with a documented status instead of an abort.

#include <cstdio>
#include <exception>

namespace drusel {

// Memory ran out: the status of the line-memory failure.
inline constexpr int kAbortedForMemory = 3;
// Anything else that failed.
inline constexpr int kAbortedOtherwise = 1;

// Prints one line on err that says what failed and returns the exit status.
int ReportAbortedRun(const std::exception_ptr& error, std::FILE* err);

}  // namespace drusel
