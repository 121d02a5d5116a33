#include "author/style_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "document/attributes.h"
#include "page/pc_palette.h"

namespace drusel {

namespace {

// The contrast WCAG asks of text and its background, and what it asks for a reader who
// wants more.
constexpr double kReadableContrast = 4.5;
constexpr double kMoreContrast = 7.0;

void AppendHex(std::string& out, uint32_t rgb) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(rgb));
  out += hex;
}

void AppendColour(std::string& out, const char* property, uint32_t rgb) {
  out += property;
  out += ": ";
  AppendHex(out, rgb);
  out += ';';
}

uint32_t Rgb(int colour) { return kPcPalette[static_cast<size_t>(colour)].rgb; }

// The linear light of each value of a colour channel, worked out once: the style sheet asks
// for the contrast of some thousands of colours.
struct LinearChannels {
  std::array<double, 256> linear{};
  LinearChannels() {
    for (size_t value = 0; value < linear.size(); ++value) {
      const double c = static_cast<double>(value) / 255.0;
      linear[value] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
  }
};

double Luminance(uint32_t rgb) {
  static const LinearChannels kChannels;
  auto channel = [](uint32_t value) { return kChannels.linear[value & 0xFF]; };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

uint32_t Blend(uint32_t from, uint32_t to, int step, int steps) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    out |= static_cast<uint32_t>(a + (b - a) * step / steps) << shift;
  }
  return out;
}

// The colour nearest to foreground, on the way to white or to black, that reads on
// background; foreground itself when it already does.
uint32_t ReadableOn(uint32_t foreground, uint32_t background, double contrast) {
  constexpr int kSteps = 32;
  for (int step = 0; step <= kSteps; ++step) {
    for (uint32_t end : {0xFFFFFFu, 0x000000u}) {
      const uint32_t colour = Blend(foreground, end, step, kSteps);
      if (ContrastRatio(colour, background) >= contrast) return colour;
    }
  }
  return ContrastRatio(0x000000, background) > ContrastRatio(0xFFFFFF, background) ? 0x000000
                                                                                   : 0xFFFFFF;
}

}  // namespace

double ContrastRatio(uint32_t a, uint32_t b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// The backgrounds the pages use: each of the palette's, or, where even white or black
// would not reach contrast on it, the same hue made darker until white does.
std::array<uint32_t, kPcPalette.size() / 2> Backgrounds(double contrast) {
  std::array<uint32_t, kPcPalette.size() / 2> backs{};
  for (size_t bg = 0; bg < backs.size(); ++bg) {
    uint32_t back = kPcPalette[bg].rgb;
    constexpr int kSteps = 64;
    for (int step = 1; step <= kSteps && ContrastRatio(back, 0xFFFFFF) < contrast &&
                       ContrastRatio(back, 0x000000) < contrast;
         ++step) {
      back = Blend(kPcPalette[bg].rgb, 0x000000, step, kSteps);
    }
    backs[bg] = back;
  }
  return backs;
}

// The backgrounds that had to move, every colour class, each moved as far as it takes to
// reach contrast on the page's blue, and each pair of a foreground and one of the other
// backgrounds where the colour that reads there is not the class's.
void AppendReadableColours(std::string& out, double contrast, const char* indent) {
  const uint32_t page = Rgb(kPageBackground);
  const auto backs = Backgrounds(contrast);
  for (size_t bg = 0; bg < backs.size(); ++bg) {
    if (backs[bg] == kPcPalette[bg].rgb) continue;
    out += indent;
    out += ".on-";
    out += kPcPalette[bg].name;
    out += " {";
    AppendColour(out, " background-color", backs[bg]);
    out += " }\n";
  }
  for (size_t fg = 0; fg < kPcPalette.size(); ++fg) {
    const uint32_t onPage = ReadableOn(kPcPalette[fg].rgb, page, contrast);
    out += indent;
    out += '.';
    out += kPcPalette[fg].name;
    out += " {";
    AppendColour(out, " color", onPage);
    out += " }\n";
    for (size_t bg = 0; bg < backs.size(); ++bg) {
      if (static_cast<int>(bg) == kPageBackground) continue;
      const uint32_t colour = ReadableOn(kPcPalette[fg].rgb, backs[bg], contrast);
      if (colour == onPage) continue;
      out += indent;
      out += '.';
      out += kPcPalette[fg].name;
      out += ".on-";
      out += kPcPalette[bg].name;
      out += " {";
      AppendColour(out, " color", colour);
      out += " }\n";
    }
  }
}

// Where the 80 columns do not fit (the body's 80ch of its monospace font and its padding,
// about 50 of the browser's em): a paragraph's lines flow as one text filling the width,
// its later rows under its hang, and a block keeps its lines as written, scrolling sideways
// by itself when it is wider than the screen, so that the page never does.
void AppendNarrowRules(std::string& out) {
  out +=
      "@media (max-width: 51em) {\n"
      "  pre > .p { display: block; white-space: normal; }\n"
      "  pre > .b { display: block; white-space: pre; overflow-x: auto; overflow-wrap: normal; }\n"
      "  pre > .p > span, pre > .b > span { display: inline; width: auto; padding-left: 0;"
      " text-indent: 0; }\n";
  for (int blanks = 1; blanks <= kDeepestIndent; ++blanks) {
    out +=
        "  .h" + std::to_string(blanks) + " { padding-left: " + std::to_string(blanks) + "ch; }\n";
  }
  out +=
      "  .p.item { text-indent: -2ch; }\n"
      "}\n";
}

}  // namespace

