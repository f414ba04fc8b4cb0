// Test helpers: the preview of an exchange text, and the SVG it writes read
// back element by element (the preview writes one element per line).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sb::preview {

struct SvgElement {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;  // the content of a text element

  std::string Get(const std::string& name) const;
  double Number(const std::string& name) const;
  // The fill of a filled shape, or the stroke of a line.
  std::string Colour() const;
};

// The SVG picture that the preview draws of `exchange`.
std::string PreviewOf(const std::string& exchange);

// The drawn shapes of a picture, in order: every element but the sheet.
std::vector<SvgElement> Shapes(const std::string& svg);

// How many shapes of each class ("line", "polygon", "sector", "arc",
// "circle", "point", "text").
std::map<std::string, int> CountByClass(const std::vector<SvgElement>& shapes);

// The four numbers of the picture's viewBox.
std::vector<double> ViewBox(const std::string& svg);

}  // namespace sb::preview
