#pragma once
// For a test that counts the frames a load shows: while one of these lives, every progress
// report is shown at once, as if every load had run long enough.

#include "program/screen_load.h"

namespace drusel {

class EveryReportShown {
 public:
  EveryReportShown() { progressPace = ProgressPace{{}, {}, 1}; }
  ~EveryReportShown() { progressPace = saved_; }
  EveryReportShown(const EveryReportShown&) = delete;
  EveryReportShown& operator=(const EveryReportShown&) = delete;

 private:
  ProgressPace saved_ = progressPace;
};

}  // namespace drusel