std::string StyleSheet() {
  const uint32_t text = Rgb(ForegroundColour(attr::kText));
  const uint32_t page = Rgb(kPageBackground);
  const uint32_t selectedText = Rgb(ForegroundColour(attr::kSelectedLink));
  const uint32_t selectedBack = Rgb(BackgroundColour(attr::kSelectedLink));
  const uint32_t focus = 0xFFFF55;  // yellow: stands out on blue and on every link colour
  std::string out =
      "/* The pages of a drusel document: the 80-column page in the PC's colours, each moved\n"
      "   in lightness, keeping its hue, until it reads on its background. Where 80 columns\n"
      "   do not fit, a paragraph (.p) flows as text and a block (.b) keeps its lines and\n"
      "   scrolls sideways by itself; a line longer than the page wraps under itself. */\n"
      ":root { color-scheme: dark; }\n"
      "html, body {";
  AppendColour(out, " background", page);
  out += " }\nbody {";
  AppendColour(out, " color", text);
  out +=
      " margin: 0 auto; padding: 1rem; max-width: 80ch;\n"
      "  font-family: \"DejaVu Sans Mono\", \"Cascadia Mono\", Consolas, monospace;"
      " font-size: 1rem; line-height: 1.25; overflow-wrap: anywhere; }\n"
      "@media (max-width: 30rem) { body { padding: 0.5rem; } }\n"
      "nav { display: flex; flex-wrap: wrap; gap: 0.25rem 2ch; margin: 0 0 1.25em; }\n"
      "nav .ways { display: flex; flex-wrap: wrap; gap: 0.25rem 2ch; flex-basis: 100%; }\n"
      ".absent { font-style: italic; display: inline-block; line-height: 1.5rem; }\n"
      "footer nav { margin: 1.25em 0 0; }\n"
      "footer p { margin: 1.25em 0 0; }\n"
      "pre { margin: 0; font: inherit; white-space: pre-wrap; overflow-wrap: anywhere; }\n"
      "h1, h2 { margin: 0 0 0.8em; font-family: inherit; font-weight: bold; line-height: 1.25;"
      " white-space: pre-wrap; overflow-wrap: anywhere; }\n"
      "h1 { font-size: 1.5rem; text-align: center; }\n"
      "h2 { font-size: 1.25rem; }\n"
      "section > h2 { text-align: center; }\n"
      "section { margin-top: 2.5em; }\n"
      ".p, .b { display: contents; }\n"
      "pre > span > span { display: inline-block; width: 100%; box-sizing: border-box;"
      " vertical-align: top;\n";
  out += "  padding-left: " + std::to_string(kWrapIndent) + "ch; text-indent: -" +
         std::to_string(kWrapIndent) + "ch; }\n";
  for (int blanks = 1; blanks <= kDeepestIndent; ++blanks) {
    const std::string indent = std::to_string(blanks + kWrapIndent);
    out += ".i" + std::to_string(blanks) + " { padding-left: " + indent + "ch; text-indent: -" +
           indent + "ch; }\n";
  }
  AppendNarrowRules(out);
  out +=
      "ul { list-style: none; padding-left: 2ch; }\n"
      "ul.reasons { margin: 1.25em 0 0; }\n"
      "dl { margin: 0; }\n"
      "dd { margin: 0 0 0.5em 2ch; }\n"
      "a { color: inherit; text-decoration: underline; text-underline-offset: 0.2em; }\n"
      "/* Outside the text, every link is a target of at least 24 by 24 pixels at the usual font "
      "size. */\n"
      "a:not(pre a) { display: inline-block; min-width: 1.5rem; min-height: 1.5rem;"
      " line-height: 1.5rem; text-align: center; text-indent: 0; }\n"
      "nav a, nav .absent { text-align: left; }\n"
      ".skip { position: absolute; left: 0.5rem; top: -10rem; padding: 0 0.5ch; }\n"
      ".skip:focus { top: 0.5rem; z-index: 1; }\n"
      "a:hover, a:focus, a:hover span, a:focus span {";
  AppendColour(out, " color", selectedText);
  out.insert(out.size() - 1, " !important");
  AppendColour(out, " background-color", selectedBack);
  out.insert(out.size() - 1, " !important");
  out += " }\na:focus-visible, :target {";
  out += " outline: 0.15rem solid ";
  AppendHex(out, focus);
  out +=
      "; outline-offset: 0.1rem; }\n"
      ".broken { text-decoration: underline wavy; text-decoration-thickness: 0.1em; cursor: help; "
      "}\n";
  for (size_t i = 0; i < kPcPalette.size() / 2; ++i) {
    out += ".on-";
    out += kPcPalette[i].name;
    out += " {";
    AppendColour(out, " background-color", kPcPalette[i].rgb);
    out += " }\n";
  }
  AppendReadableColours(out, kReadableContrast, "");
  // For a reader who asks for more contrast, every colour moves further.
  out += "@media (prefers-contrast: more) {\n";
  AppendReadableColours(out, kMoreContrast, "  ");
  out +=
      "}\n"
      "@media print {\n"
      "  html, body, body * { color: #000000 !important; background: #FFFFFF !important; }\n"
      "  body { max-width: none; padding: 0; }\n"
      "  nav, .skip, .keys { display: none; }\n"
      "  a, a span { text-decoration: underline; }\n"
      "}\n";
  return out;
}

}  // namespace drusel
