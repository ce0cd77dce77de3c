#pragma once
/// Small builders for the value-data tests: data of a given shape and
/// elements, and the printed forms that the tables compare.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/NumberStyle.h"

namespace osmira::test {

/// An extent list without its terminator; nullopt stands for the undefined
/// shape.
using Shape = std::optional<std::vector<int32_t>>;

/// The list with its terminator, as the data operations take it.
inline std::vector<int32_t> Terminated(const std::vector<int32_t>& extents) {
  std::vector<int32_t> list = extents;
  list.push_back(ADimensions::kTerminator);
  return list;
}

/// Gives data a shape (nothing for the undefined one).
inline void Reshape(AData& data, const Shape& shape) {
  if (shape) data.SetDimensions(Terminated(*shape).data());
}

/// Data of class D with the shape and, in storage order, the elements read
/// from texts by ParseElement (fewer texts leave the defaults).
template <class D>
std::unique_ptr<D> MakeData(const Shape& shape, const std::vector<std::string>& texts = {}) {
  auto data = std::make_unique<D>();
  Reshape(*data, shape);
  for (size_t i = 0; i < texts.size(); ++i) data->ParseElement(texts[i], static_cast<int>(i));
  return data;
}

/// The shape's text ("[2][3]", "[ ]", "[Undefined]", "" for a scalar).
inline std::string ShapeText(const AData& data) {
  std::string text;
  data.GetDimensions()->ToString(text);
  return text;
}

/// Every element's text, unquoted, separated by one blank.
inline std::string ElementsText(const AData& data) {
  static const AGeneralNumberStyle style(8);
  std::string text;
  for (int i = 0; i < data.GetNumberOfElements(); ++i) {
    if (i > 0) text += ' ';
    data.ElementToString(text, i, &style, false);
  }
  return text;
}

/// The nested-brace print with 8-digit doubles.
inline std::string Printed(const AData& data, bool quote = true, int level = 0) {
  static const AGeneralNumberStyle style(8);
  std::string text;
  int counter = 0;
  data.PrintElements(text, level, 0, counter, &style, quote);
  return text;
}

}  // namespace osmira::test
