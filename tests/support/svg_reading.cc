/*
 * Draws exchange text as SVG and reads the picture back with regular expressions. Shapes works
 * line by line and yields the elements that CountByClass tallies, while ViewBox searches the whole
 * text by itself.
 */
#include "tests/support/svg_reading.h"

#include <regex>
#include <sstream>

#include "preview/records.h"
#include "preview/svg.h"

namespace sb::preview {

std::string SvgElement::Get(const std::string& name) const {
  auto it = attributes.find(name);
  return it == attributes.end() ? "" : it->second;
}

// An absent attribute reads as an empty string, on which std::stod throws std::invalid_argument.
double SvgElement::Number(const std::string& name) const { return std::stod(Get(name)); }

std::string SvgElement::Colour() const {
  std::string fill = Get("fill");
  return fill.empty() || fill == "none" ? Get("stroke") : fill;
}

std::string PreviewOf(const std::string& exchange) {
  std::istringstream in(exchange);
  std::ostringstream out;
  WriteSvg(ReadDrawing(in), out);
  return out.str();
}

std::vector<SvgElement> Shapes(const std::string& svg) {
  // The groups are tag, attributes and content: <text x="1">A</text> gives text, x="1" and A. A
  // closing tag alone on its line does not match and is passed over.
  static const std::regex element(R"(^<(\w+) ([^>]*?)/?>(?:(.*)</\w+>)?$)");
  static const std::regex attribute(R"re(([\w-]+)="([^"]*)")re");
  std::vector<SvgElement> shapes;
  std::istringstream in(svg);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, element) || m[1] == "svg" || m[1] == "g") continue;
    SvgElement e{m[1], {}, m[3]};
    // The regex iterator points into the string it walks, so the attributes need a named copy that
    // outlives the loop.
    const std::string attributes = m[2];
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute), end; a != end;
         ++a) {
      e.attributes[(*a)[1]] = (*a)[2];
    }
    if (e.Get("class") != "sheet") shapes.push_back(e);
  }
  return shapes;
}

std::map<std::string, int> CountByClass(const std::vector<SvgElement>& shapes) {
  std::map<std::string, int> counts;
  for (const SvgElement& e : shapes) ++counts[e.Get("class")];
  return counts;
}

std::vector<double> ViewBox(const std::string& svg) {
  std::smatch m;
  std::vector<double> numbers;
  // Without a viewBox the result is empty, so check the size before indexing.
  if (!std::regex_search(svg, m, std::regex(R"re(viewBox="([^"]*)")re"))) return numbers;
  std::istringstream in(m[1].str());
  // Reading stops at the first thing that is not a number.
  for (double v; in >> v;) numbers.push_back(v);
  return numbers;
}

}  // namespace sb::preview
