#pragma once
// The key help page over the node page: the lines made from the keymaps' help rows
// (key_help_rows.h), scrolled by the keys that scroll a node; ESC, q, Q, h or a click close it.

#include "browser/mode.h"

namespace drusel {

class KeyHelpMode final : public Mode {
 public:
  explicit KeyHelpMode(ModeHost& host) : host_(host) {}

  Commands Lookup(const Input& input) const override;
  bool Execute(Command command, const Input& input) override;
  void Draw() override;

 private:
  void Scroll(int lines);

  ModeHost& host_;
  // The page's line on the first text row, counted from 0.
  int top_ = 0;
};

}  // namespace drusel
